// The document windows on a copy of the sample installation, opened as their
// openers open them, with stand-ins for the windows their commands open.
#include <QPixmap>

#include <fstream>

#include "app/detail_opener.h"
#include "app_fixture.h"
#include "core/configuration.h"
#include "core/detail_window_values.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "details/document_details.h"
#include "details/file_details.h"
#include "details/register_details.h"
#include "paths/paths.h"
#include "layouts/record_file.h"

namespace brev::details {
namespace {

using app::testing::AppFixture;
using app::testing::DoubleForm;
using ::testing::ElementsAre;

class DocumentDetailsTest : public AppFixture {
 protected:
  DocumentDetailsTest() { RegisterDetailWindows(); }
  ~DocumentDetailsTest() override {
    // Registration goes through free functions and is not held by the fixture, so these names are
    // taken out here rather than left for the next test.
    for (const char* name : {"FIC0", "DocFrm", "ADV0", "LDA1", "WFS0", "ACV0", "Retention"}) app::UnregisterForm(name);
  }

  // Reads the first document whose on-file flag is (or is not) "Y".
  static int32_t ReadDocument(bool attached) {
    // Walks the internal numbers from 1 to 399 and skips those that cannot be read. On a match the
    // record stays in the buffer, which is what Open() relies on. Without a match the failure is
    // recorded and 0 returned.
    for (int32_t internal = 1; internal < 400; ++internal) {
      // Cleared on each round so that nothing of the previous record stays beside the new key.
      core::ClearRecordBuffer(kDocs);
      core::SetField(core::DOCS_internal_no, internal);
      core::db_io_read(kDocs, 1, 0);
      if (core::db_io_erc == 0 && (core::FieldText(core::DOCS_on_file) == "Y") == attached) return internal;
    }
    ADD_FAILURE() << "no such document in the sample";
    return 0;
  }
  // Shows the document now in the DOCS buffer, so the flag has to agree with the record just read:
  // it picks both the title and the form. The cast to a reference throws if the registered form is
  // of another class.
  DocumentDetails& Open(bool attached) {
    forms::Form* window =
        app::OpenDetailWindow(attached ? "Attached Document" : "Loose Document", attached ? "ADV0" : "DocFrm",
                              core::MainConnection);
    EXPECT_NE(window, nullptr);
    h_.Process();
    return dynamic_cast<DocumentDetails&>(*window);
  }
  // Only saves a picture for a person to look at; nothing is compared with it.
  void Look(forms::Form& window, const std::string& name) {
    window.Window()->grab().save(QString::fromStdString((previous_dir_ / name).string()));
  }
  // A dump archive that holds no entry: the recovery opens it and restores nothing.
  static void WriteEmptyDumpArchive(const std::filesystem::path& path) {
    // Four values are enough for the 22 bytes, because the language fills the rest of the array
    // with zeros. The write takes the size of the whole array, not of a string, so the zeros reach
    // the file.
    const char end_of_directory[22] = {'P', 'K', 5, 6};
    std::ofstream(path, std::ios::binary).write(end_of_directory, sizeof end_of_directory);
  }
  static constexpr const char* kReopenQuestion = "Should the Document profiles be opened again for new attachments.";
  // Compared as a whole with the recorded prompts, so it has to match the program's wording to the
  // character.
  static constexpr const char* kRecoverAllQuestion =
      "Do you want to recover all documents profiles in the dumped file? If you select yes, it will take longer time "
      "to process, otherwise, the system will only recover the current document profile.";
};

TEST_F(DocumentDetailsTest, LooseAndAttachedDocumentsShowTheirProfileAndFolder) {
  app::SearchMenu& main = Start();
  main.Show();
  main.Move(0, 0, 12000, 8000);
  ReadDocument(false);
  // Copied before the window opens, since loading may read other records into the shared buffers.
  const std::string loose_regno = core::FieldText(core::DOCS_registration);
  DocumentDetails& loose = Open(false);
  EXPECT_EQ(loose.Caption(), "Loose Document - " + core::DocumentCaptions[1] + ": " + loose_regno + "  (GENERAL )");
  EXPECT_EQ(loose.regno->Text(), loose_regno);
  EXPECT_EQ(core::CurrentDocRegNo, loose_regno);
  // The value handed over is padded to ten characters, while the box and CurrentDocRegNo hold the
  // bare registration.
  EXPECT_EQ(Value("DFAULT-REGNO").value_or(""), core::PadToLength(loose_regno, 10));
  EXPECT_THAT(loose.Doc_type->Text(), ::testing::HasSubstr(" - "));
  EXPECT_FALSE(loose.location->Text().empty());
  Look(loose, "docfrm_profile.png");
  loose.tabDocument->SetSelectedTab(1);
  h_.Process();
  Look(loose, "docfrm_other.png");

  ReadDocument(true);
  const std::string folder = core::FieldText(core::DOCS_file_no);
  DocumentDetails& attached = Open(true);
  EXPECT_EQ(attached.file_no->Text(), folder);
  // The part is stored with leading zeros and shown without them, so 0001 appears as 1.
  EXPECT_EQ(attached.part_no->Text(), std::to_string(std::stoi(core::FieldText(core::DOCS_file_part_no))));
  EXPECT_TRUE(attached.Caption().starts_with("Attached Document - "));
  // Only the leading characters are compared, because the stored value may be longer than the
  // folder number.
  EXPECT_EQ(Value("DFAULT-FILE-NO").value_or("").substr(0, folder.size()), folder);
  Look(attached, "adv0_profile.png");
  attached.tabDocument->SetSelectedTab(1);
  h_.Process();
  Look(attached, "adv0_other.png");
  // Holds for both windows together: neither of them may have raised a message up to here.
  EXPECT_THAT(h_.Ui().Prompts(), ::testing::IsEmpty());
}

TEST_F(DocumentDetailsTest, StoredOddsAndEndsShowAsTheWindowsShowThem) {
  Start().Show();
  // Removed first, so that its absence after opening shows the window did not write it.
  Remove("DFAULT-REGNO");
  ReadDocument(false);
  core::SetField(core::DOCS_registration, std::string());
  // Sixteen letters and four zeros make exactly the 20 characters of the rule checked below.
  core::SetField(core::DOCS_on_file_no, std::string("ABCDEFGHIJKLMNOP0000"));
  core::SetField(core::DOCS_type, std::string("NOPE"));
  core::SetField(core::DOCS_user_code1, std::string("NOPE"));
  // The same letter is used for both windows on purpose: the loose one shows Other, the attached
  // one the configured caption 24.
  core::SetField(core::DOCS_routing, std::string("i"));
  // Major and permanent both get a small y, so the two check boxes show their different
  // comparisons side by side: the first stays off, the second goes on.
  core::SetField(core::DOCS_major, std::string("y"));
  core::SetField(core::DOCS_permanent, std::string("y"));
  core::SetField(core::DOCS_attachment_count, int32_t{0});
  DocumentDetails& loose = Open(false);
  EXPECT_EQ(loose.Caption(), "Loose Document - " + core::DocumentCaptions[1] + ": <blank>  (GENERAL )");
  EXPECT_FALSE(Value("DFAULT-REGNO").has_value()) << "a blank registration is not handed over";
  EXPECT_EQ(core::CurrentDocRegNo, "");
  EXPECT_EQ(loose.file_no->Text(), "") << "20 characters ending in 0000 name no folder";
  EXPECT_EQ(loose.Doc_type->Text(), "NOPE");
  EXPECT_TRUE(loose.lblDocType->Visible());
  EXPECT_EQ(loose.lblDocType->Caption(), "** CODE NOT ON FILE **");
  EXPECT_EQ(loose.txtduser1->Text(), "") << "a user code not on file empties its box";
  EXPECT_EQ(loose.routing->Text(), "Other");
  EXPECT_EQ(loose.major->Value(), 0) << "major compares exactly";
  EXPECT_EQ(loose.chkPermanent->Value(), 1) << "permanent ignores case";
  EXPECT_FALSE(loose.Attach->Enabled()) << "no attachment pages";

  // An attached document whose holding folder is gone: the message, no audit record.
  ReadDocument(true);
  core::SetField(core::DOCS_file_no, std::string("NO/SUCH"));
  core::SetField(core::DOCS_routing, std::string("i"));
  DocumentDetails& attached = Open(true);
  // Matches exactly one prompt, so the loose window opened before must not have raised one either.
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre(::testing::StartsWith("File read error:")));
  EXPECT_EQ(attached.file_no->Text(), "");
  EXPECT_EQ(attached.routing->Text(), core::DocumentCaptions[24]);
}

// Stand-ins for the windows of other subsystems, registered by name.
void RegisterStandIns(std::initializer_list<const char*> names) {
  // Each factory keeps its own copy of the name, because it runs only later, when a command opens
  // the window.
  for (const char* name : names)
    app::RegisterForm(name, [n = std::string(name)]() -> forms::Form& { return forms::Load<DoubleForm>(n); });
}

TEST_F(DocumentDetailsTest, CommandsWaitForTheirWindowsAndOpenThemOnceWithTheWindowsConnection) {
  Start().Show();
  ReadDocument(false);
  DocumentDetails& bare = Open(false);
  for (forms::CommandButton* command : {bare.Status, bare.Workflow, bare.cmdAddressee, bare.Extend})
    EXPECT_FALSE(command->Enabled()) << command->Name() << " before its window is registered";
  EXPECT_TRUE(bare.Sender->Enabled()) << "the sender window is one of the detail windows";
  bare.Unload();

  RegisterStandIns({"LDA1", "ACV0", "Retention"});
  // The status window clicks Status again while it loads: the busy mark ignores it.
  DocumentDetails* window = nullptr;
  int status_loads = 0;
  // The factory clicks through the window pointer, which therefore has to be set before the first
  // click on Status. It captures locals by reference and is unregistered as soon as its part of
  // the test is over.
  app::RegisterForm("WFS0", [&]() -> forms::Form& {
    ++status_loads;
    h_.Click(*window, "Command5");
    return forms::Load<DoubleForm>("WFS0");
  });
  ReadDocument(false);
  window = &Open(false);
  ASSERT_TRUE(window->Status->Enabled());
  app::NextFormConnection = 55;
  h_.Click(*window, "Command5");
  EXPECT_EQ(status_loads, 1);
  auto& status = dynamic_cast<DoubleForm&>(*app::LoadedForm("WFS0"));
  EXPECT_EQ(status.connection_at_load, window->Context().Connection());
  EXPECT_EQ(app::NextFormConnection, 55) << "put back";
  h_.Click(*window, "Command5");
  EXPECT_EQ(status_loads, 1) << "the open instance comes to the front";
  app::UnregisterForm("WFS0");

  // The document is gone: each guarded command says so and works again next time.
  core::SetField(core::DOCS_internal_no, window->InternalNo());
  // The record is read again by the window's own number, so that the delete hits this document and
  // not whatever the buffer held last.
  core::db_io_read(kDocs, 1, -1);
  core::db_io_delete(kDocs);
  ASSERT_EQ(core::db_io_erc, 0);
  // Clicked twice because one message would prove little: if the first failure left the busy mark
  // set, the second click would be ignored and only one prompt recorded.
  h_.Click(*window, "Command2");
  h_.Click(*window, "Command2");
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre(::testing::StartsWith("Document read error: "),
                                             ::testing::StartsWith("Document read error: ")));
  EXPECT_FALSE(window->Busy());
}

TEST_F(DocumentDetailsTest, FileInfoOpensTheHoldingFolderOnceAndRecoveryFollowsTheAnswers) {
  Start().Show();
  ReadDocument(true);
  const std::filesystem::path archive = std::filesystem::current_path() / "dumped.zip";
  const std::string archive_name = paths::ToWindows(archive.string());
  // Set in the buffer only. A dump file name with a count above zero makes the window offer
  // recovery in place of Attach.
  core::SetField(core::DOCS_dump_file_name, archive_name);
  core::SetField(core::DOCS_dump_file_count, int32_t{2});
  RegisterStandIns({"frmConvert"});
  DocumentDetails& window = Open(true);
  EXPECT_TRUE(window.cmdRecovery->Visible());
  EXPECT_FALSE(window.Attach->Visible());
  EXPECT_EQ(core::RecoveryDumpFile, archive_name);

  // Yes, the archive missing, the dump-file window cancelled: nothing recovered
  // (the recovery's own question is never asked).
  h_.Ui().QueueAnswer(forms::vbYes);
  // Unloading the dump-file window stands for cancelling it. The archive is not on disk yet, which
  // is what brings this window up.
  h_.OnModal("frmConvert", [](forms::Form& form) { form.Unload(); });
  h_.Click(window, "cmdRecovery");
  EXPECT_THAT(h_.Ui().Prompts(), ::testing::Not(::testing::Contains(kRecoverAllQuestion)));
  EXPECT_TRUE(window.cmdRecovery->Visible());
  // No: the files come back, the profile stays view-only (so nothing is
  // written: the recovery needs no SQL connection).
  WriteEmptyDumpArchive(archive);
  // Answers are used up in order: No goes to reopening the profiles, Yes to the question about
  // recovering all documents, which is the last prompt recorded.
  h_.Ui().QueueAnswer(forms::vbNo);
  h_.Ui().QueueAnswer(forms::vbYes);
  h_.Click(window, "cmdRecovery");
  EXPECT_EQ(h_.Ui().Prompts().back(), kRecoverAllQuestion);
  // The No to reopening sets this mark to -1, and the Attach button then reads View.
  EXPECT_EQ(core::RecoveryViewOnly, -1);
  EXPECT_EQ(core::RecoveryFailed, 0);
  EXPECT_EQ(window.Attach->Caption(), "&View");
  EXPECT_TRUE(window.Enabled());

  // Counted before the click, so the checks measure the change: one window more after the first
  // click, still one more after the second.
  const int loaded = forms::Forms().Count();
  h_.Click(window, "fileinfo");
  forms::Form* folder = app::LoadedForm("FIC0");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(forms::Forms().Count(), loaded + 1);
  EXPECT_EQ(dynamic_cast<FileDetails&>(*folder).file_no->Text(), window.file_no->Text());
  h_.Click(window, "fileinfo");
  EXPECT_EQ(forms::Forms().Count(), loaded + 1) << "the open folder window comes to the front";
}

// Each window's Extend shows its own document, whichever window set the
// internal number last; a recovery that reopened the profiles (the dump marks
// cleared through the program's SQL connection, here on the SQLite back end)
// is not offered again when the window comes back.
TEST_F(DocumentDetailsTest, ExtendShowsItsOwnDocumentAndARecoveredDocumentOffersAttachAgain) {
  // The settings files and the engine value are put in place before Start(), so that the program
  // comes up with the SQL data source.
  std::ofstream(program_dir_ / "BREVWIN.INI") << "[SQL xewcpbd7]\nEngine=SQLite\nDatabase=data\\general\\records.db\n";
  std::ofstream(dir_.path() / "data" / "install.ini") << "[Installation]\nFallbackPassword=test-only\n";
  std::filesystem::permissions(dir_.path() / "data" / "install.ini",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  Set("DB_ENGINE", "S");
  Start().Show();
  std::vector<std::string> extended_numbers;
  // Notes the shared internal number at the moment the window is made. Each click has to run the
  // factory once, so two clicks give two entries to compare.
  app::RegisterForm("frmExtend", [&]() -> forms::Form& {
    extended_numbers.push_back(core::ExtendedFormIntNo);
    return forms::Load<DoubleForm>("frmExtend");
  });
  RegisterStandIns({"frmConvert"});
  const int32_t first = ReadDocument(false);
  DocumentDetails& loose = Open(false);
  // The attached document's components were dumped to an archive that exists.
  const std::filesystem::path archive = std::filesystem::current_path() / "dump.zip";
  WriteEmptyDumpArchive(archive);
  const int32_t dumped_no = ReadDocument(true);
  // Read by number, changed and rewritten, so that the dump marks are in the file itself. The
  // recovery has to clear them there, not only in the buffer.
  core::SetField(core::DOCS_internal_no, dumped_no);
  core::db_io_read(kDocs, 1, -1);
  core::SetField(core::DOCS_dump_file_name, paths::ToWindows(archive.string()));
  core::SetField(core::DOCS_dump_file_count, int32_t{1});
  core::db_io_rewrite(kDocs);
  ASSERT_EQ(core::db_io_erc, 0);
  DocumentDetails& dumped = Open(true);
  // With equal numbers the comparison after the two clicks would prove nothing.
  ASSERT_NE(dumped.InternalNo(), first);
  // The loose window is clicked first although the attached one was opened last. A window that
  // used the number set last would show the wrong document here. The same command has a different
  // control name in each window.
  h_.Click(loose, "Command1");
  h_.Click(dumped, "Command5");
  EXPECT_THAT(extended_numbers, ElementsAre(std::to_string(first), std::to_string(dumped.InternalNo())));
  app::UnregisterForm("frmExtend");

  h_.Activate(dumped);
  ASSERT_TRUE(dumped.cmdRecovery->Visible());
  // The first Yes has the profiles reopened, the second recovers all documents. In the view-only
  // case of the test before, the first answer was No.
  h_.Ui().QueueAnswer(forms::vbYes);
  h_.Ui().QueueAnswer(forms::vbYes);
  h_.Click(dumped, "cmdRecovery");
  EXPECT_EQ(core::RecoveryFailed, 0);
  EXPECT_TRUE(dumped.Attach->Visible());
  // Going to the other window and back activates the recovered one anew. If the marks were still
  // stored, its recovery button would return at this point.
  h_.Activate(loose);
  h_.Activate(dumped);
  EXPECT_TRUE(dumped.Attach->Visible());
  EXPECT_FALSE(dumped.cmdRecovery->Visible());
  EXPECT_EQ(core::RecoveryDumpCount, 0);
}

}  // namespace
}  // namespace brev::details
