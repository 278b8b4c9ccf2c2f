// The two e-mail senders: the SMTP composition window filled from the call
// and the user's officer record, sent to the test's SMTP sink; the mail
// client's composition recorded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/dictionary_fields.h"
#include "forms/screen.h"
#include "forms/testing/harness.h"
#include "forms/text_controls.h"
#include "forms/ui_services.h"
#include "mail/desktop_mail.h"
#include "mail/testing/smtp_sink.h"
#include "message_recorder.h"
#include "records_fixture.h"
#include "testsupport/files.h"
#include "workflow/email_senders.h"
#include "workflow/smtp_mail_form.h"

namespace brev::workflow {
namespace {

using core::testkit::MessageRecorder;


// Signs the user on as AO1, who has an address; AO2 has only blanks for one. Two small files serve
// as attachments, one text and one binary.
class EmailSenders : public core::testkit::RecordsFixture {
 protected:
  EmailSenders() {
    OpenFiles({kAo});
    AddRecord(kAo, {{&core::AO_no, std::string("AO1")}, {&core::AO_email, std::string("clerk@example.org")}});
    AddRecord(kAo, {{&core::AO_no, std::string("AO2")}, {&core::AO_email, std::string("  ")}});
    SetValue("USER_AONO", "AO1");
    WriteFile("PROG/tmp/a.txt", "first file\r\n");
    // The length is given because the bytes begin with NUL; without it the string would be empty.
    WriteFile("PROG/tmp/b.bin", std::string("\x00\x01\xFF\x80", 4));
  }
  // The runner is global and a test's lambda refers to that test's locals, so it must not outlive
  // the test.
  ~EmailSenders() override { mail::SetMailClientRunner(nullptr); }

  // Fills the composition window as the user does, then presses a button.
  void OnWindow(std::map<std::string, std::string> typed, const char* button) {
    // Registered before the sender is called, since Show is modal and returns only once the window
    // is closed. The typed texts and the button are copied because the handler runs after OnWindow
    // has returned.
    h_.OnModal("frmSmtpMail", [this, typed, button](forms::Form& form) {
      auto& window = static_cast<frmSmtpMail&>(form);
      // Taken before anything is typed, so seen_ holds what the sender filled in.
      seen_ = {window.txtServer->Text(), window.txtFrom->Text(), window.txtTo->Text(), window.txtBcc->Text(),
               window.txtSubject->Text(), window.txtAttachments->Text()};
      for (const auto& [box, text] : typed) {
        // The keys of typed are control names.
        form.FindControl(box)->SetText(text);
      }
      // Run under Xvfb with the xcb platform to look at the filled window.
      if (const char* shot = std::getenv("BREV_SMTPMAIL_SCREENSHOT")) form.grab().save(shot);
      h_.Click(form, button);
      // A refused send leaves the window open, and Show would not return; Cancel ends it, and the
      // sender then answers false. After a successful send the window is already gone.
      if (form.IsLoaded()) h_.Click(form, "cmdCancel");
    });
  }

  forms::testing::Harness h_;
  // In the order server, from, to, Bcc, subject, attachments.
  std::vector<std::string> seen_;
};

// No recipient is passed, so To is empty until the user fills it in. The blanks around the server
// and the brackets around the second path must be gone by the time the window shows.
TEST_F(EmailSenders, TheWindowSendsWhatTheUserCompletes) {
  mail::testing::SmtpSink sink;
  MessageRecorder messages;
  OnWindow({{"txtTo", "boss@example.org"}}, "cmdSend");
  EXPECT_TRUE(SendsmtpEmail("", "R-0001", "", "C:\\PROG\\tmp\\a.txt|[C:\\PROG\\tmp\\b.bin]", " " + sink.Server() + " ",
                            true));
  EXPECT_EQ(seen_, (std::vector<std::string>{sink.Server(), "clerk@example.org", "", "", "R-0001",
                                             "C:\\PROG\\tmp\\a.txt; C:\\PROG\\tmp\\b.bin; "}));
  EXPECT_TRUE(messages.shown.empty());
  const auto mails = sink.Messages();
  ASSERT_EQ(mails.size(), 1u);
  // The sender's address comes from the record of AO1, not from the call.
  EXPECT_EQ(mails[0].mail_from, "clerk@example.org");
  EXPECT_EQ(mails[0].rcpt_to, std::vector<std::string>{"boss@example.org"});
  EXPECT_NE(mails[0].data.find("Subject: R-0001\r\n"), std::string::npos);
  EXPECT_EQ(mail::testing::PartBytes(mails[0].data, "filename=\"a.txt\""), "first file\r\n");
  // Binary content must arrive byte for byte, with its NUL and the bytes above 127.
  EXPECT_EQ(mail::testing::PartBytes(mails[0].data, "filename=\"b.bin\""), std::string("\x00\x01\xFF\x80", 4));
}

// The first recipient is To, the others Bcc: only the envelope names them.
TEST_F(EmailSenders, WithoutPromptTheFilledMessageIsSent) {
  mail::testing::SmtpSink sink;
  // Of the four items the blank one is skipped, which leaves one To and two Bcc.
  EXPECT_TRUE(SendsmtpEmail("one@example.org| |two@example.org|three@example.org", "Hello", "Body text", "",
                            sink.Server(), false));
  const auto mails = sink.Messages();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].rcpt_to, (std::vector<std::string>{"one@example.org", "two@example.org", "three@example.org"}));
  EXPECT_NE(mails[0].data.find("To: one@example.org\r\n"), std::string::npos);
  // Searches the whole message, so a Bcc address may appear neither in a header nor in the body.
  EXPECT_EQ(mails[0].data.find("two@example.org"), std::string::npos);
  // The window was loaded though never shown, and must still be unloaded.
  EXPECT_TRUE(forms::Forms().FindByName("frmSmtpMail") == nullptr);
}

// One case: the officer signed on, the texts typed over the filled boxes, the button pressed and
// the messages expected. Empty prompts mean that the sender answers false without a message.
struct Refusal {
  const char* name;
  const char* officer;
  std::map<std::string, std::string> typed;
  const char* button;
  std::vector<std::string> prompts;
};

TEST_F(EmailSenders, RefusalsAreToldAndAnswerFalse) {
  // The first two cases end before the window is loaded, so their button is never pressed. The
  // line break case matters because a CR LF in the subject would start a header line of its own,
  // here a Bcc.
  const std::vector<Refusal> cases = {
      {"no officer record", "AO9", {}, "cmdSend", {"Error retrieving your email address."}},
      {"blank address", "AO2", {}, "cmdSend", {"There is no email address in your action officer's profile."}},
      {"cancelled", "AO1", {{"txtTo", "boss@example.org"}}, "cmdCancel", {}},
      {"no recipient", "AO1", {}, "cmdSend", {"The message has no recipient."}},
      {"line break in the subject", "AO1", {{"txtTo", "boss@example.org"}, {"txtSubject", "a\r\nBcc: x@y"}}, "cmdSend",
       {"A sender, recipient, subject or file name holds a line break."}},
      {"no server", "AO1", {{"txtTo", "boss@example.org"}, {"txtServer", ""}}, "cmdSend",
       {"No valid SMTP server is set."}},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    SetValue("USER_AONO", c.officer);
    // Made anew for each case, so that only this case's messages are compared.
    MessageRecorder messages;
    OnWindow(c.typed, c.button);
    // The server is a filler: each case is refused or cancelled before a connection is tried.
    EXPECT_FALSE(SendsmtpEmail("", "S", "", "", "127.0.0.1:1", true));
    EXPECT_EQ(messages.Prompts(), c.prompts);
    // The officer's refusals come from the sender, the others from the window.
    for (const auto& shown : messages.shown)
      EXPECT_EQ(shown.title, std::string(c.officer) == "AO1" ? "Send Mail" : "SendsmtpEmail");
    EXPECT_TRUE(forms::Forms().FindByName("frmSmtpMail") == nullptr);
  }
}

// With no prompt the message still comes from the form's SendMessage, which is called on a window
// that is never shown.
TEST_F(EmailSenders, AnUnreachableServerIsToldAndNothingIsSent) {
  MessageRecorder messages;
  EXPECT_FALSE(SendsmtpEmail("boss@example.org", "S", "", "", "127.0.0.1:1", false));
  ASSERT_EQ(messages.shown.size(), 1u);
  // Only the start is compared, up to the server that was tried.
  EXPECT_TRUE(messages.shown[0].prompt.starts_with("The mail could not be sent through 127.0.0.1:1")) << messages.shown[0].prompt;
}

// The runner stands in for the mail program and records its arguments, so nothing opens on the
// desktop. The first half covers a client that accepts the mail, the second a desktop without one.
TEST_F(EmailSenders, TheMailClientGetsTheComposition) {
  brev::testsupport::ScopedEnv display("DISPLAY", ":99");
  std::vector<std::vector<std::string>> calls;
  std::vector<int> pointers;  // while the client is sought
  mail::SetMailClientRunner([&](const std::vector<std::string>& argv) {
    calls.push_back(argv);
    // Read inside the runner, because the pointer is back to the default once SendMapiEmail
    // returns.
    pointers.push_back(h_.Ui().Pointer());
    return 0;
  });
  MessageRecorder messages;
  // Two names and three paths: two attachments.
  EXPECT_TRUE(SendMapiEmail("", "R-0001", "", "R-0001_metadata.txt|Letter",
                            "C:\\PROG\\tmp\\a.txt|[C:\\PROG\\tmp\\b.bin]|C:\\PROG\\tmp\\c", true));
  ASSERT_EQ(calls.size(), 1u);
  const auto& argv = calls[0];
  std::vector<std::string> attached;
  // Each "--attach" is followed by its file; the bound keeps argv[i + 1] within the arguments.
  for (size_t i = 0; i + 1 < argv.size(); ++i)
    if (argv[i] == "--attach") attached.push_back(std::filesystem::path(argv[i + 1]).filename().string());
  // An attachment bears the given name, not that of its file, and a name without an extension
  // takes the file's: "Letter" for b.bin becomes "Letter.bin". The third path has no name and is
  // left out.
  EXPECT_EQ(attached, (std::vector<std::string>{"R-0001_metadata.txt", "Letter.bin"}));
  // The index depends on the order in which the command's arguments are put together, and must
  // change with it.
  EXPECT_EQ(argv[3], "R-0001");
  EXPECT_EQ(std::filesystem::path(argv.back()).filename(), "Letter.bin");  // no recipient: the user names one there
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(pointers, std::vector<int>{forms::vbHourglass}) << "the busy pointer while the desktop seeks its client";
  EXPECT_EQ(h_.Ui().Pointer(), forms::vbDefault);

  // With an empty DISPLAY no client can be opened, so the same sender now has to answer false and
  // explain itself.
  brev::testsupport::ScopedEnv no_display("DISPLAY", "");
  EXPECT_FALSE(SendMapiEmail("a@b.org", "S", "", "", "", true));
  // The successful call before showed nothing, so this one message belongs to the second call.
  ASSERT_EQ(messages.shown.size(), 1u);
  // The message of old, what failed on this desktop, and where the SMTP
  // setting is described.
  const std::string& prompt = messages.shown[0].prompt;
  EXPECT_TRUE(prompt.starts_with(std::string(mail::kNoMailClient) + "\n\n")) << prompt;
  for (const char* part : {"xdg-email", "DISPLAY", "conf_email_method", "conf_smtp_server", "\"C00\"",
                           "README, section \"Settings worth knowing\""})
    EXPECT_NE(prompt.find(part), std::string::npos) << part << " in " << prompt;
  EXPECT_EQ(messages.shown[0].buttons, forms::vbExclamation);
}

// The message of a desktop without a mail client sends the user to the
// README's E-mail paragraph of "Settings worth knowing": it must be there.
TEST(EmailSendersReadme, TheSettingsTheMessageNamesAreWhereItSays) {
  const std::string readme = testsupport::ReadFileBytes(README_FILE);
  const size_t section = readme.find("\n## Settings worth knowing\n");
  // Checked before use, since substr throws when its start is npos.
  ASSERT_NE(section, std::string::npos);
  // The section ends at the next heading of the same level. The search starts one character on, or
  // it would find the section's own heading again. If no heading follows, the length is larger
  // than what is left and substr takes the rest.
  const std::string settings = readme.substr(section, readme.find("\n## ", section + 1) - section);
  const size_t email = settings.find("\n- E-mail");
  ASSERT_NE(email, std::string::npos);
  // Cut the same way, from the E-mail item to the next list item, so that a setting named
  // elsewhere in the section does not count.
  const std::string paragraph = settings.substr(email, settings.find("\n- ", email + 1) - email);
  for (const char* setting : {"conf_email_method", "conf_smtp_server", "\"C00\"", "xdg-email"})
    EXPECT_NE(paragraph.find(setting), std::string::npos) << setting;
}

}  // namespace
}  // namespace brev::workflow
