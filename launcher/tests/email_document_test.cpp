// E-mail of a document profile: the metadata file byte for byte, the
// attachment copies, the SMTP window sending to the test's sink, the mail
// client's composition, the refusals, and the private folder gone afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_at.h"
#include "core/record_layer.h"
#include "forms/testing/harness.h"
#include "launcher/email_document.h"
#include "launcher/main_window.h"
#include "launcher/session_values.h"
#include "launcher_fixture.h"
#include "mail/desktop_mail.h"
#include "mail/testing/smtp_sink.h"
#include "paths/paths.h"
#include "testsupport/files.h"
#include "testsupport/local_test_server.h"

namespace brev::launcher {
namespace {

namespace fs = std::filesystem;
using core::Date;
using core::FieldValue;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;


// Runs the mail command against a folder of its own. The constructor lays down records, image
// files and session values so that Email() gets as far as the SMTP window for R-0001. Each test
// then changes what it is about, such as the mail method, the chosen registration or a file on
// disk, calls Email() and checks the prompts, the mail and the temporary folder.
class EmailDocument : public testkit::LauncherFixture {
 protected:
  EmailDocument() {
    // kMetadata is compared byte for byte and holds dates such as 01/03/2026 for 1 March, so the
    // short date format is fixed here and not left to the surroundings.
    SetShortDate("dd/MM/yyyy");
    // Two security codes in the standard database; AO1 is granted the first.
    OpenFiles({kSec});
    AddRecord(kSec, {{&core::SEC_no, int32_t{1}}, {&core::SEC_code, std::string("PUBLIC")}});
    AddRecord(kSec, {{&core::SEC_no, int32_t{2}}, {&core::SEC_code, std::string("SECRET")}});
    core::db_io_close(kSec);
    // The security codes had to be written before this switch. What is added from here on goes
    // into DB1, the database the command works with.
    SelectDatabase(Folder(), "DB1");
    OpenFiles({kCode, kAo, kFact, kComp, kAtts, kAsec, kSndr, kDocs, kFile, kBxct, kBox, kConf});
    // USER_AONO below makes AO1 the officer who mails. With access to code 1 but no record for
    // code 2, R-0001 can be mailed while R-0003, which carries code 2, is refused.
    AddRecord(kAsec, {{&core::ASEC_sec, int32_t{1}}, {&core::ASEC_access, std::string("A")},
                      {&core::ASEC_ao_no, std::string("AO1")}});
    // The SMTP test expects this officer's address as the sender of the envelope. AO2 has none and
    // serves as the other name in the workflow table.
    AddRecord(kAo, {{&core::AO_no, std::string("AO1")}, {&core::AO_name, std::string("OFFICER, A.")},
                    {&core::AO_email, std::string("clerk@example.org")}});
    AddRecord(kAo, {{&core::AO_no, std::string("AO2")}, {&core::AO_name, std::string("DELEGATE, B.")}});
    // The reply period comes from the document type's code record: DOCS_type LET leads to "Reply
    // Period: 14" in kMetadata. The record of type A below describes the author type PER in the
    // same way.
    AddRecord(kCode, {{&core::CODE_type, std::string("G")}, {&core::CODE_code, std::string("LET")},
                      {&core::CODE_description, std::string("Letter")}, {&core::CODE_reply_period, int32_t{14}}});
    AddRecord(kCode, {{&core::CODE_type, std::string("A")}, {&core::CODE_code, std::string("PER")},
                      {&core::CODE_description, std::string("Person")}});
    // The document on file with a sender, two actions and two attachments
    // stored from files of one name; a loose one with nothing; a secret one;
    // one whose attachment record points out of the image folder.
    AddDocument(1, "R-0001", "Y", 1);
    AddDocument(2, "R-0002", "N", 1);
    AddDocument(3, "R-0003", "Y", 2);
    AddDocument(4, "R-0004", "N", 1);
    // SNDR_no is 1, like the internal number of R-0001. R-0002 has internal number 2, finds no
    // sender and shows empty labels. Three address elements are filled here, yet kMetadata expects
    // a fourth address line holding nothing but the indent.
    AddRecord(kSndr, {{&core::SNDR_no, int32_t{1}}, {&core::SNDR_name, std::string("Acme Ltd")},
                      {F(core::FieldElement(core::SNDR_address, 0)), std::string("1 High Street")}, {F(core::FieldElement(core::SNDR_address, 1)), std::string("Springfield")},
                      {F(core::FieldElement(core::SNDR_address, 2)), std::string("AB1 2CD")}});
    // The later due date is added first, but kMetadata lists the April action above the May one. A
    // table written in the order of adding would fail the comparison.
    AddAction(Date{2026, 5, 1}, "REPLY", "AO1", "AO2", "Draft the reply");
    AddAction(Date{2026, 4, 1}, "READ", "AO2", "", "Read the tender");
    // Versions 1 and 2 of attachment 1 have different stored files, so the bytes in the mail tell
    // which version was taken. Attachment 2 shares the source name Report.doc, which forces a
    // second name for one of the copies.
    AddComponent(1, 1, 1, "0000001A.001", "C:\\Users\\x\\Report.doc");
    AddComponent(1, 1, 2, "0000001A.002", "C:\\Users\\x\\Report.doc");
    AddComponent(1, 2, 1, "0000001B.001", "D:\\Other\\Report.doc");
    // Joined to C:\PROG\IMAGES this name climbs two folders to C:\outside.txt. A file is written
    // there below, so the refusal of R-0004 cannot be explained by a file that does not exist.
    AddComponent(4, 1, 1, "..\\..\\outside.txt", "C:\\outside.txt");
    AddRecord(kAtts, {{&core::ATTS_docintno, int32_t{1}}, {&core::ATTS_no, int32_t{1}},
                      {&core::ATTS_description, std::string("Main report")}});
    AddRecord(kAtts, {{&core::ATTS_docintno, int32_t{1}}, {&core::ATTS_no, int32_t{2}},
                      {&core::ATTS_description, std::string("Appendix")}});
    AddRecord(kAtts, {{&core::ATTS_docintno, int32_t{4}}, {&core::ATTS_no, int32_t{1}},
                      {&core::ATTS_description, std::string("Outside")}});
    // Captions of the database: the registration number is called otherwise.
    std::vector<FieldValue> captions;
    // The built-in captions are loaded first and copied whole, so that C05 differs from them on
    // purpose at index 1 alone: "Registration" takes the place of "Reg No", which the loose
    // document shows once C05 is deleted.
    core::SetDefaultDocumentCaptions();
    for (const std::string& caption : core::DocumentCaptions) captions.push_back(caption);
    captions[1] = std::string("Registration");
    core::ClearRecordBuffer(kConf);
    core::SetField(core::CONF_key, std::string("C05"));
    core::SetFieldArray(core::CONF_doc_captions, captions);
    core::db_io_add(kConf);
    for (RecordFile file : {kCode, kAo, kFact, kComp, kAtts, kAsec, kSndr, kConf}) core::db_io_close(file);

    WriteFile("PROG/IMAGES/0000001A.001", "old version");
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 6 for "report", 1 for the zero, 5 for "bytes" and 1 for 0xFF make 13.
    WriteFile("PROG/IMAGES/0000001A.002", std::string("report\0bytes\xFF", 13));
    WriteFile("PROG/IMAGES/0000001B.001", "appendix bytes");
    WriteFile("outside.txt", "not to be mailed");
    // The command does not make this folder itself. Without it the command ends in an error
    // message, as AMissingTmpFolderIsTold checks.
    fs::create_directories(dir_ / "c" / "PROG" / "tmp");
    SignedOnUserId = "CLERK";
    // These values are the command's input. DFAULT-REGNO names the document to mail, and IMAGEDIR
    // is relative to the program folder, which makes the image folder C:\PROG\IMAGES.
    for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
             {"DATABASENAME", "DB1"}, {"DB_PREFIX", "DB1"}, {"DATABASEDIR", Folder()}, {"IMAGEDIR", "IMAGES"},
             {"USER_AONO", "AO1"}, {"DFAULT-REGNO", "R-0001"}})
      WriteValue(name, value);
    // Selects the SMTP way by default, so that window_seen_ can tell whether the command got to
    // its window. Tests that send put the address of their own sink here.
    SetMethod("SMTP", "127.0.0.1:1");
  }
  // The runners set by the tests capture local variables by reference, so none may outlive its
  // test. The process ender is made harmless before the forms are unloaded, so that an end of the
  // program asked for during unloading does not end the test run.
  ~EmailDocument() override {
    mail::SetMailClientRunner(nullptr);
    SetProcessEnder([](int) {});
    forms::Forms().UnloadAll();
  }

  // A field made in place (an element of a repeated field), kept for the
  // records' field lists.
  const core::FieldDescriptor* F(const core::FieldDescriptor& field) {
    // The pointer handed out must stay valid while further elements are added. A std::list never
    // moves its elements, whereas a vector could move them and leave the earlier pointers
    // dangling.
    fields_.push_back(field);
    return &fields_.back();
  }
  // Adds a document that differs from the others in its numbers, its attached flag and its
  // security code. With "N" the profile shows DOCS_on_file_no, LOOSE-7, under the file folder
  // caption in place of the file number.
  void AddDocument(int32_t internal, const std::string& registration, const std::string& attached, int32_t security) {
    // Only the first is the document of the folder's actions.
    const std::string file_number = internal == 1 ? "F-100" : "F-" + registration;
    // All documents are number 0001, so only the file number keeps the actions of F-100 apart from
    // the other documents; R-0002 gets file F-R-0002. The small "y" in DOCS_major is deliberate
    // too: the profile must still read "Major: Yes".
    AddRecord(kDocs, {{&core::DOCS_file_no, file_number}, {&core::DOCS_no, std::string("0001")},
                      {&core::DOCS_internal_no, internal}, {&core::DOCS_author, std::string("J. Smith")},
                      {&core::DOCS_action_code, std::string("PER")}, {&core::DOCS_date, Date{2026, 3, 1}},
                      {&core::DOCS_date_received, Date{2026, 3, 2}}, {&core::DOCS_abstract, std::string("Tender for road works")},
                      {&core::DOCS_on_file_no, std::string("LOOSE-7")}, {&core::DOCS_barcode, std::string("B123")},
                      {&core::DOCS_delegator, std::string("AO2")}, {&core::DOCS_major, std::string("y")},
                      {&core::DOCS_type, std::string("LET")}, {&core::DOCS_retention, std::string("R7")},
                      {&core::DOCS_senders_ref, std::string("SR-9")}, {&core::DOCS_ao_no, std::string("AO1")},
                      {&core::DOCS_registration, registration}, {&core::DOCS_on_file, attached},
                      {&core::DOCS_location_note, std::string("SHELF 3")}, {&core::DOCS_file_part_no, std::string("0001")},
                      {&core::DOCS_sec, security}});
  }
  // The responsible officer is stored in FACT_delegator and the delegating one in FACT_ao_no, the
  // reverse of what the field names suggest. Exchanging them would swap the two officer columns of
  // the workflow table.
  void AddAction(Date due, const std::string& type, const std::string& responsible, const std::string& delegating,
                 const std::string& required) {
    AddRecord(kFact, {{&core::FACT_file_no, std::string("F-100")}, {&core::FACT_doc_no, std::string("0001")},
                      {&core::FACT_date_due, due}, {&core::FACT_priority, int32_t{2}},
                      {&core::FACT_required, required}, {&core::FACT_delegator, responsible},
                      {&core::FACT_ao_no, delegating}, {&core::FACT_date_allocated, Date{2026, 3, 5}},
                      {&core::FACT_part_no, std::string("0001")}, {&core::FACT_type, type},
                      {&core::FACT_hours_budgeted, int32_t{8}}, {&core::FACT_hours_used, int32_t{3}}});
  }
  void AddComponent(int32_t internal, int32_t attachment, int32_t version, const std::string& stored,
                    const std::string& source) {
    AddRecord(kComp, {{&core::COMP_docintno, internal}, {&core::COMP_att_no, attachment},
                      {&core::COMP_ver_no, version}, {&core::COMP_no, int32_t{1}},
                      {&core::COMP_filename, stored}, {&core::COMP_original_name, source}});
  }
  // Writes the mail method and server into C00. The database is selected again afterwards, so that
  // later record calls work on DB1 whatever UpdateC00 left selected.
  void SetMethod(const std::string& method, const std::string& server) {
    UpdateC00("DB1", [&] {
      core::SetField(core::CONF_email_method, method);
      core::SetField(core::CONF_smtp_server, server);
    });
    SelectDatabase(Folder(), "DB1");
  }
  // Chooses the menu entry; the SMTP window, if it opens, gets `script`.
  void Email(std::function<void(forms::Form&)> script = nullptr) {
    // The handler has to be in place before the menu click, because the modal window opens and
    // closes inside that click. When PerformClick returns the command is over and its results can
    // be checked.
    h_.OnModal("frmSmtpMail", [this, script](forms::Form& form) {
      window_seen_ = true;
      if (script) script(form);
      // A script that sends may already have closed the window. If it is still loaded it is
      // cancelled here, since a modal window left open would keep the command from returning.
      if (form.IsLoaded()) h_.Click(form, "cmdCancel");
    });
    main_.mnuEmailDocument->PerformClick();
  }
  // The command works in a folder "work.…" below the user's own, so an empty CLERK folder counts
  // as cleaned up just like a missing one. The error_code forms keep a file system error from
  // throwing out of the check.
  bool TemporaryFilesGone() const {
    std::error_code error;
    return !fs::exists(dir_ / "c" / "PROG" / "tmp" / "CLERK", error) ||
           fs::is_empty(dir_ / "c" / "PROG" / "tmp" / "CLERK", error);
  }

  forms::testing::Harness h_;
  // Members are initialised in this order before the constructor's body runs: the harness exists
  // when the main window loads, and the window loads before the records and session values are
  // written.
  Brevwin& main_ = LoadBrevwin();
  std::list<core::FieldDescriptor> fields_;
  bool window_seen_ = false;
};

// The profile of the document on file, line by line as the recipient reads it.
const std::string kMetadata =
    "Registration: R-0001\r\n"
    "File Folder No: F-100 Part No: 0001\r\n"
    "Attached/Loose: Attached\r\n"
    "\r\n"
    "Author: J. Smith\r\n"
    "Senders Name: Acme Ltd\r\n"
    "Senders Address: 1 High Street\r\n"
    "                 Springfield\r\n"
    "                 AB1 2CD\r\n"
    "                 \r\n"
    "\r\n"
    "Abstract: Tender for road works\r\n"
    "\r\n"
    "Dated: 01/03/2026\r\n"
    "Received: 02/03/2026\r\n"
    "Reply Due:  \r\n"
    "Reply Sent:  \r\n"
    "\r\n"
    "WORKFLOW\r\n"
    "\r\n"
    "Responsible Officer                         Type       Date Completed Priority Date Allocated Date Due   "
    "Action Required                                    Delegating Officer                          Hours Budgeted "
    "Hours Spent \r\n"
    "------------------------------------------- ---------- -------------- -------- -------------- ---------- "
    "-------------------------------------------------- ------------------------------------------- -------------- "
    "----------- \r\n"
    "AO2 - DELEGATE, B.                          READ                      2        05/03/2026     01/04/2026 "
    "Read the tender                                     -                                          8              "
    "3           \r\n"
    "AO1 - OFFICER, A.                           REPLY                     2        05/03/2026     01/05/2026 "
    "Draft the reply                                    AO2 - DELEGATE, B.                          8              "
    "3           \r\n"
    "\r\n"
    "Major: Yes\r\n"
    "Security: PUBLIC\r\n"
    "Doc Type: LET - Letter\r\n"
    "Author Type: PER - Person\r\n"
    "Reply Period: 14\r\n"
    "Delegator: AO2 - DELEGATE, B.\r\n"
    "Action Officer: AO1 - OFFICER, A.\r\n"
    "Location/Note: SHELF 3\r\n"
    "Barcode No: B123\r\n"
    "Senders ref: SR-9\r\n"
    "Retention: R7\r\n"
    "Event Date1:  \r\n"
    "Event Date2:  \r\n"
    "Active Until Date:  \r\n"
    "Arch/Des Date:  \r\n"
    "User Box No: \r\n"
    "Status: \r\n"
    "\r\n";

TEST_F(EmailDocument, TheProfileAndAttachmentsReachTheSmtpServer) {
  mail::testing::SmtpSink sink;
  // Written in small letters, unlike the fixture's "SMTP", to show that the case of the method
  // does not matter.
  SetMethod("smtp", sink.Server());
  std::string attachments_box;
  Email([&](forms::Form& form) {
    // The text is copied out while the window is open, because the form may be gone once Send has
    // been clicked.
    attachments_box = form.FindControl("txtAttachments")->Text();
    form.FindControl("txtTo")->SetText("boss@example.org");
    form.FindControl("txtBcc")->SetText("archive@example.org");
    h_.Click(form, "cmdSend");
  });
  EXPECT_EQ(messages_.Prompts(), std::vector<std::string>{"Click OK to email document R-0001"});
  // The copies keep their source names; the second of one name gets " (2)".
  const std::string folder = attachments_box.substr(0, attachments_box.find("metadata.txt"));
  // The folder is whatever precedes the first file name, so the random part of its name need not
  // be known. Every entry ends in "; ", the last one included.
  EXPECT_EQ(attachments_box, folder + "metadata.txt; " + folder + "Report.doc; " + folder + "Report (2).doc; ");
  EXPECT_TRUE(attachments_box.starts_with("C:\\PROG\\tmp\\CLERK\\work.")) << attachments_box;
  const auto mails = sink.Messages();
  ASSERT_EQ(mails.size(), 1u);
  const std::string& data = mails[0].data;
  EXPECT_EQ(mails[0].mail_from, "clerk@example.org");
  // The blind copy must be among the envelope's recipients, and yet its address may appear nowhere
  // in the message data, which the next check searches as a whole.
  EXPECT_EQ(mails[0].rcpt_to, (std::vector<std::string>{"boss@example.org", "archive@example.org"}));
  EXPECT_EQ(data.find("archive@example.org"), std::string::npos);
  EXPECT_NE(data.find("Subject: R-0001\r\n"), std::string::npos);
  EXPECT_EQ(mail::testing::PartBytes(data, "text/plain"), "");
  const size_t metadata_at = data.find("filename=\"metadata.txt\""), report_at = data.find("filename=\"Report.doc\"");
  EXPECT_LT(metadata_at, report_at);
  EXPECT_EQ(mail::testing::PartBytes(data, "filename=\"metadata.txt\""), kMetadata);
  // Backwards through the components: the second attachment first, and of
  // the first only its latest version.
  EXPECT_EQ(mail::testing::PartBytes(data, "filename=\"Report.doc\""), "appendix bytes");
  // The zero byte and 0xFF must come through the mail's encoding unchanged. These bytes also prove
  // that version 2 was sent, as version 1 holds "old version".
  EXPECT_EQ(mail::testing::PartBytes(data, "filename=\"Report (2).doc\""), std::string("report\0bytes\xFF", 13));
  EXPECT_TRUE(TemporaryFilesGone());
}

// A loose document: its loose reference under the file folder caption, no
// actions, a sender line with nothing after the labels, the built-in captions
// without C05; the mail client gets the names of the attachments.
TEST_F(EmailDocument, ALooseDocumentGoesToTheMailClient) {
  SetMethod("", "");
  OpenFiles({kConf});
  core::ClearRecordBuffer(kConf);
  core::SetField(core::CONF_key, std::string("C05"));
  // The delete names no key and acts on the record just read, so C05 must be read by its key
  // first. Without that record the built-in captions apply.
  core::db_io_read(kConf, 0, 2);
  core::db_io_delete(kConf);
  ASSERT_EQ(core::db_io_erc, 0);
  core::db_io_close(kConf);
  WriteValue("DFAULT-REGNO", "R-0002");
  // A display has to be named for the mail client to be tried at all. Nothing connects to it,
  // since the runner below stands in for the client.
  brev::testsupport::ScopedEnv display("DISPLAY", ":99");
  std::vector<std::string> argv;
  std::string metadata;
  // The attachment is read inside the runner because the copies are removed when the command ends.
  // The loop stops one short of the end, so that "--attach" always has an argument after it.
  mail::SetMailClientRunner([&](const std::vector<std::string>& call) {
    argv = call;
    for (size_t i = 0; i + 1 < call.size(); ++i)
      if (call[i] == "--attach") metadata = ReadFileBytes(call[i + 1]);
    return 0;
  });
  Email();
  EXPECT_FALSE(window_seen_);
  ASSERT_FALSE(argv.empty());
  EXPECT_EQ(fs::path(argv.back()).filename(), "R-0002_metadata.txt");
  // Without C05 the label keeps two blanks before its colon, "Abstract  : ", where kMetadata has
  // "Abstract: ". The check stops at this label, and the missing workflow section is checked
  // separately.
  EXPECT_TRUE(metadata.starts_with("Reg No: R-0002\r\nFile Folder No: LOOSE-7\r\nAttached/Loose: Loose\r\n\r\n"
                                   "Author: J. Smith\r\nSenders Name: \r\nSenders Address: \r\n\r\nAbstract  : "))
      << metadata;
  EXPECT_EQ(metadata.find("WORKFLOW"), std::string::npos);
  EXPECT_TRUE(TemporaryFilesGone());
}

// Through the mail client the copies go under the attachments' names with
// their files' own extensions; a desktop without a way to hand mail over is
// told what failed here and where the SMTP setting is described.
TEST_F(EmailDocument, TheMailClientGetsNamedCopiesOrTheUserLearnsWhyNot) {
  SetMethod("", "");
  brev::testsupport::ScopedEnv display("DISPLAY", ":99");
  std::vector<std::string> attached;
  mail::SetMailClientRunner([&](const std::vector<std::string>& call) {
    for (size_t i = 0; i + 1 < call.size(); ++i)
      if (call[i] == "--attach") attached.push_back(fs::path(call[i + 1]).filename().string());
    return 0;
  });
  Email();
  // The names come from the attachments' descriptions and the extension from the source name:
  // "Appendix" and Report.doc give Appendix.doc, although the stored file ends in .001. The order
  // runs backwards here as well.
  EXPECT_EQ(attached, (std::vector<std::string>{"R-0001_metadata.txt", "Appendix.doc", "Main report.doc"}));
  EXPECT_EQ(messages_.Prompts(), std::vector<std::string>{"Click OK to email document R-0001"});
  EXPECT_TRUE(TemporaryFilesGone());

  // Both variables must be blank, as either could point to a desktop. The runner is still set, so
  // the failure comes from the lack of a display. The variables return to their former values in
  // reverse order at the end of the test.
  brev::testsupport::ScopedEnv no_display("DISPLAY", ""), no_wayland("WAYLAND_DISPLAY", "");
  // A fresh recorder holds the prompts of this second run alone: the confirmation at index 0 and
  // the explanation at index 1.
  core::testkit::MessageRecorder recorder(forms::vbOK);
  Email();
  ASSERT_EQ(recorder.Prompts().size(), 2u);
  const std::string told = recorder.Prompts()[1];
  EXPECT_TRUE(told.starts_with(std::string(mail::kNoMailClient) + "\n\n")) << told;
  for (const char* part : {"xdg-email", "conf_email_method", "README, section \"Settings worth knowing\""})
    EXPECT_NE(told.find(part), std::string::npos) << part << " in " << told;
  EXPECT_TRUE(TemporaryFilesGone());
}

// One way for the command to stop before its window opens. An empty registration means the session
// value is removed, which differs from a blank one; answer is the button given to every message,
// and prompts is the complete list expected, in order.
struct Refusal {
  const char* name;
  std::optional<std::string> registration;
  int answer;
  std::vector<std::string> prompts;
};

TEST_F(EmailDocument, RefusalsSendNothing) {
  const std::string explanation =
      " This function will e-mail the last selected Document Profile and Attachments to a specified recipient.";
  // The prompts also show how far the command got. The first four cases fail before the
  // confirmation is asked, the cancelled one stops at it, and the attachment's location is judged
  // only after it.
  const std::vector<Refusal> cases = {
      {"nothing handed over", std::nullopt, forms::vbOK,
       {"Please select a document profile from one of the modules." + explanation}},
      {"blank", "   ", forms::vbOK, {"Please select a document profile with a registration number." + explanation}},
      {"not found", "R-9999", forms::vbOK, {"Document profile R-9999 was not found in the database."}},
      {"no access", "R-0003", forms::vbOK, {"You do not have sufficient security privileges to view this document."}},
      {"cancelled", "R-0001", forms::vbCancel, {"Click OK to email document R-0001"}},
      {"attachment outside the image folder", "R-0004", forms::vbOK,
       {"Click OK to email document R-0004", "Cannot locate document attachment C:\\PROG\\IMAGES\\..\\..\\outside.txt"}},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.registration)
      WriteValue("DFAULT-REGNO", *c.registration);
    else
      RemoveValue("DFAULT-REGNO");
    // Recorder and flag start afresh in each round, so that a case is not judged by the prompts or
    // the window of the one before.
    core::testkit::MessageRecorder recorder(c.answer);
    window_seen_ = false;
    Email();
    EXPECT_EQ(recorder.Prompts(), c.prompts);
    EXPECT_FALSE(window_seen_);
    EXPECT_TRUE(TemporaryFilesGone());
  }
}

// On a type-4 installation the attachment files come from the secure store:
// fetched over TLS into the image folder with their version's date and time
// (read through the installation's SQL data source), mailed, and removed by
// the ending.
TEST_F(EmailDocument, StoredFilesAreFetchedFromTheSecureStore) {
  const fs::path program = dir_ / "c" / "PROG", root = dir_ / "ftproot";
  fs::create_directories(root / "store" / "00000001");
  fs::create_directories(program / "data");
  // The path is made of the store's remote path "store" and the component's stored name
  // 00000001\00000005.DOC, its backslash turned into a folder level.
  WriteFileBytes(root / "store" / "00000001" / "00000005.DOC", "stored report");
  const auto certificate = testsupport::TestCertificate::Make(dir_.path());
  testsupport::ScopedEnv program_dir("BREVWIN_PROGRAM_DIR", program.string());
  // Drive D: is the test's folder, where the records and the certificate lie;
  // Z: the root, as in every drive map loaded.
  paths::DriveMap drives;
  drives.drives['C'] = paths::Drive{(dir_ / "c").string(), ""};
  drives.drives['D'] = paths::Drive{dir_.path().string(), ""};
  drives.drives['Z'] = paths::Drive{"/", ""};
  paths::SetDriveMap(drives);
  // DbType=4 makes this a type-4 installation. The data source and the CA file are given on drive
  // D:, which is mapped to the test's folder above; the server's certificate is made by the test
  // and has to be named here to be accepted.
  std::ofstream(program / "BREVWIN.INI") << "[DATABASE]\nDbType=4\n[SQL xewcpbd7]\nEngine=SQLite\n"
                                         << "Database=D:\\data\\records.db\n"
                                         << "[SecureComponentStore]\nCaFile=D:\\"
                                         << certificate.cert.filename().string() << "\n";
  WriteFileBytes(program / "data" / "install.ini", "[Installation]\nFallbackPassword=test-only\n");
  fs::permissions(program / "data" / "install.ini", fs::perms::owner_read | fs::perms::owner_write);
  WriteValue("DB_ENGINE", "S");
  testsupport::LocalTestServer::Options options;
  options.root = root;
  options.user = "store";
  options.password = "Pw-of-the-store";
  options.cert = certificate.cert;
  options.key = certificate.key;
  testsupport::LocalTestServer server(options);

  // The DB record names the store; document R-0005 has one stored file.
  SelectDatabase(Folder(), "STD");
  OpenFiles({kDb});
  core::ClearRecordBuffer(kDb);
  core::SetField(core::DB_name, std::string("DB1"));
  // The existing record is read by its name and then rewritten, so that the fields not set here
  // keep their values.
  core::db_io_read(kDb, 0, 1);
  ASSERT_EQ(core::db_io_erc, 0);
  core::SetField(core::DB_ftp_server, std::string("127.0.0.1"));
  core::SetField(core::DB_ftp_port, std::to_string(server.port()));
  core::SetField(core::DB_ftp_remote_path, std::string("store"));
  core::SetField(core::DB_ftp_user, options.user);
  core::SetField(core::DB_ftp_password, options.password);
  core::db_io_rewrite(kDb);
  ASSERT_EQ(core::db_io_erc, 0);
  SelectDatabase(Folder(), "DB1");
  OpenFiles({kDocs, kComp, kAtts, kVers});
  AddDocument(5, "R-0005", "N", 1);
  AddComponent(5, 1, 1, "00000001\\00000005.DOC", "C:\\Users\\x\\Stored.doc");
  AddRecord(kAtts, {{&core::ATTS_docintno, int32_t{5}}, {&core::ATTS_no, int32_t{1}},
                    {&core::ATTS_description, std::string("Stored")}});
  // Date and time of the version, 4 March 2021 at 10:11:12, which the fetched file must carry as
  // its modification time.
  AddRecord(kVers, {{&core::VERS_docintno, int32_t{5}}, {&core::VERS_att_no, int32_t{1}},
                    {&core::VERS_no, int32_t{1}}, {&core::VERS_date, Date{2021, 3, 4}},
                    {&core::VERS_time, std::string("101112")}});
  for (RecordFile file : {kDocs, kComp, kAtts, kVers}) core::db_io_close(file);
  WriteValue("DFAULT-REGNO", "R-0005");

  mail::testing::SmtpSink sink;
  SetMethod("SMTP", sink.Server());
  const fs::path fetched = program / "IMAGES" / "00000001" / "00000005.DOC";
  std::tm version_time{};
  // The fields of std::tm count years from 1900 and months from 0, so 2021 becomes 121 and March
  // 2. With tm_isdst at -1, mktime works out by itself whether summer time applied.
  version_time.tm_year = 2021 - 1900;
  version_time.tm_mon = 2;
  version_time.tm_mday = 4;
  version_time.tm_hour = 10;
  version_time.tm_min = 11;
  version_time.tm_sec = 12;
  version_time.tm_isdst = -1;
  bool fetched_with_version_time = false;
  // While the mail is written, another user of the image folder moves the
  // fetched file's folder aside and puts a link to a folder of the
  // victim's in its place: the ending removes the file it fetched, at the
  // folder it fetched it into, and nothing the link leads to.
  const fs::path moved = program / "IMAGES" / "moved", victims = dir_ / "victims";
  fs::create_directories(victims);
  WriteFileBytes(victims / "00000005.DOC", "the victim's own");
  Email([&](forms::Form& form) {
    // The file's time can be checked only while the window is open, since the ending removes the
    // file.
    struct stat status {};
    fetched_with_version_time =
        stat(fetched.c_str(), &status) == 0 && status.st_mtime == std::mktime(&version_time);
    // The folder has to be moved away first, because a link cannot be created at a name that is
    // still taken.
    fs::rename(fetched.parent_path(), moved);
    fs::create_directory_symlink(victims, fetched.parent_path());
    form.FindControl("txtTo")->SetText("boss@example.org");
    h_.Click(form, "cmdSend");
  });
  EXPECT_EQ(messages_.Prompts(), std::vector<std::string>{"Click OK to email document R-0005"});
  EXPECT_TRUE(fetched_with_version_time);
  const auto mails = sink.Messages();
  ASSERT_EQ(mails.size(), 1u);
  // The mail must hold the store's bytes although the stored path now leads to another file: the
  // attachment was copied before the window opened.
  EXPECT_EQ(mail::testing::PartBytes(mails[0].data, "filename=\"Stored.doc\""), "stored report");
  EXPECT_FALSE(fs::exists(moved / "00000005.DOC")) << "the ending removes what the store gave";
  EXPECT_EQ(ReadFileBytes(victims / "00000005.DOC"), "the victim's own");
  EXPECT_TRUE(TemporaryFilesGone());
}

// The image folder is written by every workstation's users: a link put at a
// stored file's name is not followed, and what it leads to is not mailed.
TEST_F(EmailDocument, ALinkAtAStoredNameIsRefused) {
  const fs::path stored = dir_ / "c" / "PROG" / "IMAGES" / "0000001B.001";
  // The regular file goes first to free the name for the link. The link's target exists, so the
  // error told is about the link and not about a missing file.
  fs::remove(stored);
  fs::create_symlink(dir_ / "c" / "outside.txt", stored);
  Email();
  ASSERT_EQ(messages_.Prompts().size(), 2u);
  EXPECT_TRUE(messages_.Prompts()[1].starts_with(
      "Error emailing document profile - Path/File access error: C:\\PROG\\IMAGES\\0000001B.001"))
      << messages_.Prompts()[1];
  EXPECT_FALSE(window_seen_);
  EXPECT_TRUE(TemporaryFilesGone());
}

// The mail method is kept in C00, so without that record the command stops after the confirmation,
// with no window and no further message.
TEST_F(EmailDocument, WithoutC00NothingIsSent) {
  OpenFiles({kConf});
  ReadConfigurationRecord(2);
  core::db_io_delete(kConf);
  ASSERT_EQ(core::db_io_erc, 0);
  core::db_io_close(kConf);
  Email();
  EXPECT_FALSE(window_seen_);
  EXPECT_EQ(messages_.Prompts(), std::vector<std::string>{"Click OK to email document R-0001"});
  EXPECT_TRUE(TemporaryFilesGone());
}

// A missing "tmp" folder is a fault of the command, told once; nothing stays open.
TEST_F(EmailDocument, AMissingTmpFolderIsTold) {
  // The document and its attachments are in order here, so the one error after the confirmation
  // comes from the missing folder.
  fs::remove_all(dir_ / "c" / "PROG" / "tmp");
  Email();
  ASSERT_EQ(messages_.Prompts().size(), 2u);
  EXPECT_TRUE(messages_.Prompts()[1].starts_with("Error emailing document profile - ")) << messages_.Prompts()[1];
  EXPECT_FALSE(window_seen_);
}

// The workflow table relies on this: short values are filled with blanks on the right to keep the
// columns aligned, while a longer value passes whole and pushes the rest of its line along.
TEST(EmailPad, PadsToTheWidthAndNeverCuts) {
  EXPECT_EQ(Brevwin::Pad("ab", 5), "ab   ");
  EXPECT_EQ(Brevwin::Pad("abcdef", 3), "abcdef");
  EXPECT_EQ(Brevwin::Pad("", 0), "");
}

}  // namespace
}  // namespace brev::launcher
