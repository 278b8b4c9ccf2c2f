// The old series number list in the search program: pre-filled from the
// launcher's folder, re-keyed 1 ms after typing, and OK opening the chosen
// row's own folder among folders sharing a number.
#include "lookups/old_series_list.h"

#include "core/record_layer.h"
#include "core/texts.h"
#include "lookup_windows_fixture.h"

namespace brev::lookups::testing {
namespace {

class OldSeriesListTest : public LookupWindows {
 protected:
  OldSeriesListTest() {
    for (const auto& [number, old_series, security] :
         {std::tuple{"ZY/1", "ZOS-1", 0}, {"ZY/2", "ZOS-1", 0}, {"ZY/3", "ZOS-2", kWithheld}, {"ZY/4", "ZOS-3", 0}}) {
      AddFolder(number, "0001", security);
      core::SetField(core::FILE_old_series_no, std::string(old_series));
      core::db_io_rewrite(kFile);
    }
  }
  FileOldSerList& Open() {
    main_->Item("OldSerNo").PerformClick();
    h_.Process();
    auto* list = dynamic_cast<FileOldSerList*>(app::LoadedForm("FileOldSerList"));
    EXPECT_NE(list, nullptr);
    return *list;
  }
  static std::string Rows(const FileOldSerList& list) {
    std::string out;
    for (int r = 1; r <= list.Page().Rows(); ++r) out += (r > 1 ? " " : "") + core::TrimRight(list.Page().Cell(r, 1));
    return out;
  }
};

TEST_F(OldSeriesListTest, OpensAtTheLaunchersFolderAndOkOpensTheChosenRow) {
  Set("DFAULT-FILE-NO", "ZY/2");
  Set("DFAULT-PART-NO", "0001");
  FileOldSerList& list = Open();
  EXPECT_EQ(list.file_no->Text(), "ZOS-1") << "the number alone, no blanks to select";
  EXPECT_EQ(Rows(list), "ZOS-1 ZOS-1 ZOS-3");  // ZOS-2 is withheld

  // The second of the two rows sharing a number: that very folder.
  list.Table1->SetSelectedItem(2);
  h_.Click(list, "OK");
  ASSERT_EQ(Opened("FIC0").size(), 1u);
  EXPECT_EQ(Opened("FIC0")[0]->file_no, "ZY/2");
  EXPECT_EQ(Value("DFAULT-FILE-NO"), core::PadToLength("ZY/2", 20));
  EXPECT_EQ(Value("DFAULT-PART-NO"), "0001");
  EXPECT_EQ(core::PickMade, 1);
  EXPECT_EQ(core::PickedValue, core::PadToLength("ZY/2", 20) + "0001");

  // A listed folder withheld since: found by its record number, tested again.
  core::SetField(core::FILE_no, std::string("ZY/2"));
  core::SetField(core::FILE_part_no, std::string("0001"));
  core::db_io_read(kFile, 0, 1);
  core::SetField(core::FILE_sec, kWithheld);
  core::db_io_rewrite(kFile);
  h_.Ui().ClearRecords();
  h_.Click(list, "OK");
  EXPECT_EQ(Prompts(), std::vector<std::string>{"Record not found"});

  // Typing re-keys the page 1 ms later.
  list.file_no->SetText("ZOS-3");
  EXPECT_TRUE(list.Timer1->Enabled());
  EXPECT_EQ(list.Timer1->Interval(), 1);
  list.Timer1->Elapsed.Raise();
  EXPECT_EQ(Rows(list), "ZOS-3");
  EXPECT_FALSE(list.Nxt->Enabled());
}

TEST_F(OldSeriesListTest, AWithheldLaunchersFolderLeavesTheBoxBlank) {
  Set("DFAULT-FILE-NO", "ZY/3");
  Set("DFAULT-PART-NO", "0001");
  FileOldSerList& list = Open();
  EXPECT_EQ(list.file_no->Text(), "");
  h_.Click(list, "CANCEL");
  EXPECT_FALSE(app::LoadedForm("FileOldSerList"));
}

}  // namespace
}  // namespace brev::lookups::testing
