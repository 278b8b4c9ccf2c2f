// The document list of a folder part on a copy of the sample installation,
// opened from the folder window.
#include "app/available_forms.h"
#include "app/detail_opener.h"
#include "app_fixture.h"
#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/number_entry.h"
#include "core/record_layer.h"
#include "details/file_details.h"
#include "details/folder_document_list.h"
#include "details/register_details.h"
#include "layouts/record_file.h"

namespace brev::details {
namespace {

using app::testing::AppFixture;
using core::FieldAt;
using ::testing::ElementsAre;

// Drives the folder window's document list through the registered forms and the shared record
// buffers. One test leaves the latest part of a sample folder in the kFile buffer, opens the
// folder window on it and reaches the list through the Docs button. The other creates the list
// directly on a folder number that has no documents. Windows read the key fields from the buffer,
// so these must be set before the window is created. The constructor registers the detail windows
// and the destructor takes them out again by name.
class FolderDocumentListTest : public AppFixture {
 protected:
  FolderDocumentListTest() { RegisterDetailWindows(); }
  ~FolderDocumentListTest() override {
    for (const char* name : {"FIC0", "FileDocList", "DocFrm", "ADV0", "BOXVIEW", "SpaceForm"})
      app::UnregisterForm(name);
  }
  static int Loaded(const std::string& name) {
    // Each form adds 0 or 1, so a second window of the same name would give 2, which a lookup by
    // name alone could not show.
    int count = 0;
    for (forms::Form* form : forms::Forms()) count += form->IsLoaded() && form->Name() == name;
    return count;
  }
  // A loose document filed with the folder, made from a loose one of the sample.
  static void AddLooseDocument(const std::string& folder, const std::string& registration, int32_t internal_no) {
    // Tries internal numbers from 1 upwards until a document's flag is not "Y". A failed read ends
    // the loop through the ASSERT, which returns from this helper only and not from the calling
    // test.
    for (int32_t internal = 1;; ++internal) {
      core::ClearRecordBuffer(kDocs);
      core::SetField(core::DOCS_internal_no, internal);
      core::db_io_read(kDocs, 1, 0);
      ASSERT_EQ(core::db_io_erc, 0);
      if (core::FieldText(core::DOCS_on_file) != "Y") break;
    }
    // The buffer still holds the sample document, so every field not set below is carried over
    // into the new record that db_io_add writes.
    core::SetField(core::DOCS_internal_no, internal_no);
    core::SetField(core::DOCS_registration, registration);
    core::SetField(core::DOCS_on_file_no, folder);
    core::SetField(core::DOCS_abstract, std::string("First line\r\nSecond line"));
    core::SetField(core::DOCS_attachment_count, int32_t{3});
    core::SetField(FieldAt(kDocs, 85, 4), std::string(4, ' '));
    core::SetField(core::DOCS_sec, int32_t{0});
    core::db_io_add(kDocs);
    ASSERT_EQ(core::db_io_erc, 0);
  }
};

TEST_F(FolderDocumentListTest, ListsAttachedThenLooseDocumentsOfTheLatestPartAndOpensThemOnce) {
  Start().Show();
  core::ClearRecordBuffer(kFile);
  core::SetField(core::FILE_internal_no, int32_t{1});
  core::db_io_read(kFile, 2, 0);
  ASSERT_EQ(core::db_io_erc, 0);
  const std::string folder = core::TrimRight(core::FieldText(core::FILE_no));
  std::string last_part;
  ASSERT_NE(core::GetLastPartNo(folder, last_part), 0);
  AddLooseDocument(folder, "R-LOOSE", 99101);
  // Internal number 1 served only to find a folder number. The buffer is cleared and read again by
  // folder and part so that the window opens on the latest part.
  core::ClearRecordBuffer(kFile);
  core::SetField(core::FILE_no, folder);
  core::SetField(core::FILE_part_no, last_part);
  core::db_io_read(kFile, 0, 0);
  ASSERT_EQ(core::db_io_erc, 0);
  forms::Form* opened = app::OpenDetailWindow("File", "FIC0", core::MainConnection);
  ASSERT_NE(opened, nullptr);
  h_.Process();
  auto& folder_window = dynamic_cast<FileDetails&>(*opened);
  ASSERT_TRUE(folder_window.Docs->Visible());
  ASSERT_TRUE(folder_window.Docs->Enabled());
  h_.Click(folder_window, "Docs");
  h_.Process();
  auto* list = dynamic_cast<FolderDocumentList*>(app::LoadedForm("FileDocList"));
  ASSERT_NE(list, nullptr);
  const int rows = list->Table1->ItemCount();
  ASSERT_GE(rows, 1);
  // Rows count from 1 and the last one is left out, because it must be the loose document. With a
  // single row the loop checks nothing.
  for (int item = 1; item < rows; ++item) EXPECT_EQ(list->Table1->SubItem(item, 6), "Attached") << item;
  // The loose document comes last, on its first abstract line.
  EXPECT_EQ(list->Table1->ItemText(rows), "L");
  // The key repeats the row number, so a loose document in row 3 has the key "DocNo3".
  EXPECT_EQ(list->Table1->ItemKey(rows), "DocNo" + std::to_string(rows));
  EXPECT_EQ(list->Table1->SubItem(rows, 1), "R-LOOSE");
  EXPECT_EQ(list->Table1->SubItem(rows, 2), core::Trim(core::DateToMaskText(core::FieldValue{})));
  EXPECT_EQ(list->Table1->SubItem(rows, 3), "\xA7");
  EXPECT_EQ(list->Table1->SubItem(rows, 5), "First line");
  EXPECT_EQ(list->Table1->SubItem(rows, 6), "Loose");

  list->Table1->SetSelectedItem(rows);
  h_.Click(*list, "vdoc");
  h_.Process();
  ASSERT_EQ(Loaded("DocFrm"), 1);
  forms::Form* document = app::LoadedForm("DocFrm");
  EXPECT_THAT(document->Caption(), ::testing::HasSubstr(": R-LOOSE  ("));
  // The second Details brings that window forward.
  h_.Click(*list, "vdoc");
  h_.Process();
  EXPECT_EQ(Loaded("DocFrm"), 1);
}

TEST_F(FolderDocumentListTest, AnEmptyListDisablesDetailsAndNothingSelectedSaysSo) {
  Start().Show();
  // Only the key fields are filled and no record is read, since the list takes its folder and part
  // from the buffer.
  core::ClearRecordBuffer(kFile);
  core::SetField(core::FILE_no, std::string("NO/SUCH/FOLDER"));
  core::SetField(core::FILE_part_no, std::string("0001"));
  forms::Form& list = app::NewForm("FileDocList");
  h_.Process();
  auto& documents = dynamic_cast<FolderDocumentList&>(list);
  EXPECT_EQ(documents.Table1->ItemCount(), 0);
  EXPECT_FALSE(documents.vdoc->Enabled());
  // Raising the event directly reaches the double-click handler although the Details button is
  // disabled.
  documents.Table1->DblClick.Raise();
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre("No documents"));
}

}  // namespace
}  // namespace brev::details
