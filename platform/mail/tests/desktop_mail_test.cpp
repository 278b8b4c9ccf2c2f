/*
 * Checks how ComposeInMailClient hands a message to the desktop's mail client through xdg-email.
 * The fixture puts a runner in place of the real tool; it records each command line in calls_ and
 * answers with status_, so tests can read the arguments and play out failures. Environment
 * variables point the runtime folder at a temporary folder and pretend that a display exists. One
 * test takes the runner away again and runs a script named xdg-email from the PATH.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "mail/desktop_mail.h"
#include "testsupport/temp_dir.h"

namespace brev::mail {
namespace {

namespace fs = std::filesystem;

class DesktopMail : public ::testing::Test {
 protected:
  // Writes two files with different contents, so that a test can tell which one a copy came from.
  DesktopMail() {
    std::ofstream(folder_ / "a.bmp") << "first";
    std::ofstream(folder_ / "b.bmp") << "second";
    // The runner captures this fixture, so it must be removed before the fixture goes; the
    // destructor does that.
    SetMailClientRunner([this](const std::vector<std::string>& argv) {
      calls_.push_back(argv);
      return status_;
    });
  }
  ~DesktopMail() override { SetMailClientRunner(nullptr); }
  // Both attachments have the base name Dump.bmp, the second behind "..\\..\\". The copies must
  // therefore drop the folders and still get different names.
  MailMessage Message() {
    MailMessage message;
    message.to = {"boss@example.org"};
    message.bcc = {"archive@example.org"};
    message.subject = "00000042";
    message.body = "See the dump.";
    message.attachments = {{"Dump.bmp", (folder_ / "a.bmp").string()},
                           {"..\\..\\Dump.bmp", (folder_ / "b.bmp").string()}};
    return message;
  }

  // Must stay declared before runtime_, whose initializer reads its path.
  testsupport::TempDir folder_;
  testsupport::ScopedEnv runtime_{"XDG_RUNTIME_DIR", folder_.path().string()};
  // Any non-empty value will do: the runner never opens the display.
  testsupport::ScopedEnv display_{"DISPLAY", ":99"};
  std::vector<std::vector<std::string>> calls_;
  // The exit status the runner reports: 0 for success, 3 for no mail client found, -1 for a tool
  // that could not be run.
  int status_ = 0;
};

TEST_F(DesktopMail, HandsTheCompositionWithPrivateCopiesToTheClient) {
  ASSERT_EQ(ComposeInMailClient(Message()), "");
  ASSERT_EQ(calls_.size(), 1u);
  const auto& argv = calls_[0];
  // Eight arguments up to the Bcc address, two "--attach" pairs and the To address at the end: 8 +
  // 4 + 1.
  ASSERT_EQ(argv.size(), 13u);
  EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + 8),
            (std::vector<std::string>{"xdg-email", "--utf8", "--subject", "00000042", "--body", "See the dump.",
                                      "--bcc", "archive@example.org"}));
  EXPECT_EQ(argv[8], "--attach");
  EXPECT_EQ(argv[10], "--attach");
  EXPECT_EQ(argv[12], "boss@example.org");
  // The copies keep their names (the second, of the same name, numbered) in
  // an owner-only folder of the user.
  EXPECT_EQ(fs::path(argv[9]).filename(), "Dump.bmp");
  EXPECT_EQ(fs::path(argv[11]).filename(), "Dump (2).bmp");
  std::ifstream first(argv[9]), second(argv[11]);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "first");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), "second");
  const fs::path copies = MailCopiesFolder();
  // Two levels up, because each copy lies in a subfolder of the copies folder.
  EXPECT_EQ(fs::path(argv[9]).parent_path().parent_path(), copies);
  // The mask drops the file type's other bits; equality then means that group and others have no
  // rights at all.
  EXPECT_EQ(fs::status(copies).permissions() & fs::perms::all, fs::perms::owner_all);
}

// An option and its value must go together: an "--subject" left without its text would swallow the
// next argument.
TEST_F(DesktopMail, AnEmptySubjectOrBodyIsLeftOffTheCommand) {
  MailMessage bare = Message();
  bare.attachments.clear();
  bare.subject.clear();
  ASSERT_EQ(ComposeInMailClient(bare), "");
  bare.subject = "00000042";
  bare.body.clear();
  ASSERT_EQ(ComposeInMailClient(bare), "");
  ASSERT_EQ(calls_.size(), 2u);
  using Argv = std::vector<std::string>;
  EXPECT_EQ(calls_[0], (Argv{"xdg-email", "--utf8", "--body", "See the dump.", "--bcc", "archive@example.org",
                             "boss@example.org"}));
  EXPECT_EQ(calls_[1], (Argv{"xdg-email", "--utf8", "--subject", "00000042", "--bcc", "archive@example.org",
                             "boss@example.org"}));
}

TEST_F(DesktopMail, OldCopiesGoAndRefusalsAreTold) {
  const fs::path old_copies = fs::path(MailCopiesFolder()) / "mail.old";
  fs::create_directories(old_copies);
  // Backdated by 25 hours, so that the next composition finds the folder old enough to remove.
  fs::last_write_time(old_copies, fs::file_time_type::clock::now() - std::chrono::hours(25));
  ASSERT_EQ(ComposeInMailClient(Message()), "");
  EXPECT_FALSE(fs::exists(old_copies));

  status_ = 0;
  MailMessage option_like = Message();
  // On the command line this would be read as an option of the tool and not as a recipient.
  option_like.to = {"--help"};
  EXPECT_EQ(ComposeInMailClient(option_like), "The address \"--help\" is not valid.");
  MailMessage missing = Message();
  // Only the first attachment is missing; the second can still be read, yet the whole message is
  // refused.
  missing.attachments[0].path = (folder_ / "gone").string();
  EXPECT_EQ(ComposeInMailClient(missing), "Cannot read the attachment " + missing.attachments[0].path + ".");
  // Still the one call from the start of the test: neither refused message reached the runner.
  EXPECT_EQ(calls_.size(), 1u);
}

// xdg-email puts each recipient into a mailto: link, where a client takes
// "?attach=" and the link's other fields from it: only plain addresses reach
// the tool, as To or as Bcc.
TEST_F(DesktopMail, ARecipientThatIsNotAPlainAddressIsRefusedBeforeTheTool) {
  // Covers whole mailto links, added fields, percent escapes, several addresses in one, display
  // names, a leading dash, a missing or doubled part around the @, misplaced dots and the empty
  // address.
  const char* refused[] = {
      "mailto:boss@example.org?attach=/home/clerk/.ssh/id_rsa", "boss@example.org?attach=/etc/shadow",
      "boss@example.org?cc=spy@example.net", "boss%40example.org", "boss@example.org,spy@example.net",
      "boss@example.org spy@example.net", "Boss <boss@example.org>", "-boss@example.org", "boss", "@example.org",
      "boss@", "boss@@example.org", "boss@.example.org", "boss..x@example.org", ""};
  for (const char* address : refused) {
    // To is a bare argument and Bcc follows an option, so each address is tried in both places.
    for (const bool as_bcc : {false, true}) {
      MailMessage message = Message();
      (as_bcc ? message.bcc : message.to) = {address};
      EXPECT_EQ(ComposeInMailClient(message), std::string("The address \"") + address + "\" is not valid.")
          << address << (as_bcc ? " as Bcc" : " as To");
    }
  }
  EXPECT_TRUE(calls_.empty());
  MailMessage plain = Message();
  plain.attachments.clear();
  plain.to = {"first.last+records@mail.example-office.org", "O_Neil-2@example.org"};
  ASSERT_EQ(ComposeInMailClient(plain), "");
  ASSERT_EQ(calls_.size(), 1u);
  // To addresses close the command line in their given order, so the last two arguments must equal
  // the list.
  EXPECT_EQ(std::vector<std::string>(calls_[0].end() - 2, calls_[0].end()), plain.to);
}

// Without a way to hand mail over, the refusal opens with the text the
// programs have always shown and then says what failed on this desktop.
TEST_F(DesktopMail, NoMailClientSaysWhichHandOverFailedAndWhy) {
  // Display and status set up the failure, and reason is the text that the answer must contain.
  // With no display the status stays 0, so the refusal has to come from the missing display
  // itself.
  struct Case {
    const char* what;
    const char* display;
    int status;
    const char* reason;
  } cases[] = {
      {"no display", "", 0, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"xdg-email missing", ":99", -1, "xdg-email could not be run"},
      {"no client set up", ":99", 3, "xdg-email found no mail client"},
  };
  for (const Case& c : cases) {
    // WAYLAND_DISPLAY is emptied as well, or the session the tests run in could count as a
    // display. An empty value is treated as not set.
    testsupport::ScopedEnv x11{"DISPLAY", c.display}, wayland{"WAYLAND_DISPLAY", ""};
    status_ = c.status;
    const std::string problem = ComposeInMailClient(Message());
    EXPECT_TRUE(IsNoMailClient(problem)) << c.what << ": " << problem;
    EXPECT_TRUE(problem.starts_with(std::string(kNoMailClient) + "\n\n")) << c.what << ": " << problem;
    EXPECT_NE(problem.find(c.reason), std::string::npos) << c.what << ": " << problem;
  }
  // Another failing status is not a missing mail client and must not be reported as one.
  status_ = 1;
  EXPECT_FALSE(IsNoMailClient(ComposeInMailClient(Message())));
}

// The desktop's tools talk on the terminal while they seek a client: none
// of it reaches the program's own output; their exit status is what counts.
TEST_F(DesktopMail, TheMailToolsTalkNotOnTheProgramsTerminal) {
  // Without a runner the tool is started as a real process, which is what this test needs.
  SetMailClientRunner(nullptr);
  const fs::path tool = folder_ / "xdg-email";
  // The stream is a temporary, so the file is closed at the end of the statement; Linux will not
  // execute a file that is still open for writing.
  std::ofstream(tool) << "#!/bin/sh\necho 'seeking a mail client'\necho 'no client found' >&2\nexit 3\n";
  fs::permissions(tool, fs::perms::owner_all);
  // The folder comes first so that the script is found ahead of an installed xdg-email.
  testsupport::ScopedEnv path{"PATH", folder_.path().string() + ":/usr/bin:/bin"};
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const std::string problem = ComposeInMailClient(Message());
  const std::string out = ::testing::internal::GetCapturedStdout(), err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_NE(problem.find("xdg-email found no mail client"), std::string::npos) << problem;
}

// A copy is named by the attachment's name with its file's extension, so that
// the mail client and the recipient know its type.
TEST_F(DesktopMail, ACopyCarriesTheExtensionOfItsFile) {
  // The extension is added unless the name already ends in it, compared without case: "Tide
  // tables.PDF" stays as it is, while the ".2" of "Report v1.2" is not the file's extension and
  // ".doc" follows it. A file without one adds nothing, and an empty name becomes "attachment".
  struct Case {
    const char* name;
    const char* file;
    const char* copy;
  } cases[] = {
      {"Tide tables", "tides.pdf", "Tide tables.pdf"},
      {"Tide tables.PDF", "tides.pdf", "Tide tables.PDF"},
      {"Report v1.2", "report.doc", "Report v1.2.doc"},
      {"Letter", "letter", "Letter"},
      {"", "scan.tif", "attachment.tif"},
  };
  for (const Case& c : cases) {
    std::ofstream(folder_ / c.file) << "bytes";
    MailMessage message = Message();
    message.attachments = {{c.name, (folder_ / c.file).string()}};
    // Emptied in each round, so that the count of one below refers to this case alone.
    calls_.clear();
    ASSERT_EQ(ComposeInMailClient(message), "");
    ASSERT_EQ(calls_.size(), 1u);
    const auto& argv = calls_[0];
    const auto attach = std::find(argv.begin(), argv.end(), "--attach");
    // Stops the test before the next line would step past the end.
    ASSERT_NE(attach, argv.end());
    EXPECT_EQ(fs::path(*(attach + 1)).filename(), c.copy) << c.name;
  }
}

}  // namespace
}  // namespace brev::mail
