// The box contents window on a copy of the sample installation: a fixture
// box whose items lie in the session's database, in the other database of
// the sample, in an unknown database, or are gone or withheld.
#include <QApplication>
#include <QPixmap>

#include "app/available_forms.h"
#include "app_fixture.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "details/box_contents.h"
#include "details/box_details.h"
#include "details/document_details.h"
#include "details/file_details.h"
#include "details/register_details.h"
#include "sample_records.h"
#include "layouts/record_file.h"

namespace brev::details {
namespace {

using app::testing::AddRecord;
using app::testing::AppFixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Withhold writes this code into a record's security field, which is how the items of folder 10
// and of D000004 come to be left out of the lists.
constexpr int32_t kWithheld = 99;  // a security code no grant names

// A line of the box to be built. Either file_no with part_no or registration is filled and the
// other stays empty, which decides whether the item is a folder or a document.
struct Item {
  std::string database, file_no, part_no, registration;
};

// Each test builds its own box BXTEST in the copied installation and opens the real contents
// window on it. The windows are registered for the length of one test and taken out again by the
// destructor, so that no registration reaches the next test.
class BoxContentsTest : public AppFixture {
 protected:
  BoxContentsTest() { RegisterDetailWindows(); }
  ~BoxContentsTest() override {
    for (const char* name : {"BOXVIEW", "BOXCNT", "SpaceForm", "FileDocList", "FIC0", "DocFrm", "ADV0"})
      app::UnregisterForm(name);
  }

  // Reads through the connection of a database of the session; the record
  // layer's own selection comes back afterwards.
  static void ReadIn(const std::string& database, RecordFile file, int16_t key) {
    // The caller puts the key values into the record buffer first. The status is taken before the
    // old connection comes back and is written again afterwards, so db_io_erc tells the caller
    // about the read and not about the switch.
    int16_t kept = 0;
    core::db_io_get_connection(kept);
    core::db_io_set_connection(core::FindDbNumber(database));
    core::db_io_read(file, key, 0);
    const int16_t status = core::db_io_erc;
    core::db_io_set_connection(kept);
    core::db_io_erc = status;
  }
  // Finds a folder by its internal number through key 2. The record stays in the buffer after the
  // return, and the test relies on that when it withholds the folder read last. The check is an
  // EXPECT because a fatal assertion needs a function returning void.
  static std::pair<std::string, std::string> SessionFolder(int32_t internal_no) {
    core::ClearRecordBuffer(kFile);
    core::SetField(core::FILE_internal_no, internal_no);
    core::db_io_read(kFile, 2, 0);
    EXPECT_EQ(core::db_io_erc, 0);
    return {core::FieldText(core::FILE_no), core::FieldText(core::FILE_part_no)};
  }
  // The key fields must already be in the buffer. The whole record is read before the rewrite, so
  // only its security field changes. A failed ASSERT leaves this helper but not the test that
  // called it.
  static void Withhold(RecordFile file, int16_t key, const core::FieldDescriptor& security) {
    core::db_io_read(file, key, 1);
    ASSERT_EQ(core::db_io_erc, 0);
    core::SetField(security, kWithheld);
    core::db_io_rewrite(file);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // The first item of a sample box that lies in the other database.
  static Item ArchiveItemOfSampleBox() {
    core::ClearRecordBuffer(kBxct);
    core::SetField(core::BXCT_box_no, std::string("BX00001"));
    // The walk starts at the entries of the sample box and stops at the first record of another
    // box or at a failing status. Both the break and the normal end pass db_io_endstart, which
    // closes the walk.
    core::db_io_start(kBxct, 2, 0, 1025);
    Item item;
    for (core::db_io_next(kBxct, 2); core::db_io_erc == 0 && core::FieldText(core::BXCT_box_no) == "BX00001";
         core::db_io_next(kBxct, 2))
      if (core::FieldText(core::BXCT_database) == "ARCHIVE") {
        item = {"ARCHIVE", core::FieldText(core::BXCT_file_no), core::FieldText(core::BXCT_part_no), ""};
        break;
      }
    core::db_io_endstart(kBxct);
    // An item that was never filled has an empty number, so this reports a sample box without an
    // archive folder.
    EXPECT_FALSE(item.file_no.empty());
    return item;
  }

  // Box BXTEST with its items and three lines of other content.
  void MakeFixtureBox(const std::vector<Item>& items) {
    // The internal number 9001 ties the box to its content lines below, while the items refer to
    // it by the number BXTEST.
    AddRecord(kBox, {{core::BOX_no, std::string("BXTEST")},
                     {core::BOX_internal_no, int32_t{9001}},
                     {core::BOX_description, std::string("Fixture box")}});
    // The items are added in the order of the list, and the tests expect the rows of the window in
    // that same order.
    for (const Item& item : items)
      AddRecord(kBxct, {{core::BXCT_box_no, std::string("BXTEST")},
                        {core::BXCT_database, item.database},
                        {core::BXCT_file_no, item.file_no},
                        {core::BXCT_part_no, item.part_no},
                        {core::BXCT_registration, item.registration}});
    // The first two texts end in a blank on purpose. The window is expected to show them joined
    // without it, as in "pierand".
    const char* lines[] = {"Plans of the harbour wall, ", "photographs of the pier ", "and a ledger."};
    for (int32_t line = 1; line <= 3; ++line)
      AddRecord(kCont, {{core::CONT_internal_no, int32_t{9001}},
                        {core::CONT_line_no, line},
                        {core::CONT_text, std::string(lines[line - 1])}});
  }
  // NewForm gets only the name of the window, so the box to show must be in the record buffer
  // before the call. The cast to a reference throws if another kind of window is registered under
  // that name.
  BoxContents& OpenContents() {
    core::ClearRecordBuffer(kBox);
    core::SetField(core::BOX_no, std::string("BXTEST"));
    core::db_io_read(kBox, 0, 0);
    EXPECT_EQ(core::db_io_erc, 0);
    auto& contents = dynamic_cast<BoxContents&>(app::NewForm("BOXCNT"));
    contents.Show();
    h_.Process();
    return contents;
  }
  // Tells whether a layout record exists for user ADMIN and this grid number. It selects the main
  // connection and leaves it selected, so the tests call it last.
  static bool GridSaved(int16_t grid) {
    core::db_io_set_connection(core::MainConnection);
    core::ClearRecordBuffer(kUcfg);
    core::SetField(core::UCFG_user_id, std::string("ADMIN"));
    core::SetField(core::UCFG_grid_no, int32_t{grid});
    core::db_io_read(kUcfg, 0, 0);
    return core::db_io_erc == 0;
  }
};

// Of the ten items four may appear: the archive folder and folder 1 in Table1, D000001 of ARCHIVE
// and D000002 of GENERAL in Table2. The other six name a missing record, a withheld one or the
// unknown database NOWHERE.
TEST_F(BoxContentsTest, ListsPermittedItemsOfEveryDatabaseAndOpensThemOnTheirOwn) {
  Start().Show();
  const Item archive_folder = ArchiveItemOfSampleBox();
  const auto [file_no, part_no] = SessionFolder(1);
  // Folder 10 has to be read after folder 1, because the Withhold call below takes its key from
  // the number and part still in the buffer. In the other order folder 1 would be withheld.
  const auto [withheld_no, withheld_part] = SessionFolder(10);
  // If both internal numbers led to the same folder, the expected row would be withheld too.
  ASSERT_NE(withheld_no + withheld_part, file_no + part_no);
  Withhold(kFile, 0, core::FILE_sec);
  core::SetField(core::DOCS_registration, std::string("D000004"));
  Withhold(kDocs, 2, core::DOCS_sec);
  MakeFixtureBox({archive_folder,
                  {"GENERAL", file_no, part_no, ""},
                  {"GENERAL", "NO/SUCH/FOLDER", "0001", ""},
                  {"GENERAL", withheld_no, withheld_part, ""},
                  {"NOWHERE", file_no, part_no, ""},
                  {"ARCHIVE", "", "", "D000001"},
                  {"GENERAL", "", "", "D000002"},
                  {"GENERAL", "", "", "D000004"},
                  {"NOWHERE", "", "", "D000002"},
                  {"GENERAL", "", "", "NO-SUCH"}});
  // The values are removed first, so that finding one later proves that this window wrote it.
  for (const char* name : {"DFAULT-FILE-NO", "DFAULT-PART-NO", "DFAULT-REGNO"}) Remove(name);

  BoxContents& contents = OpenContents();
  EXPECT_EQ(contents.Caption(), "Contents of BXTEST");
  EXPECT_EQ(contents.OtherContent->Text(), "Plans of the harbour wall,photographs of the pierand a ledger.");
  EXPECT_TRUE(contents.OtherContent->Enabled());
  EXPECT_EQ(contents.Label27->Caption(), core::BoxCaptions[16]);
  // The archive's own records, read through its connection.
  core::SetField(core::FILE_no, archive_folder.file_no);
  core::SetField(core::FILE_part_no, archive_folder.part_no);
  ReadIn("ARCHIVE", kFile, 0);
  ASSERT_EQ(core::db_io_erc, 0);
  const std::string archive_title = core::FieldText(core::FILE_title1);
  core::SetField(core::DOCS_registration, std::string("D000001"));
  ReadIn("ARCHIVE", kDocs, 2);
  ASSERT_EQ(core::db_io_erc, 0);
  const std::string archive_author = core::FieldText(core::DOCS_author);
  // D000001 exists in both databases. Its author must differ between them, or the author shown in
  // the list could not tell which database the window had read.
  core::SetField(core::DOCS_registration, std::string("D000001"));
  ReadIn("GENERAL", kDocs, 2);
  ASSERT_NE(core::FieldText(core::DOCS_author), archive_author) << "the two databases differ here";

  ASSERT_EQ(contents.Table1->ItemCount(), 2);
  EXPECT_EQ(contents.Table1->ItemText(1), archive_folder.file_no);
  EXPECT_EQ(contents.Table1->SubItem(1, 2), "ARCHIVE");
  EXPECT_THAT(contents.Table1->SubItem(1, 3), StartsWith(archive_title + " - "));
  EXPECT_EQ(contents.Table1->ItemText(2), file_no);
  EXPECT_EQ(contents.Table1->ItemKey(2), "FileNo2");
  EXPECT_EQ(contents.Table1->SubItem(2, 1), part_no);
  EXPECT_EQ(contents.Table1->SubItem(2, 2), "GENERAL");
  ASSERT_EQ(contents.Table2->ItemCount(), 2);
  EXPECT_EQ(contents.Table2->ItemText(1), "D000001");
  EXPECT_EQ(contents.Table2->SubItem(1, 1), archive_author);
  EXPECT_EQ(contents.Table2->SubItem(1, 2), "ARCHIVE");
  EXPECT_EQ(contents.Table2->ItemText(2), "D000002");
  // The key counts the rows of the list and not the items of the box: D000002 is the seventh item
  // added but the second document shown.
  EXPECT_EQ(contents.Table2->ItemKey(2), "RegNo2");
  EXPECT_EQ(contents.Table2->ColumnText(4), core::DocumentCaptions[7]);
  contents.Window()->grab().save(QString::fromStdString((previous_dir_ / "boxcnt.png").string()));

  // The archive's folder: its window on its database, no session value.
  contents.Table1->SetSelectedItem(1);
  // The button acts on the selected row. Row 1 belongs to ARCHIVE, so the folder opens under that
  // database and DFAULT-FILE-NO stays unset.
  h_.Click(contents, "FileDetails");
  h_.Process();
  auto* folder = dynamic_cast<FileDetails*>(app::LoadedForm("FIC0"));
  ASSERT_NE(folder, nullptr);
  EXPECT_THAT(folder->Caption(), HasSubstr("(ARCHIVE )"));
  EXPECT_EQ(folder->Title->Text().substr(0, archive_title.size()), archive_title);
  EXPECT_FALSE(Value("DFAULT-FILE-NO").has_value());
  // The session's folder hands its number and part to the launcher.
  contents.Table1->SetSelectedItem(2);
  contents.Table1->DblClick.Raise();
  h_.Process();
  EXPECT_EQ(Value("DFAULT-FILE-NO"), core::PadToLength(file_no, 20));
  EXPECT_TRUE(Value("DFAULT-PART-NO").has_value());

  contents.Table2->SetSelectedItem(1);
  h_.Click(contents, "DocDetails");
  h_.Process();
  auto* document = dynamic_cast<LooseDocument*>(app::LoadedForm("DocFrm"));
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->Caption(), "Loose Document - " + core::DocumentCaptions[1] + ": D000001  (ARCHIVE )");
  EXPECT_EQ(document->author->Text(), archive_author);
  EXPECT_FALSE(Value("DFAULT-REGNO").has_value());
  contents.Table2->SetSelectedItem(2);
  h_.Click(contents, "DocDetails");
  h_.Process();
  // The value is stored at a fixed width, here the seven characters of D000002 and three blanks.
  EXPECT_EQ(Value("DFAULT-REGNO"), core::PadToLength("D000002", 10));
  // The same document again brings its window forward.
  int documents_open = 0;
  h_.Click(contents, "DocDetails");
  h_.Process();
  // Each loaded document window adds one. D000001 and D000002 make two, and the repeated click
  // must not make a third.
  for (forms::Form* form : forms::Forms()) documents_open += form->IsLoaded() && form->Name() == "DocFrm";
  EXPECT_EQ(documents_open, 2);
  // Items that are gone are left out of the lists without a message.
  for (const std::string& prompt : h_.Ui().Prompts()) EXPECT_THAT(prompt, ::testing::Not(HasSubstr("not found")));

  // Closed while a window of the other database is the active one.
  h_.Activate(*document);
  // The watch is set up before the click, so the closing can be checked without touching a window
  // that may no longer exist.
  const forms::testing::FormWatch watch(contents);
  h_.Click(contents, "Cancel");
  EXPECT_FALSE(watch.Loaded());
  h_.Process();
  // Grids 4 and 5 are looked up through the main connection, so the layouts must have been saved
  // there although an archive window was active.
  EXPECT_TRUE(GridSaved(4));
  EXPECT_TRUE(GridSaved(5));
}

TEST_F(BoxContentsTest, AnEmptyBoxDisablesItsListsAndNothingSelectedSaysSo) {
  Start().Show();
  MakeFixtureBox({});
  BoxContents& contents = OpenContents();
  EXPECT_EQ(contents.Caption(), "Contents of BXTEST");
  for (forms::Control* control :
       std::initializer_list<forms::Control*>{contents.Table1, contents.Table2, contents.FileDetails,
                                              contents.DocDetails})
    EXPECT_FALSE(control->Enabled()) << control->Name();
  // Raising the event calls the handler even though the list is disabled, which puts its own check
  // for a selected row to the test.
  contents.Table1->DblClick.Raise();
  contents.Table2->DblClick.Raise();
  EXPECT_THAT(h_.Ui().Prompts(),
              ElementsAre("No File folder record is selected", "No Document record is selected"));
}

// A database that cannot be connected: the message, and the window goes
// without saving its layouts.
TEST_F(BoxContentsTest, AFailedConnectionClosesTheWindowWithoutSavingLayouts) {
  Start().Show();
  MakeFixtureBox({});
  core::RecordCalls calls;
  // Any status but zero counts as a failed connection. The replacement goes in only after Start
  // and MakeFixtureBox, which need the real calls.
  calls.connect = [](short, short*) -> short { return 99; };
  core::SetRecordCalls(calls);
  core::ClearRecordBuffer(kBox);
  core::SetField(core::BOX_no, std::string("BXTEST"));
  core::db_io_read(kBox, 0, 0);
  // The window gives up while it is being created, so the test does not use OpenContents, which
  // would go on to show it.
  forms::Form& contents = app::NewForm("BOXCNT");
  // The replacement is dropped before GridSaved reads the database below.
  core::SetRecordCalls({});
  EXPECT_FALSE(contents.IsLoaded());
  h_.Process();
  ASSERT_FALSE(h_.Ui().Prompts().empty());
  EXPECT_THAT(h_.Ui().Prompts().front(), StartsWith("Can't connect to database "));
  EXPECT_FALSE(GridSaved(4));
  EXPECT_FALSE(GridSaved(5));
}

}  // namespace
}  // namespace brev::details
