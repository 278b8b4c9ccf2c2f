/*
 * Pages a list of old series numbers forwards and backwards, checking the rows, the box text and
 * the flags for more rows on either side. SetUp adds seven folders and keeps their record numbers;
 * the test passes these as starting places, and Folders turns the record numbers in a page back
 * into folder numbers. The fills before the fallback share one page, each replacing its rows.
 */
#include "lookups/old_series_pages.h"

#include <gtest/gtest.h>

#include <map>

#include "core/record_layer.h"
#include "core/texts.h"
#include "lookup_records.h"

namespace brev::lookups::testing {
namespace {

class OldSeriesPages : public LookupRecords {
 protected:
  void SetUp() override {
    LookupRecords::SetUp();
    // A skip or fatal failure in the base SetUp ends only that function, so it is tested again
    // here before any folder is added.
    if (IsSkipped() || HasFatalFailure()) return;
    // Key 5 order: the blank one, OS-A (withheld), OS-B three times (the
    // last withheld), OS-C, OS-D.
    for (const auto& [number, old_series, security] :
         {std::tuple{"F1", "", 0}, {"F2", "OS-A", kWithheld}, {"F3", "OS-B", 0}, {"F4", "OS-B", 0},
          {"F5", "OS-B", kWithheld}, {"F6", "OS-C", 0}, {"F7", "OS-D", 0}}) {
      AddFolder({number, "0001", security, old_series, {"t"}});
      // Read straight after the add, while the new folder is still the current record.
      core::db_io_get_bookmark(kFile, record_[number]);
    }
  }
  // The leading colons are needed: inside brev::lookups::testing a plain testing:: would name this
  // namespace.
  static bool IsSkipped() { return ::testing::Test::IsSkipped(); }

  // The folder numbers of the rows, by their record numbers.
  std::string Folders(const PageTable& page) {
    std::string out;
    for (int r = 1; r <= page.Rows(); ++r)
      for (const auto& [number, record] : record_)
        if (page.Cell(r, 0) == std::to_string(record)) out += (out.empty() ? "" : " ") + number;
    return out;
  }

  std::map<std::string, int32_t> record_;
};

TEST_F(OldSeriesPages, SharedNumbersPageByRecordNumber) {
  constexpr int kRows = 2, kBackwardRows = 3;
  PageTable page;
  page.Reset(kOldSeriesLastColumn);
  PageFill fill = FillOldSeriesForward(page, "", 0, kRows, kRows);
  EXPECT_EQ(Folders(page), "F3 F4") << "a blank key lists from the first non-blank number";
  EXPECT_EQ(page.Cell(1, 1), core::PadToLength("OS-B", 30));
  EXPECT_FALSE(fill.more_before);
  EXPECT_TRUE(fill.more_after);

  // Three folders share OS-B, so the number alone cannot say where to go on; the record number of
  // F4 does.
  fill = FillOldSeriesForward(page, "OS-B", record_["F4"], kRows, kRows);
  EXPECT_EQ(Folders(page), "F6 F7") << "after F4, past the withheld F5";
  EXPECT_TRUE(fill.more_before);
  EXPECT_FALSE(fill.more_after);

  std::string box;
  fill = FillOldSeriesBackward(page, "OS-C", record_["F6"], kRows, kBackwardRows, box);
  EXPECT_EQ(Folders(page), "F3 F4 F6") << "a backward page holds more rows";
  EXPECT_EQ(box, core::PadToLength("OS-B", 30));
  EXPECT_TRUE(fill.more_before);
  EXPECT_TRUE(fill.more_after);

  PageTable fallback;
  fallback.Reset(kOldSeriesLastColumn);
  // ZZZ sorts after OS-D, the highest number, so the fill falls back to the last folder alone.
  fill = FillOldSeriesBackward(fallback, "ZZZ", 0, 1, kBackwardRows, box);
  EXPECT_EQ(Folders(fallback), "F7");
  EXPECT_FALSE(fill.more_after);

  // A successful read leaves the folder in the record buffer, where the next line finds it.
  EXPECT_TRUE(ReadVisibleFolderAt(record_["F4"]));
  EXPECT_EQ(core::FieldText(core::FILE_no), "F4");
  EXPECT_FALSE(ReadVisibleFolderAt(record_["F5"]));
  EXPECT_FALSE(ReadVisibleFolderAt(record_["F7"] + 50));
}

}  // namespace
}  // namespace brev::lookups::testing
