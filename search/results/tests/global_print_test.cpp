// Printing the global search's lines on the sample: sections searched
// again in their databases, sorted through the record sort, printed to a
// text file with the closing counts.
#include <algorithm>
#include <fstream>
#include <sstream>

#include <QPixmap>

#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/global_listing.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "forms/forms_collection.h"
#include "global_search_fixture.h"
#include "reports/report_printer.h"
#include "results/sorted_view.h"
#include "sample_records.h"
#include "unreachable_reads.h"

namespace brev::results {
namespace {

using app::testing::AddFolder;
using app::testing::FillDatabase;

// Binary mode keeps the carriage returns, which the page checks look for as part of the printed
// lines.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text after the last form feed counts as a page even when empty, so a text of two pages that
// each end in a feed gives three entries, the last one "".
std::vector<std::string> Pages(const std::string& text) {
  std::vector<std::string> pages;
  std::string::size_type start = 0;
  for (std::string::size_type feed; (feed = text.find('\f', start)) != std::string::npos; start = feed + 1)
    pages.push_back(text.substr(start, feed - start));
  pages.push_back(text.substr(start));
  return pages;
}

// The values of "caption : value" lines in printed order.
std::vector<std::string> Values(const std::string& text, const std::string& caption) {
  std::vector<std::string> values;
  const std::string mark = caption + " : ";
  // A value runs up to the first blank or carriage return, so one that contains blanks is cut to
  // its first word. When neither follows, the count becomes huge and substr takes the rest of the
  // text.
  for (std::string::size_type at = 0; (at = text.find(mark, at)) != std::string::npos; at += mark.size())
    values.push_back(text.substr(at + mark.size(), text.find_first_of(" \r", at + mark.size()) - at - mark.size()));
  return values;
}

class GlobalPrintTest : public testing::GlobalSearchFixture {
 protected:
  using GlobalSearchFixture::GlobalSearchFixture;
  // The sort calls are global and outlive a test, while the lambdas a test installs hold
  // references to its locals. An empty set puts the in-memory sort back before the next test.
  ~GlobalPrintTest() override { SetSortCalls({}); }

  // Print All to a text file; the closing message.
  std::string PrintAllToFile(const std::string& name) {
    // Old prompts go first, so that the last one found afterwards belongs to this print. The
    // answers for the printer and file dialogs are queued before the click because the print asks
    // for them while the click is still running.
    h_.Ui().ClearRecords();
    h_.Ui().QueuePrinter(true, true);
    h_.Ui().QueueFile((dir_.path() / name).string());
    h_.Click(*Results(), "PrintAll");
    return h_.Ui().Prompts().empty() ? std::string() : h_.Ui().Prompts().back();
  }
  // Works as PrintAllToFile does, but for the first result line that begins with line_start. A
  // missing line throws, so that a wrong line is not printed by mistake.
  std::string PrintLineToFile(const std::string& line_start, const std::string& name) {
    const std::vector<std::string> lines = ResultLines();
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&](const std::string& text) { return text.starts_with(line_start); });
    if (line == lines.end()) throw std::runtime_error("no line " + line_start);
    Results()->List1->SetListIndex(static_cast<int>(line - lines.begin()));
    h_.Ui().ClearRecords();
    h_.Ui().QueuePrinter(true, true);
    h_.Ui().QueueFile((dir_.path() / name).string());
    h_.Click(*Results(), "PrintBtn");
    return h_.Ui().Prompts().empty() ? std::string() : h_.Ui().Prompts().back();
  }
  // The database's name as its lines show it, and trimmed as reports print it.
  static std::string LineName(const char* database) {
    // Kept untrimmed because the result lines carry the name with whatever trailing blanks it has;
    // a trimmed name followed by a tab might not match them.
    return core::DatabaseList[static_cast<size_t>(Line(database))].Name;
  }
  static std::string Name(const char* database) { return core::TrimRight(LineName(database)); }
};

TEST_F(GlobalPrintTest, PrintAllPrintsEachLineSortedOnPagesOfItsOwn) {
  GlobalSearchForm& form = Open();
  // Folders and documents get a sort field while boxes keep the default, so one run covers both
  // the sorted and the unsorted path.
  form.FileSortCombo->SetListIndex(2);  // title
  form.FileDescending->SetValue(true);
  form.DocSortCombo->SetListIndex(1);  // registration number
  Run(form, "zebra", {"GENERAL", "ARCHIVE"}, {1, 2, 3, 4});
  ASSERT_NE(Results(), nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_TRUE(Results()->PrintBtn->Enabled());
  // Both windows in the main window, kept beside the test for a look.
  main_->Show();
  h_.Process();
  const QPixmap picture = main_->grab();
  ASSERT_FALSE(picture.isNull());
  picture.save(QString::fromStdString((previous_dir_ / "global_search_windows.png").string()));

  // The sorts go through the record sort's calls; the program is busy meanwhile.
  std::vector<std::string> begun;
  const SortCalls memory = CurrentSortCalls();
  SortCalls recording = memory;
  // Each begin is noted with its record length, direction and the busy flag, then passed on to the
  // sort that was in place, so the printed order is still real. The calls are installed after the
  // search, so the notes come from the print.
  recording.begin = [&](int16_t length, int16_t ascending) {
    begun.push_back(std::to_string(length) + "/" + std::to_string(ascending) + " busy " +
                    std::to_string(core::StartupComplete));
    return memory.begin(length, ascending);
  };
  SetSortCalls(recording);
  // The four folders are one from ARCHIVE and three from GENERAL.
  EXPECT_EQ(PrintAllToFile("all.txt"),
            " 4 file folders were printed.  3 documents were printed.  2 boxes were printed. ");
  // 208 is the title key of 200 plus eight digits, once for each of the two folder sections, and 0
  // is descending. 18 is the registration number key of 10 plus eight, ascending. The boxes begin
  // no sort.
  EXPECT_EQ(begun, (std::vector<std::string>{"208/0 busy 0", "208/0 busy 0", "18/-1 busy 0"}));

  const std::vector<std::string> pages = Pages(ReadFile(dir_.path() / "all.txt"));
  ASSERT_EQ(pages.size(), 5u) << "four sections, each ended by a new page";
  EXPECT_EQ(pages[4], "");
  // The lines with matches in list order (databases by name, boxes last).
  const std::string headers[] = {"SELECTED FILE LIST", "SELECTED FILE LIST", "SELECTED DOCUMENT LIST",
                                 "SELECTED BOX LIST"};
  const std::string databases[] = {Name("ARCHIVE"), Name("GENERAL"), Name("GENERAL"), "STANDARD"};
  for (size_t page = 0; page < 4; ++page) {
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // test of how the page begins.
    EXPECT_EQ(pages[page].rfind(headers[page], 0), 0u) << page;
    EXPECT_NE(pages[page].find("PAGE: " + std::to_string(page + 1) + "\r\n"), std::string::npos)
        << "page numbers run on across the sections";
    EXPECT_NE(pages[page].find("     Database: " + databases[page] + "\r\n"), std::string::npos) << page;
  }
  EXPECT_EQ(Values(pages[0], core::TrimRight(core::FileCaptions[0])), std::vector<std::string>{"ZZ-9"});
  EXPECT_EQ(Values(pages[1], core::TrimRight(core::FileCaptions[0])),
            (std::vector<std::string>{"ZZ-3", "ZZ-2", "ZZ-1"}))
      << "titles descending";
  EXPECT_EQ(Values(pages[2], core::TrimRight(core::DocumentCaptions[1])),
            (std::vector<std::string>{"ZR1", "ZR2", "ZR3"}));
  EXPECT_EQ(Values(pages[3], core::TrimRight(core::BoxCaptions[0])), (std::vector<std::string>{"ZB-1", "ZB-2"}))
      << "no sort: hit order";

  // Everything is given back.
  EXPECT_EQ(core::StartupComplete, -1);
  EXPECT_TRUE(Results()->Enabled());
  EXPECT_TRUE(form.Enabled());
  EXPECT_EQ(forms::Forms().FindByName("CanclDlg"), nullptr);
}

}  // namespace
}  // namespace brev::results

namespace brev::results {
namespace {

// GENERAL gains three folders the index names but no print may show: one
// under a code no one holds, one rewritten after indexing, one deleted.
void AddUnprintableFolders() {
  int16_t connection = -1;
  // This runs before the program starts, so it opens a connection of its own and closes it again,
  // together with the record layer, at the end.
  core::db_io_connect(1, connection);
  FillDatabase(connection, "data\\general", "GEN", [] {
    app::testing::AddRecord(kFile, {{core::FILE_no, std::string("ZZ-5")},
                                    {core::FILE_part_no, std::string("0001")},
                                    {core::FILE_internal_no, int32_t{900005}},
                                    {core::FILE_title1, std::string("zebra secret")},
                                    {core::FILE_sec, int32_t{9}}});
    AddFolder("ZZ-6", 900006, "zebra rewritten");
    AddFolder("ZZ-7", 900007, "zebra gone");
  });
  // The folders are in the index by now. Changing them through the record layer alone leaves the
  // index naming ZZ-6 and ZZ-7 as zebra hits.
  core::db_io_setDirectory(connection, "data\\general", "GEN");
  core::db_io_set_connection(connection);
  core::db_io_open(kFile, "");
  // The key is the internal number given above, padded to eight digits: 900006 becomes 00900006.
  core::SetField(core::FieldAt(kFile, 84, 8), std::string("00900006"));
  core::db_io_read(kFile, 2, 1);
  // The title is set after the read, which fills the record buffer, so the rewrite changes the
  // title and keeps the folder's other fields. The new title no longer holds the searched word.
  core::SetField(core::FILE_title1, std::string("quokka rewritten"));
  core::db_io_rewrite(kFile);
  core::SetField(core::FieldAt(kFile, 84, 8), std::string("00900007"));
  core::db_io_read(kFile, 2, 1);
  core::db_io_delete(kFile);
  EXPECT_EQ(core::db_io_erc, 0);
  core::db_io_close(kFile);
  core::db_io_disconnect(1, connection);
  core::db_io_appTerminate();
}

class GlobalPrintOfOneLine : public GlobalPrintTest {
 protected:
  // The extra folders go in through the base fixture, before the program starts. The search then
  // runs in the constructor, so each test begins with the result window and first asserts that it
  // is there. Targets 1 and 2 leave the boxes out.
  GlobalPrintOfOneLine() : GlobalPrintTest(AddUnprintableFolders) {
    GlobalSearchForm& form = Open();
    form.FileSortCombo->SetListIndex(2);  // title, descending
    form.FileDescending->SetValue(true);
    Run(form, "zebra", {"GENERAL", "ARCHIVE"}, {1, 2});
  }
  std::vector<std::string> PrintedFolders(const std::string& name) {
    return Values(ReadFile(dir_.path() / name), core::TrimRight(core::FileCaptions[0]));
  }
};

TEST_F(GlobalPrintOfOneLine, HiddenRewrittenAndMissingHitsAreNeitherPrintedNorCounted) {
  ASSERT_NE(Results(), nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  const std::vector<std::string> lines = ResultLines();
  // The estimate counts what the index names: the three folders that can be printed plus the three
  // that cannot.
  ASSERT_NE(std::find(lines.begin(), lines.end(), LineName("GENERAL") + "\tFile Folders\t6\t"), lines.end())
      << ::testing::PrintToString(lines);
  // The closing message counts what reached the paper, so it says 3 although the line says 6.
  EXPECT_EQ(PrintLineToFile(LineName("GENERAL") + "\tFile", "one.txt"), " 3 file folders were printed");
  EXPECT_EQ(PrintedFolders("one.txt"), (std::vector<std::string>{"ZZ-3", "ZZ-2", "ZZ-1"}));
  EXPECT_TRUE(core::SameText(core::ListDbName, "GENERAL"));
  EXPECT_EQ(core::StartupComplete, -1);
  EXPECT_TRUE(Results()->Enabled());
}

TEST_F(GlobalPrintOfOneLine, SortFailuresPrintInHitOrder) {
  ASSERT_NE(Results(), nullptr);
  const SortCalls memory = CurrentSortCalls();
  int ends = 0;
  SortCalls failing = memory;
  // Any result other than zero means the sort did not begin. The print must then go on without it,
  // in the order of the hits.
  failing.begin = [](int16_t, int16_t) -> int16_t { return 3; };
  SetSortCalls(failing);
  EXPECT_EQ(PrintLineToFile(LineName("GENERAL") + "\tFile", "unsorted.txt"), " 3 file folders were printed");
  EXPECT_EQ(h_.Ui().Prompts().front(), "Can't sort records.");
  // Ascending numbers show the hit order; the descending title sort would have given ZZ-3 first.
  EXPECT_EQ(PrintedFolders("unsorted.txt"), (std::vector<std::string>{"ZZ-1", "ZZ-2", "ZZ-3"}));

  // Starting again from the working calls removes the failing begin, so that this time the sort
  // begins and the first release is refused.
  failing = memory;
  failing.release = [](const std::string&) -> int16_t { return 1; };
  // The count shows who ends the sort. The refusal ends it at once, so the fallback print must not
  // end it a second time.
  failing.end = [&] {
    ++ends;
    return memory.end();
  };
  SetSortCalls(failing);
  EXPECT_EQ(PrintLineToFile(LineName("GENERAL") + "\tFile", "refused.txt"), " 3 file folders were printed");
  EXPECT_EQ(h_.Ui().Prompts().front(), "Can't sort records.");
  EXPECT_EQ(ends, 1) << "the refused sort is ended once";
  EXPECT_EQ(PrintedFolders("refused.txt"), (std::vector<std::string>{"ZZ-1", "ZZ-2", "ZZ-3"}));
}

TEST_F(GlobalPrintOfOneLine, NothingToPrintAndACancelledPrinterDialog) {
  ASSERT_NE(Results(), nullptr);
  const std::vector<std::string> lines = ResultLines();
  // A line with an estimate of zero is still listed and can be selected.
  const auto empty = std::find(lines.begin(), lines.end(), LineName("ARCHIVE") + "\tDocuments\t0\t");
  ASSERT_NE(empty, lines.end()) << ::testing::PrintToString(lines);
  Results()->List1->SetListIndex(static_cast<int>(empty - lines.begin()));
  h_.Ui().ClearRecords();
  h_.Click(*Results(), "PrintBtn");
  // No printer answer was queued: the empty line is turned down with a single message.
  EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{"No records to print"});

  Results()->List1->SetListIndex(0);
  h_.Ui().ClearRecords();
  // Here the user declines the printer dialog. A cancelled print says nothing, not even a count,
  // and gives the windows back.
  h_.Ui().QueuePrinter(false, false);
  h_.Click(*Results(), "PrintBtn");
  EXPECT_TRUE(h_.Ui().Prompts().empty()) << ::testing::PrintToString(h_.Ui().Prompts());
  // The second print gets an answer of its own, queued just before its click.
  h_.Ui().QueuePrinter(false, false);
  h_.Click(*Results(), "PrintAll");
  EXPECT_TRUE(h_.Ui().Prompts().empty());
  EXPECT_TRUE(Results()->Enabled());
  EXPECT_TRUE(forms::Forms().FindByName("GlobalSearch")->Enabled());
  EXPECT_EQ(core::StartupComplete, -1);
}

// The folders cannot be read while they print (the server stopped under the
// print): the job ends with what it printed and says so as every window
// tells a read that failed, once, never as a run-time error of the print;
// the windows and menus are given back.
TEST_F(GlobalPrintOfOneLine, ARecordThatCannotBeReadEndsThePrintAndIsToldOnce) {
  ASSERT_NE(Results(), nullptr);
  for (const char* button : {"PrintBtn", "PrintAll"}) {
    SCOPED_TRACE(button);
    {
      // Reads of the folder file fail while this object lives. The inner block ends before the
      // checks, so reading works again for them and for the next button.
      const core::testkit::UnreachableReads unreachable(kFile);
      if (std::string(button) == "PrintBtn")
        PrintLineToFile(LineName("GENERAL") + "\tFile", "unread.txt");
      else
        PrintAllToFile("unread.txt");
    }
    const std::vector<std::string> prompts = h_.Ui().Prompts();
    // Exactly one prompt also means that no closing count follows the error.
    ASSERT_EQ(prompts.size(), 1u) << ::testing::PrintToString(prompts);
    EXPECT_TRUE(prompts[0].starts_with("Error #94 while reading FILE rec.")) << prompts[0];
    EXPECT_EQ(core::StartupComplete, -1);
    EXPECT_TRUE(Results()->Enabled());
    EXPECT_TRUE(forms::Forms().FindByName("GlobalSearch")->Enabled());
    EXPECT_EQ(forms::Forms().FindByName("CanclDlg"), nullptr);
  }
}

TEST_F(GlobalPrintTest, ReCheckErrorEndsOnlyItsSectionWithWhatItPrinted) {
  GlobalSearchForm& form = Open();
  Run(form, "zebra", {"GENERAL", "ARCHIVE"}, {1, 2, 3, 4});
  ASSERT_NE(Results(), nullptr);
  int documents = 0;
  // Checks whose text starts with byte 2 are counted, and the second of them fails with -2; the
  // others go to the linked library. The first document therefore still passes its check.
  core::SetIndexQueryCalls(testing::LinkedIndexQueries([&](char* text) -> int16_t {
    if (text[0] == '\x02' && ++documents == 2) return -2;
    return ::index_check(text);
  }));
  // One document got through before the error, while the folders and boxes keep their full counts
  // of 4 and 2.
  EXPECT_EQ(PrintAllToFile("error.txt"),
            " 4 file folders were printed. 1 document was printed 2 boxes were printed. ");
  const std::vector<std::string> prompts = h_.Ui().Prompts();
  EXPECT_NE(std::find(prompts.begin(), prompts.end(), "index_check() error. Erc=-2"), prompts.end());
}

TEST_F(GlobalPrintTest, CancelStopsPrintAllAfterItsSection) {
  GlobalSearchForm& form = Open();
  Run(form, "zebra", {"GENERAL", "ARCHIVE"}, {1, 2, 3, 4});
  ASSERT_NE(Results(), nullptr);
  int checks = 0;
  core::SetIndexQueryCalls(testing::LinkedIndexQueries([&](char* text) -> int16_t {
    // Cancel is clicked from inside the first check, when the print is under way and its dialog
    // exists. The check itself still gives its true answer, so that record is printed.
    if (++checks == 1) h_.Click(*forms::Forms().FindByName("CanclDlg"), "Cancel");
    return ::index_check(text);
  }));
  // ARCHIVE comes first in the list and has one matching folder, so its section is complete when
  // the cancel takes effect.
  EXPECT_EQ(PrintAllToFile("cancelled.txt"),
            "1 file folder was printed 0 documents were printed.  0 boxes were printed. ");
  EXPECT_EQ(checks, 1) << "no further line is searched or printed";
  const std::string text = ReadFile(dir_.path() / "cancelled.txt");
  // One printed page and the empty rest after its form feed.
  EXPECT_EQ(Pages(text).size(), 2u);
  EXPECT_EQ(text.find(Name("GENERAL")), std::string::npos);
  EXPECT_EQ(reports::CancelDialogShown, 0);
  EXPECT_TRUE(Results()->Enabled());
}

}  // namespace
}  // namespace brev::results
