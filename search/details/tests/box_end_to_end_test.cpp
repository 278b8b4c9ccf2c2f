// The box windows end to end on the sample installation through the real
// record layer: the showcase box, its contents in both records databases,
// the windows of a document and a folder of the other database, and the
// space that holds the box.
#include "app/available_forms.h"
#include "app/detail_opener.h"
#include "app_fixture.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "details/box_contents.h"
#include "details/box_details.h"
#include "details/document_details.h"
#include "details/file_details.h"
#include "details/folder_document_list.h"
#include "details/register_details.h"
#include "details/retention_details.h"
#include "details/sender_details.h"
#include "details/space_details.h"
#include "layouts/record_file.h"

namespace brev::details {
namespace {

using app::testing::AppFixture;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the windows against the sample records as they are, with no fixture box. The destructor
// also removes the sender and retention windows, which this test opens on its way.
class BoxEndToEndTest : public AppFixture {
 protected:
  BoxEndToEndTest() { RegisterDetailWindows(); }
  ~BoxEndToEndTest() override {
    for (const char* name : {"BOXVIEW", "BOXCNT", "SpaceForm", "FileDocList", "FIC0", "DocFrm", "ADV0", "LDA1",
                             "Retention"})
      app::UnregisterForm(name);
  }
  // Counts the loaded windows of one name, so a test can tell a window brought forward from a
  // second copy.
  static int Loaded(const std::string& name) {
    int count = 0;
    for (forms::Form* form : forms::Forms()) count += form->IsLoaded() && form->Name() == name;
    return count;
  }
  // Counts the matching audit records from number 1 up to the first failing read. It selects the
  // main connection and does not put the former one back.
  static int Audits(const std::string& category, const std::string& action) {
    core::db_io_set_connection(core::MainConnection);
    // AUD has no key: its records by number, in the order written.
    int count = 0;
    for (int32_t record = 1;; ++record) {
      // The call gets a copy, so the loop counter keeps its value whatever happens to the
      // argument.
      int32_t at = record;
      core::db_io_readrec(kAud, at, 0);
      if (core::db_io_erc != 0) break;
      count += core::FieldText(core::AUD_category) == category && core::FieldText(core::AUD_action) == action;
    }
    return count;
  }
  // The first row of a list whose sub-item names the database.
  static int RowOf(forms::ListView& list, const std::string& database) {
    // Rows count from 1, which leaves 0 free to mean that no row was found. Both lists of the
    // contents window name the database in sub-item 2.
    for (int item = 1; item <= list.ItemCount(); ++item)
      if (list.SubItem(item, 2) == database) return item;
    return 0;
  }
};

// One chain of windows is followed from the box to its contents, on to a document and a folder of
// ARCHIVE, and through the space back to the box. Each step uses the window that the step before
// left open.
TEST_F(BoxEndToEndTest, TheShowcaseBoxItsContentsAndTheWindowsOfTheOtherDatabase) {
  Start().Show();
  core::ClearRecordBuffer(kBox);
  core::SetField(core::BOX_no, std::string("BX00005"));
  core::db_io_read(kBox, 0, 0);
  ASSERT_EQ(core::db_io_erc, 0);
  // Kept now, because the windows opened in between use the same record buffers and the space is
  // needed only near the end.
  const std::string space = core::FieldText(core::BOX_space_no);
  // The sample may already hold such records, so the test compares counts and expects the opening
  // to add exactly one.
  const int audits_before = Audits("4", "H");
  auto* box = dynamic_cast<BoxDetails*>(app::OpenDetailWindow("Box", "BOXVIEW", core::MainConnection));
  ASSERT_NE(box, nullptr);
  h_.Process();
  // The box has a space as well, but the line names its holder.
  EXPECT_THAT(box->BoxNowAt->Text(), StartsWith(" AO002 - OFFICER, R. since "));
  ASSERT_EQ(box->cmbRelated->ListCount(), 2);
  EXPECT_EQ(core::TrimRight(box->cmbRelated->List(0)), "BX00006");
  EXPECT_EQ(Audits("4", "H"), audits_before + 1);
  // The expected text is cut to the length of the stored value: with ten characters stored, it is
  // BX00005 and three blanks.
  EXPECT_EQ(Value("DFAULT-BOX-NO"), core::PadToLength("BX00005", 20).substr(0, Value("DFAULT-BOX-NO")->size()));

  h_.Activate(*box);
  box->ContCommand->Click.Raise();
  h_.Process();
  auto* contents = dynamic_cast<BoxContents*>(app::LoadedForm("BOXCNT"));
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(contents->Caption(), "Contents of BX00005");
  EXPECT_THAT(contents->OtherContent->Text(), StartsWith("Survey plans of the harbour wall, 1962-1978;photographs"));
  EXPECT_EQ(contents->Table2->ItemCount(), 4) << "two loose documents of each records database";

  // A document of the other database, its sender and its retention.
  const int archive_document = RowOf(*contents->Table2, "ARCHIVE");
  ASSERT_NE(archive_document, 0);
  // Kept for the captions of the document and sender windows, which must both show it.
  const std::string registration = contents->Table2->ItemText(archive_document);
  contents->Table2->SetSelectedItem(archive_document);
  contents->DocDetails->Click.Raise();
  h_.Process();
  auto* document = dynamic_cast<LooseDocument*>(app::LoadedForm("DocFrm"));
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->Caption(),
            "Loose Document - " + core::DocumentCaptions[1] + ": " + registration + "  (ARCHIVE )");
  h_.Activate(*document);
  ASSERT_TRUE(document->Sender->Enabled());
  document->Sender->Click.Raise();
  h_.Process();
  auto* sender = dynamic_cast<SenderDetails*>(app::LoadedForm("LDA1"));
  ASSERT_NE(sender, nullptr);
  EXPECT_EQ(sender->Caption(), "Sender detail - " + core::DocumentCaptions[1] + ": " + registration);
  EXPECT_FALSE(sender->sname->Text().empty());
  // The sender window has opened in the meantime, so the document is activated again before its
  // retention button is checked.
  h_.Activate(*document);
  ASSERT_TRUE(document->RetButton->Enabled());
  document->RetButton->Click.Raise();
  h_.Process();
  auto* retention = dynamic_cast<RetentionDetails*>(app::LoadedForm("Retention"));
  ASSERT_NE(retention, nullptr);
  EXPECT_EQ(retention->disposal->Text(), "R7Y - Retain seven years");
  EXPECT_EQ(core::TrimRight(retention->box_no->Text()), "BX00005");

  // A folder of the other database and its documents.
  const int archive_folder = RowOf(*contents->Table1, "ARCHIVE");
  ASSERT_NE(archive_folder, 0);
  contents->Table1->SetSelectedItem(archive_folder);
  contents->FileDetails->Click.Raise();
  h_.Process();
  auto* folder = dynamic_cast<FileDetails*>(app::LoadedForm("FIC0"));
  ASSERT_NE(folder, nullptr);
  EXPECT_THAT(folder->Caption(), HasSubstr("(ARCHIVE )"));
  h_.Activate(*folder);
  ASSERT_TRUE(folder->Docs->Enabled());
  folder->Docs->Click.Raise();
  h_.Process();
  auto* documents = dynamic_cast<FolderDocumentList*>(app::LoadedForm("FileDocList"));
  ASSERT_NE(documents, nullptr);
  EXPECT_GT(documents->Table1->ItemCount(), 0);

  // The space of the box: its Details brings the open box window forward.
  core::ClearRecordBuffer(kSpce);
  core::SetField(core::SPCE_no, space);
  // The windows before this worked on ARCHIVE. The main connection is selected again so that the
  // space is read from the session's own database.
  core::db_io_set_connection(core::MainConnection);
  core::db_io_read(kSpce, 0, 0);
  ASSERT_EQ(core::db_io_erc, 0);
  auto* space_window = dynamic_cast<SpaceDetails*>(app::OpenDetailWindow("Space", "SpaceForm", core::MainConnection));
  ASSERT_NE(space_window, nullptr);
  h_.Process();
  // Starts at 0, which is no valid row, so the assertion after the loop fails if the space does
  // not list the box.
  int row = 0;
  for (int item = 1; item <= space_window->Table1->ItemCount(); ++item)
    if (space_window->Table1->ItemText(item) == "BX00005") row = item;
  ASSERT_NE(row, 0);
  space_window->Table1->SetSelectedItem(row);
  space_window->Details->Click.Raise();
  h_.Process();
  // Exactly one means that the window opened at the start is still there and was reused.
  EXPECT_EQ(Loaded("BOXVIEW"), 1);
  EXPECT_EQ(Value("DFAULT-SPACENO").value_or("").substr(0, space.size()), space);
  for (const std::string& prompt : h_.Ui().Prompts()) EXPECT_THAT(prompt, ::testing::Not(HasSubstr("not found")));
}

}  // namespace
}  // namespace brev::details
