// The file folder window on a copy of the sample installation, opened as
// its openers open it.
#include <QApplication>
#include <QPixmap>

#include <fstream>

#include "ado/ado.h"
#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "core/dictionary_fields.h"
#include "core/sql_literals.h"
#include "app_fixture.h"
#include "core/configuration.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/record_layer.h"
#include "details/file_details.h"
#include "details/register_details.h"
#include "layouts/record_file.h"

namespace brev::details {
namespace {

using app::testing::AppFixture;

// Opens the file folder window on a folder part and checks its boxes, buttons, freeze reason,
// audit record and reopening. A part is read into the FILE buffer first, and Open() then goes
// through the detail opener, which shows that buffer. FileDetailsOnSql adds an SQL data source and
// folder parts of its own, made by MakeRecords after Start(). The plain fixture has no such
// source, which the last test uses to check how the window copes with the failure.
class FileDetailsTest : public AppFixture {
 protected:
  FileDetailsTest() { RegisterDetailWindows(); }
  ~FileDetailsTest() override { app::UnregisterForm("FIC0"); }

  // Reads the folder part with that internal number into the FILE buffer.
  static void ReadFolder(int32_t internal_no) {
    core::ClearRecordBuffer(kFile);
    core::SetField(core::FILE_internal_no, internal_no);
    core::db_io_read(kFile, 2, 0);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // Expects a new window, so the part in the buffer must not be open already: for such a part the
  // opener returns null.
  FileDetails& Open() {
    forms::Form* window = app::OpenDetailWindow("File", "FIC0", core::MainConnection);
    EXPECT_NE(window, nullptr);
    h_.Process();
    return dynamic_cast<FileDetails&>(*window);
  }
};

TEST_F(FileDetailsTest, ShowsTheFolderPartOfTheBufferAndHandsItToTheLauncher) {
  app::SearchMenu& main = Start();
  main.Show();
  ReadFolder(1);
  const std::string number = core::FieldText(core::FILE_no);
  FileDetails& window = Open();
  EXPECT_EQ(window.file_no->Text(), number);
  EXPECT_EQ(window.part_no->Text(), "1") << "stored as 0001";
  EXPECT_EQ(window.Caption(), core::FileCaptions[0] + " " + number + " " + core::FileCaptions[1] + " 1  (GENERAL )");
  EXPECT_EQ(Value("DFAULT-FILE-NO").value_or("").substr(0, number.size()), number);
  EXPECT_THAT(window.series->Text(), ::testing::StartsWith("CORR - "));
  EXPECT_FALSE(window.Title->Text().empty());
  // Whether the sample folder has documents to show is left open. The check only ties the two
  // states together: a button on view has to be usable.
  EXPECT_EQ(window.Docs->Enabled(), window.Docs->Visible()) << "the document list is registered";
  // Their windows are not registered here.
  for (forms::CommandButton* command : {window.cmdextend, window.cmdSupplemental, window.cmdRCDetails})
    EXPECT_FALSE(command->Enabled()) << command->Name();
  // Kept beside the test for a look at both tabs.
  window.Window()->grab().save(QString::fromStdString((previous_dir_ / "fic0_profile.png").string()));
  window.tabFile->SetSelectedTab(1);
  h_.Process();
  window.Window()->grab().save(QString::fromStdString((previous_dir_ / "fic0_other.png").string()));
}

TEST_F(FileDetailsTest, DateBoxesPassTheFocusOnWhileADetailWindowIsActive) {
  Start().Show();
  ReadFolder(1);
  FileDetails& window = Open();
  h_.Activate(window);
  h_.Process();
  // The rest depends on this mark, so the test stops if the activation did not set it.
  ASSERT_NE(core::SkipDateValidation, 0) << "set by the activation";
  // The focus given to the date box has to end up on the cancel button.
  h_.Focus(window, "Create_D");
  EXPECT_EQ(QApplication::focusWidget(), window.cancel->Widget());
  // Without the mark the box keeps the focus.
  core::SkipDateValidation = 0;
  // Another date box is used, so the focus really has to move and cannot simply have stayed where
  // it was.
  h_.Focus(window, "Closed_D");
  EXPECT_EQ(QApplication::focusWidget(), window.Closed_D->Widget());
}

// A copy of the sample with an SQL data source ("S") and three folder parts
// of its own: T/1 part 1 with related files at 2 and 5, a department not on
// file, a blank series, an "F" freeze under a newer lifting; T/1 part 2; T/2
// frozen.
class FileDetailsOnSql : public FileDetailsTest {
 protected:
  // Runs before the test body and so before Start(), which lets the program come up with the SQL
  // source.
  FileDetailsOnSql() {
    std::ofstream(dir_.path() / "data" / "install.ini") << "[Installation]\nFallbackPassword=test-only\n";
    std::filesystem::permissions(dir_.path() / "data" / "install.ini",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::ofstream(program_dir_ / "BREVWIN.INI") << "[SQL xewcpbd7]\nEngine=SQLite\nDatabase=data\\general\\records.db\n";
    Set("DB_ENGINE", "S");
  }
  static void AddFolder(const std::string& number, const std::string& part, int32_t internal_no) {
    // Uses sample folder 1 as a template, so fields not set below keep usable values. Number, part
    // and internal number are replaced before the add, which makes it a record of its own.
    ReadFolder(1);
    core::SetField(core::FILE_no, number);
    core::SetField(core::FILE_part_no, part);
    core::SetField(core::FILE_internal_no, internal_no);
    core::SetField(core::FILE_department, std::string("ZZZZ"));
    // Ten NUL characters instead of spaces: the window has to treat this as a blank series and not
    // look it up.
    core::SetField(core::FILE_series, std::string(10, '\0'));
    // The ten entries are emptied first, so that none of the template's related files remain.
    // Indexes count from 0, which makes 1 and 4 the second and fifth entries.
    for (int i = 0; i < 10; ++i) core::SetField(core::FieldElement(core::FILE_related_no, i), std::string());
    core::SetField(core::FieldElement(core::FILE_related_no, 1), std::string("R-TWO"));
    core::SetField(core::FieldElement(core::FILE_related_no, 4), std::string("R-FIVE"));
    core::SetField(core::FILE_title1, std::string("NO SUCH TERM"));
    core::db_io_add(kFile);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  static void AddFreeze(int32_t internal_no, const std::string& type, core::Date date, const std::string& reason) {
    // Cleared first, so that a freeze carries nothing over from the one added before it.
    core::ClearRecordBuffer(kFrz);
    core::SetField(core::FRZ_type, type);
    core::SetField(core::FRZ_internal_no, internal_no);
    core::SetField(core::FRZ_date, date);
    core::SetField(core::FRZ_reason, reason);
    core::db_io_add(kFrz);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  static void OpenOrMake(RecordFile file) {
    // Creates the file if it cannot be opened. The check after it covers whichever of the two
    // calls came last.
    core::db_io_open(file, "");
    if (core::db_io_erc != 0) core::db_io_create(file, "");
    ASSERT_EQ(core::db_io_erc, 0);
  }
  void MakeRecords() {
    AddFolder("T/1", "0001", 9001);
    AddFolder("T/1", "0002", 9002);
    AddFolder("T/2", "0001", 9003);
    OpenOrMake(kFrz);
    // Part 9001 gets a freeze in 2003 and a lifting in 2004, so by date it is no longer frozen.
    // Part 9003 has a freeze only and must show its reason.
    AddFreeze(9001, "F", {2003, 1, 1}, "Audit hold");
    AddFreeze(9001, "U", {2004, 1, 1}, "Lifted");
    AddFreeze(9003, "F", {2004, 2, 1}, "Court order");
  }
  static void ReadPart(const std::string& number, const std::string& part) {
    // Finds a part by number and part text. The part has to be given as stored, 0001 and not 1.
    core::ClearRecordBuffer(kFile);
    core::SetField(core::FILE_no, number);
    core::SetField(core::FILE_part_no, part);
    core::db_io_read(kFile, 0, 0);
    ASSERT_EQ(core::db_io_erc, 0);
  }
};

TEST_F(FileDetailsOnSql, FieldsFreezeReasonAuditAndReopening) {
  Start().Show();
  MakeRecords();
  ReadPart("T/1", "0001");
  FileDetails& first = Open();
  EXPECT_EQ(first.part_no->Text(), "1");
  // Ten entries with two filled give a list of two: the blanks are left out and the order is kept,
  // so entry 5 becomes list row 1.
  ASSERT_EQ(first.related->ListCount(), 2);
  EXPECT_EQ(first.related->List(0), "R-TWO");
  EXPECT_EQ(first.related->List(1), "R-FIVE");
  EXPECT_EQ(first.related->ListIndex(), 0);
  EXPECT_EQ(first.Department->Text(), "") << "a code not on file empties the box";
  EXPECT_EQ(first.series->Text(), "") << "a NUL-filled code is not looked up";
  EXPECT_FALSE(first.freezeReason->Visible()) << "the latest freeze is a lifting";
  EXPECT_FALSE(first.cmdRCDetails->Enabled()) << "the title names no record category";
  EXPECT_THAT(h_.Ui().Prompts(), ::testing::IsEmpty());

  // The audit record names the part shown, whatever the documents check left in the buffer.
  ado::Connection sql;
  // A connection of the test's own, so the query sees what was written to the database and not a
  // buffer of the program.
  sql.Open(core::BuildConnectionString());
  ado::Recordset audit;
  audit.Open("select aud_subject, aud_part_no from gen_aud where aud_subject = ?", sql, {"T/1"});
  // One opening has to leave exactly one audit record. The later openings of T/1 come after this
  // count.
  ASSERT_EQ(audit.RecordCount(), 1);
  EXPECT_EQ(audit.Field("aud_part_no"), "0001");

  // The same part again: the open window comes to the front.
  const int loaded = forms::Forms().Count();
  // Read again before each opening, because loading a window may leave another record in the
  // buffer.
  ReadPart("T/1", "0001");
  // Null here means that no new window was made, which the unchanged form count confirms.
  EXPECT_EQ(app::OpenDetailWindow("File", "FIC0", core::MainConnection), nullptr);
  EXPECT_EQ(forms::Forms().Count(), loaded);
  // Minimised, its caption has a line feed: no opener matches it.
  first.SetWindowState(forms::vbMinimized);
  // Lets the change of state take effect before the caption is read.
  h_.Process();
  EXPECT_NE(first.Caption().find('\n'), std::string::npos);
  ReadPart("T/1", "0001");
  // The first window is still open, yet a second one for the same part is made, because its
  // caption no longer matches.
  EXPECT_NE(app::OpenDetailWindow("File", "FIC0", core::MainConnection), nullptr);

  ReadPart("T/2", "0001");
  FileDetails& frozen = Open();
  EXPECT_TRUE(frozen.freezeReason->Visible());
  EXPECT_EQ(frozen.freezeReason->Text(), "Court order");
}

TEST_F(FileDetailsOnSql, DocumentsIsOfferedForVisibleDocumentsAndHandsTheWindowsConnection) {
  Start().Show();
  MakeRecords();
  // A loose document filed with T/1: it counts for the folder's latest part only.
  for (int32_t internal = 1;; ++internal) {
    // The loop has no upper limit: it ends at the first document not on file, and a number that
    // cannot be read stops the test through the ASSERT.
    core::ClearRecordBuffer(kDocs);
    core::SetField(core::DOCS_internal_no, internal);
    core::db_io_read(kDocs, 1, 0);
    ASSERT_EQ(core::db_io_erc, 0);
    if (core::FieldText(core::DOCS_on_file) != "Y") break;
  }
  // Turns the document just found into a new one by changing its key fields in the buffer and
  // adding it. It names folder T/1 but no part.
  core::SetField(core::DOCS_internal_no, int32_t{99001});
  core::SetField(core::DOCS_registration, std::string("R-T1"));
  core::SetField(core::DOCS_on_file_no, std::string("T/1"));
  core::SetField(core::DOCS_sec, int32_t{0});
  core::db_io_add(kDocs);
  ASSERT_EQ(core::db_io_erc, 0);
  int16_t connection_at_load = 0;
  // Notes the connection while the list window is being made. This is the only moment it can be
  // seen, since the command puts the former value back afterwards.
  app::RegisterForm("FileDocList", [&]() -> forms::Form& {
    connection_at_load = app::NextFormConnection;
    return forms::Load<app::testing::DoubleForm>("FileDocList");
  });

  // Both parts carry the number T/1, but the loose document may count for part 2 only. Part 1
  // therefore hides the button and part 2 offers it.
  ReadPart("T/1", "0001");
  FileDetails& earlier = Open();
  EXPECT_FALSE(earlier.Docs->Visible()) << "no document of its own, and a later part exists";
  ReadPart("T/1", "0002");
  FileDetails& latest = Open();
  ASSERT_TRUE(latest.Docs->Visible());
  ASSERT_TRUE(latest.Docs->Enabled());
  // A value unlike the window's own connection, so the two checks below can tell a handed-over
  // connection from one that was left alone.
  app::NextFormConnection = 44;
  h_.Click(latest, "Docs");
  forms::Form* list = app::LoadedForm("FileDocList");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Caption(), "Documents related to " + core::FileCaptions[0] + " T/1 " + core::FileCaptions[1] + " 2");
  EXPECT_EQ(connection_at_load, latest.Context().Connection());
  EXPECT_EQ(app::NextFormConnection, 44);
  app::UnregisterForm("FileDocList");
}

TEST_F(FileDetailsTest, WithoutAnSqlDataSourceTheFailureIsReportedAndTheAuditAndPlacementStillFollow) {
  Start().Show();
  ReadFolder(1);
  // The call itself takes a number, which is why the last check adds 1. If this returns 5, an
  // untouched counter would give 6 next, and only a higher number shows that the window took one
  // as well.
  const int32_t instances_before = app::NextFormInstance();
  FileDetails& window = Open();
  // Other messages may come along with this one; only its presence is required.
  EXPECT_THAT(h_.Ui().Prompts(), ::testing::Contains(::testing::StartsWith("FIC0 FORM -")));
  EXPECT_FALSE(window.freezeReason->Visible());
  EXPECT_GT(app::NextFormInstance(), instances_before + 1) << "the window took its cascade place";
}

}  // namespace
}  // namespace brev::details
