#include "lookups/document_number_pages.h"

#include <gtest/gtest.h>

#include "core/field_access.h"
#include "lookup_records.h"

namespace brev::lookups::testing {
namespace {

class DocumentNumberPages : public LookupRecords {
 protected:
  static constexpr core::Date kDated{2024, 3, 5};

  void SetUp() override {
    LookupRecords::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    AddFolder({"A1", "0001", 0, "", {"t"}});
    AddFolder({"A1", "0002", kWithheld, "", {"t"}});
    AddDocument({"", 0, "N", "", "", 0, "never listed"});
    AddDocument({"D001", kWithheld, "N", "", "", 0, ""});
    AddDocument({"D002", 0, "Y", "A1", "0001", 2, "tab\there"});
    AddDocument({"D003", 0, "Y", "A1", "0002", 0, "in a withheld folder"});
    AddDocument({"D004", 0, "N", "", "", 0, ""});
    AddDocument({"D005", 0, "", "", "", 0, ""});
    AddDocument({"D006", kWithheld, "N", "", "", 0, ""});
  }
};

TEST_F(DocumentNumberPages, FillsFromTypedKeysAndPageButtons) {
  constexpr int kRows = 3;
  struct Case {
    const char* name;
    bool prefill;  // a forward page from the blank key first
    bool forward;
    const char* start;
    int count;
    bool include_start;
    const char* rows;
    bool more_before, more_after;
  } cases[] = {
      // A full page keeps "&NextPage" on although only withheld documents
      // follow; the blank number below the first listed keeps "&PrevPage" on.
      {"blank key: from the first listed", false, true, "", kRows, true, "D002 D004 D005", true, true},
      {"nothing visible after the key", false, true, "D005", kRows, false, "", true, false},
      {"after the last document", false, true, "Z", kRows, true, "", true, false},
      {"backward from after the last", false, false, "Z", 1, false, "D005", true, false},
      {"backward stops at a blank number", false, false, "D002", kRows, false, "", false, false},
      {"\"&>\" slides a full page", true, true, "D005", 1, false, "D002 D004 D005", true, false},
      {"\"&<\" on a short page drops nothing", false, false, "D004", 1, false, "D002", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageTable page;
    page.Reset(kDocumentNumberLastColumn);
    if (c.prefill) FillDocumentsForward(page, "", kRows, kRows, true);
    const PageFill fill = c.forward ? FillDocumentsForward(page, c.start, c.count, kRows, c.include_start)
                                    : FillDocumentsBackward(page, c.start, c.count, kRows);
    EXPECT_EQ(Column(page, 1), c.rows);
    EXPECT_EQ(fill.more_before, c.more_before);
    EXPECT_EQ(fill.more_after, c.more_after);
  }
}

// One row on from each number, as the arrow keys scroll the list: the row
// found past withheld documents, and the page buttons from the end tests
// around the first document read (the blank number lies below them all).
TEST_F(DocumentNumberPages, OneRowScrollsFromEachNumber) {
  struct Case {
    const char* start;
    const char* rows;
    bool more_before, more_after;
  } cases[] = {
      {"", "D002", true, true},       // D001 withheld
      {"D002", "D004", true, true},   // D003 in a withheld folder
      {"D004", "D005", true, true},   // only the withheld D006 follows: no look-ahead
      {"D005", "", true, false},      // nothing visible after it
      {"D006", "", true, false},      // the last document
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    PageTable page;
    page.Reset(kDocumentNumberLastColumn);
    const PageFill fill = FillDocumentsForward(page, c.start, 1, 3, false);
    EXPECT_EQ(Column(page, 1), c.rows);
    EXPECT_EQ(fill.more_before, c.more_before);
    EXPECT_EQ(fill.more_after, c.more_after);
  }
}

TEST_F(DocumentNumberPages, RowColumnsReadsAndOk) {
  PageTable page;
  page.Reset(kDocumentNumberLastColumn);
  const int64_t before = RecordReads();
  FillDocumentsForward(page, "", 2, 2, true);
  // D001 and D003 (withheld), D002, D004: nothing beyond the rows.
  EXPECT_EQ(RecordReads() - before, 4);
  EXPECT_EQ(page.Row(1), (PageRow{"", "D002", core::ValueText(kDated), "\xA7", "Author of D002", "tab here",
                                  "Attached"}));
  FillDocumentsForward(page, "D004", 1, 2, false);
  EXPECT_EQ(page.Cell(2, 6), "Loose");  // a blank on-file flag lists as loose

  EXPECT_TRUE(FindVisibleDocument("D002"));
  EXPECT_TRUE(ReadParentFolder());
  EXPECT_EQ(core::FieldText(core::FILE_no), "A1");
  for (const char* hidden : {"D001", "D003", "D009"}) EXPECT_FALSE(FindVisibleDocument(hidden)) << hidden;
}

}  // namespace
}  // namespace brev::lookups::testing
