// Each read of the lookups' pages, answered by records that cannot be
// reached: it is told as a failure of its file (core::RecordReadError),
// never taken for a record that is not there or for the end of a list.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/unreachable_records.h"
#include "lookup_records.h"
#include "lookups/box_number_pages.h"
#include "lookups/category_pages.h"
#include "lookups/document_number_pages.h"
#include "lookups/file_number_pages.h"
#include "lookups/free_space_pages.h"
#include "lookups/old_series_pages.h"
#include "lookups/space_number_pages.h"
#include "lookups/title_pages.h"
#include "unreachable_reads.h"

namespace brev::lookups::testing {
namespace {

using FailedLookupReads = LookupRecords;

// Runs a table of lookup reads, each with its own file made unreachable, and requires every one to
// throw core::RecordReadError naming that file. An entry holds a name for messages, the file, and
// a closure that makes the call and drops its result, so an ordinary return counts as a failure
// whatever it answered. The folder is added and the term files are opened beforehand, while
// records can still be reached.
TEST_F(FailedLookupReads, AreToldAsFailuresNeverAsNoRecord) {
  AddFolder({"F1", "0001", 1, "OLD1", {"Title of F1", "two", "", "four"}});
  OpenFiles({kKwth, kKrel});  // a term's details read its notes before its relations
  // Shared by the entries that fill a page, whose closures hold it by reference, so it has to
  // outlive the table.
  PageTable page;
  core::BoxContentTexts contents;
  const struct {
    const char* place;
    // Both the file made unreachable and the one the message must name. It need not be the
    // lookup's main file: ReadParentFolder belongs to documents but reads kFile.
    RecordFile file;
    std::function<void()> read;
  } places[] = {
      {"FindVisibleFolder", kFile, [] { FindVisibleFolder("F1", "1"); }},
      {"FindLatestVisiblePart", kFile, [] {
         std::string part;
         FindLatestVisiblePart("F1", part);
       }},
      {"FillFileNumbersForward", kFile, [&] { FillFileNumbersForward(page, "", "", 5, 5, true); }},
      {"FillFileNumbersBackward", kFile, [&] { FillFileNumbersBackward(page, "ZZ", "", 5, 5); }},
      {"FillOldSeriesForward", kFile, [&] { FillOldSeriesForward(page, "", 0, 5, 5); }},
      {"FillOldSeriesBackward", kFile, [&] {
         std::string end;
         FillOldSeriesBackward(page, "ZZ", 0, 5, 5, end);
       }},
      {"ReadVisibleFolderAt", kFile, [] { ReadVisibleFolderAt(1); }},
      {"FindVisibleDocument", kDocs, [] { FindVisibleDocument("D1"); }},
      {"ReadParentFolder", kFile, [] { ReadParentFolder(); }},
      {"FillDocumentsForward", kDocs, [&] { FillDocumentsForward(page, "", 5, 5, true); }},
      {"FillDocumentsBackward", kDocs, [&] { FillDocumentsBackward(page, "ZZ", 5, 5); }},
      {"FindVisibleBox", kBox, [] { FindVisibleBox("B1"); }},
      {"FillBoxesForward", kBox, [&] { FillBoxesForward(page, "", 5, 5, true, contents); }},
      {"FillBoxesBackward", kBox, [&] { FillBoxesBackward(page, "ZZ", 5, 5, contents); }},
      {"FindSpace", kSpce, [] { FindSpace("S1"); }},
      {"FillSpacesForward", kSpce, [&] { FillSpacesForward(page, "", 5, 5, true); }},
      {"FillSpacesBackward", kSpce, [&] { FillSpacesBackward(page, "ZZ", 5, 5); }},
      {"FillFreeSpacePage", kSpce, [&] { FillFreeSpacePage(page, "STD", "NORTH", "", true, 5); }},
      {"ReadCategoryTerm", kKwth, [] { ReadCategoryTerm("K", "ACCOUNTS"); }},
      {"FillCategoryPage", kKwth, [] { FillCategoryPage(' ', true, true, {" ", 0}, 5); }},
      {"CheckForbiddenTerm", kKwth, [] { CheckForbiddenTerm("ACCOUNTS"); }},
      {"ReadTermDetails", kKrel, [] {
         // ReadTermDetails goes by the term in the KWTH buffer, so the buffer is filled by hand
         // and no term has to be read first.
         core::ClearRecordBuffer(kKwth);
         core::SetField(core::KWTH_kind, std::string("K"));  // a keyword: its relations are read
         ReadTermDetails();
       }},
      {"TitleLists::FirstPage", kFile, [] {
         TitleLists lists;
         // The search and its kind must both be set before FirstPage can run; the blank words
         // leave the titles unrestricted by anything typed.
         lists.kind = PrepareTitleSearch({"", "", "", ""}, 1, lists.search);
         bool full = false;
         lists.FirstPage(5, full);
       }},
  };
  for (const auto& p : places) {
    // Each entry starts with an empty page, so no rows of the one before remain. The column count
    // is that of the file number list for all of them, as no row is expected to be filled.
    page.Reset(kFileNumberLastColumn);
    // Lives for one pass of the loop, so one file at a time is out of reach. ReadTermDetails
    // depends on it: kKwth, unreachable in the three entries before, must answer again for the
    // notes so that kKrel is the file that fails.
    const core::testkit::UnreachableReads unreachable(p.file);
    try {
      p.read();
      // Reached when the call returns at all, be it with false, an empty page or a record.
      ADD_FAILURE() << p.place << ": answered as though the records had been read";
    } catch (const core::RecordReadError& error) {
      // Comparing the whole text also catches a failure that is told for the wrong file.
      EXPECT_EQ(error.what(), "Error #94 while reading " + std::string(layouts::RecordFileRowOf(p.file).code) +
                                  " rec.")
          << p.place;
    }
  }
}

}  // namespace
}  // namespace brev::lookups::testing
