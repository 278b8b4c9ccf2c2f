// The lookup windows when their records cannot be read (the server stopped
// under them): OK tells the read that failed, never "Record not found" or its
// like, and a page that could not be read is emptied and told, not shown as
// the end of the records.
#include <functional>
#include <string>
#include <vector>

#include "core/record_layer.h"
#include "core/unreachable_records.h"
#include "lookup_windows_fixture.h"
#include "lookups/box_number_list.h"
#include "lookups/document_number_list.h"
#include "lookups/file_number_list.h"
#include "lookups/old_series_list.h"
#include "lookups/space_number_list.h"
#include "unreachable_reads.h"

namespace brev::lookups::testing {
namespace {

using FailedReadsInLookups = LookupWindows;

std::string ReadFailure(RecordFile file) {
  return "Error #94 while reading " + std::string(layouts::RecordFileRowOf(file).code) + " rec.";
}

TEST_F(FailedReadsInLookups, OkTellsTheReadThatFailedNotARecordThatIsNotThere) {
  // A folder with an old series number, where the old series list opens.
  AddFolder("ZY/1", "0001", 0);
  core::SetField(core::FILE_old_series_no, std::string("ZOS-1"));
  core::db_io_rewrite(kFile);
  Set("DFAULT-FILE-NO", "ZY/1");
  Set("DFAULT-PART-NO", "0001");
  const struct {
    const char* window;
    const char* menu;
    const char* form;
    RecordFile file;
    std::function<void(forms::Form&)> choose;  // the key typed or the row chosen
    const char* ok;
  } cases[] = {
      {"folder and part", "FileNo", "FileNumberList", kFile,
       [](forms::Form& f) {
         auto& list = dynamic_cast<FileNumberList&>(f);
         list.file_no->SetText("ZZ/01");
         list.file_part_no->SetText("1");
         list.Timer1->SetEnabled(false);
       },
       "OK"},
      {"folder's latest part", "FileNo", "FileNumberList", kFile,
       [](forms::Form& f) {
         auto& list = dynamic_cast<FileNumberList&>(f);
         list.file_no->SetText("ZZ/02");
         list.file_part_no->SetText("");
         list.Timer1->SetEnabled(false);
       },
       "OK"},
      {"document", "regno", "DocNumberList", kDocs,
       [](forms::Form& f) {
         auto& list = dynamic_cast<DocNumberList&>(f);
         list.regno->SetText("ZD001");
         list.Timer1->SetEnabled(false);
       },
       "ok"},
      {"box", "fileBoxNumber", "BoxNumberList", kBox,
       [](forms::Form& f) {
         auto& list = dynamic_cast<BoxNumberList&>(f);
         list.boxno->SetText("ZB01");
         list.Timer1->SetEnabled(false);
       },
       "OK"},
      {"space", "SpaceNumber", "SpaceList", kSpce,
       [](forms::Form& f) {
         auto& list = dynamic_cast<SpaceList&>(f);
         list.SpaceNo->SetText("ZS01");
         list.Timer1->SetEnabled(false);
       },
       "OK"},
      {"old series row", "OldSerNo", "FileOldSerList", kFile,
       [](forms::Form& f) { dynamic_cast<FileOldSerList&>(f).Table1->SetSelectedItem(1); }, "OK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    main_->Item(c.menu).PerformClick();
    h_.Process();
    forms::Form* window = app::LoadedForm(c.form);
    ASSERT_NE(window, nullptr);
    c.choose(*window);
    h_.Ui().ClearRecords();
    {
      const core::testkit::UnreachableReads unreachable(c.file);
      h_.Click(*window, c.ok);
    }
    const std::vector<std::string> prompts = Prompts();
    ASSERT_EQ(prompts.size(), 1u) << ::testing::PrintToString(prompts);
    EXPECT_TRUE(prompts[0].starts_with(ReadFailure(c.file))) << prompts[0];
    EXPECT_TRUE(window->IsLoaded()) << "the list stays open";
    EXPECT_TRUE(window->Enabled()) << "and takes clicks";
    for (const char* detail : {"FIC0", "DocFrm", "ADV0", "BOXVIEW", "SpaceForm"})
      EXPECT_TRUE(Opened(detail).empty()) << detail;
    window->Unload();
  }
}

// A re-key whose page cannot be read: the page is emptied, its paging off,
// and the failure told once; the next re-key reads the page again.
TEST_F(FailedReadsInLookups, APageThatCouldNotBeReadIsEmptiedAndTold) {
  main_->Item("FileNo").PerformClick();
  h_.Process();
  auto* list = dynamic_cast<FileNumberList*>(app::LoadedForm("FileNumberList"));
  ASSERT_NE(list, nullptr);
  list->file_no->SetText("ZZ/01");
  h_.Ui().ClearRecords();
  {
    const core::testkit::UnreachableReads unreachable(kFile);
    list->Timer1->Elapsed.Raise();
  }
  ASSERT_EQ(Prompts().size(), 1u) << ::testing::PrintToString(Prompts());
  EXPECT_TRUE(Prompts()[0].starts_with(ReadFailure(kFile))) << Prompts()[0];
  EXPECT_TRUE(list->Page().Empty());
  EXPECT_EQ(list->lsvTable->ItemCount(), 0);
  for (forms::CommandButton* button : {list->Prv, list->up, list->down, list->Nxt})
    EXPECT_FALSE(button->Enabled()) << button->Name();
  EXPECT_EQ(list->file_no->Text(), "ZZ/01") << "the key typed stays";
  list->Timer1->Elapsed.Raise();
  EXPECT_FALSE(list->Page().Empty());
}

}  // namespace
}  // namespace brev::lookups::testing
