/*
 * These tests drive the index commands over small document trees and check which files the scan
 * takes, in what order and under what name. A typical test writes TARQ.CFG and some documents
 * through the shared fixture, runs CREATE or UPDATE, checks the message area, then opens the index
 * and compares the catalogue or a word's postings. The index has to be closed again before a
 * further command runs on it. Some tests skip the commands and call the time stamp comparison, the
 * record sort or the presort directly. State reached through Scan() and the drive map is set by
 * the tests themselves, so the order of those steps matters.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include "engine/frame/dos_time.h"
#include "engine/query/indexing/record_sort.h"
#include "engine/query/indexing/scanner.h"
#include "engine/readers/frame/document_names.h"
#include "indexing_test_support.h"
#include "testsupport/files.h"

namespace brev::engine {
namespace {

using testing::IndexingFixture;

// Packs a date and time into the 32-bit DOS form in which file stamps are compared. DOS time
// counts seconds in steps of two, so 10:00:00 and 10:00:02 are neighbouring values.
std::int32_t Dos(int year, int month, int day, int hour, int minute, int second) {
  DateTimeRecord t;
  t.year = static_cast<std::uint16_t>(year);
  t.month = static_cast<std::uint16_t>(month);
  t.day = static_cast<std::uint16_t>(day);
  t.hour = static_cast<std::uint16_t>(hour);
  t.minute = static_cast<std::uint16_t>(minute);
  t.second = static_cast<std::uint16_t>(second);
  std::int32_t dos = 0;
  Pack_Time(t, dos);
  return dos;
}

// A difference of exactly one hour, either way, counts as a clock shift and not as an edit; twelve
// hours or ninety minutes do count. The rounding allowance runs one way only: a stored 1001
// against a current 1000 is unchanged, while a current stamp one step above the stored 10:00:00 is
// a change.
TEST(TimeStampTest, SummerTimeAndTwoSecondRoundingAreNoChange) {
  const std::int32_t stored = Dos(2024, 3, 31, 10, 0, 0);
  const struct {
    std::int32_t current;
    bool changed;
  } cases[] = {
      {stored, false},
      {Dos(2024, 3, 31, 11, 0, 0), false},  // one hour
      {Dos(2024, 3, 31, 9, 0, 0), false},
      {Dos(2024, 3, 31, 22, 0, 0), true},   // twelve hours
      {Dos(2024, 3, 31, 11, 30, 2), true},  // 90 minutes and 2 seconds
      {Dos(2024, 3, 31, 10, 0, 2), true},
  };
  for (const auto& c : cases) EXPECT_EQ(Time_Stamp_Changed("X", stored, c.current, 2), c.changed) << c.current;
  // A stored odd value one above the current one: a rounded two-second value.
  EXPECT_FALSE(Time_Stamp_Changed("X", 1001, 1000, 2));
  // The same one-hour shift that is forgiven for format 2 is a change for format 23, so the
  // tolerance depends on the format passed last.
  EXPECT_TRUE(Time_Stamp_Changed("X", stored, Dos(2024, 3, 31, 11, 0, 0), 23));  // dBASE: exact
}

class LatencyTest : public IndexingFixture {};

// The last argument of Write is the file's age, negative for a stamp in the future. With LATENCY
// 30 the age of 120 passes, while 5 is too fresh and -120 has not yet come, so only OLD.TXT is
// catalogued.
TEST_F(LatencyTest, NewAndFutureFilesWaitForTheLatency) {
  Write("IDX/TARQ.CFG", "VERSION 6\r\nLATENCY 30\r\nUNDER D:\\\r\nASCII DOCS\\*.TXT\r\n");
  Write("DOCS/OLD.TXT", "settled text\n", 120);
  Write("DOCS/NEW.TXT", "fresh text\n", 5);
  Write("DOCS/FUTURE.TXT", "future text\n", -120);
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  OpenForReading();
  std::vector<std::string> names;
  for (const auto& [n, name] : Catalogue()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"D:\\DOCS\\OLD.TXT"}));
}

class PresortTest : public IndexingFixture {
 protected:
  std::vector<std::string> Order(const std::string& command) {
    Command(command);
    std::vector<std::string> names;
    OpenForReading();
    for (const auto& [n, name] : Catalogue()) names.push_back(name.substr(8));
    Close_Database_Files();
    return names;
  }
};

// The ages 10, 30 and 20 make Z.TXT the oldest and A.TXT the newest. PRESORT NAME puts the highest
// name first and REVERSE turns that round; PRESORT without a key goes by time.
TEST_F(PresortTest, NamesPathsAndTimes) {
  Write("DOCS/A.TXT", "a\n", 10);
  Write("DOCS/Z.TXT", "z\n", 30);
  Write("DOCS/M.TXT", "m\n", 20);
  Command("CREATE NOUPDATE");
  EXPECT_EQ(Order("UPDATE PRESORT NAME"), (std::vector<std::string>{"Z.TXT", "M.TXT", "A.TXT"}));
  // With the three index files gone, CREATE NOUPDATE starts again from an empty catalogue, so the
  // next UPDATE numbers all three documents afresh in its own sort order.
  for (const char* f : {"IDX/TARQ.IXA", "IDX/TARQ.IXB", "IDX/TARQ.IXC"}) std::filesystem::remove(root_ / f);
  Command("CREATE NOUPDATE");
  EXPECT_EQ(Order("UPDATE PRESORT NAME REVERSE"), (std::vector<std::string>{"A.TXT", "M.TXT", "Z.TXT"}));
  for (const char* f : {"IDX/TARQ.IXA", "IDX/TARQ.IXB", "IDX/TARQ.IXC"}) std::filesystem::remove(root_ / f);
  Command("CREATE NOUPDATE");
  EXPECT_EQ(Order("UPDATE PRESORT"), (std::vector<std::string>{"Z.TXT", "M.TXT", "A.TXT"}));  // oldest first
}

// The record sort holds 65,534 entries: a list of 65,535 passes the count
// test and the sort refuses its last entry; a longer list is refused by the
// count. Either way the list keeps its scan order.
TEST_F(PresortTest, AListTheSortCannotHoldKeepsItsScanOrder) {
  const std::filesystem::path file = root_ / "IDX/TARQ.$$$";
  constexpr std::int32_t kNewest = 100000;
  {
    // Newest first: sorted by time stamp the list turns round.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Stamps fall from 100000 to 34465, one apart, so the first and the last entry alone tell
    // whether the list was turned round. The name is a length byte of 1 followed by X.
    for (std::int32_t i = 0; i < 65536; ++i) {
      Scan_List_Entry entry{};
      entry.name[0] = 1;
      entry.name[1] = 'X';
      entry.time_stamp = kNewest - i;
      entry.format = format::kAscii;
      out.write(reinterpret_cast<const char*>(&entry), sizeof entry);
    }
  }
  // The cases go from the longest list to the shortest because each one only cuts the tail off the
  // same file; growing it would append zeroed entries. The one case that sorts comes last, so the
  // refused ones still start from scan order.
  const struct {
    std::uintmax_t entries;
    const char* error;
    bool sorted;
  } cases[] = {{65536, "Cannot sort more than 65,536 files per run", false},
               {65535, "Sort Error", false},
               {65534, "", true}};
  ScanState& scan = Scan();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    std::filesystem::resize_file(file, c.entries * sizeof(Scan_List_Entry));
    // The list is built by hand in place of a scan: a fresh RecordFile with its record size set,
    // opened for update on the prepared file.
    scan.list = std::make_shared<RecordFile>();
    scan.list->record_size = sizeof(Scan_List_Entry);
    ASSERT_EQ(scan.list->file.Open(file.string(), FileAccessMode::kUpdate, OpenDisposition::kOpenExisting), 0);
    scan.presort_key = "TIME";
    Begin_Export_Call();
    Presort_Scan_List();
    const std::string error = Message_Area_Text();
    if (*c.error == '\0') {
      EXPECT_EQ(error, "");
    } else {
      // A refused sort must say why, but the run keeps its list: the count and both ends are
      // checked below for refused and sorted cases alike.
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    Begin_Export_Call();
    ASSERT_EQ(Scan_List_Count(), static_cast<std::int64_t>(c.entries));
    Scan_List_Entry first{}, last{};
    ASSERT_TRUE(Read_Scan_Entry(0, first));
    ASSERT_TRUE(Read_Scan_Entry(Scan_List_Count() - 1, last));
    // Stamp of the last entry as written. For 65,534 entries it is 100000 - 65534 + 1 = 34467,
    // which a successful sort moves to the front.
    const std::int32_t oldest = kNewest - static_cast<std::int32_t>(c.entries) + 1;
    EXPECT_EQ(first.time_stamp, c.sorted ? oldest : kNewest);
    EXPECT_EQ(last.time_stamp, c.sorted ? kNewest : oldest);
    // Lets go of the open list before the next case resizes the file beneath it.
    scan.list.reset();
  }
  // The key lives in the state that Scan() returns, so it is emptied here to keep it from steering
  // a later presort.
  scan.presort_key.clear();
}

// Sort_Records takes the entry limit, the record size, a callback that releases records, one that
// fetches them back, and the comparison. Limit and size of 0 stand for no fixed limit and for
// records that carry their own length byte.
TEST(RecordSortTest, LimitsModesAndEmptyInput) {
  // Starts as true so that false at the end proves the output callback ran and was told there is
  // nothing to return.
  bool returned = true;
  EXPECT_EQ(Sort_Records(10, 4, [] {}, [&] {
              std::int32_t v = 0;
              returned = Return_Record(&v);
            }, [](const std::uint8_t*, const std::uint8_t*) { return false; }),
            sort_status::kOk);
  EXPECT_FALSE(returned);

  // Keeps the result of the last release only, the one with i = 10. That is one more than the
  // limit of 10, so it is refused and the whole sort reports kTooMany.
  bool eleventh = true;
  EXPECT_EQ(Sort_Records(10, 4, [&] {
              for (std::int32_t i = 0; i < 11; ++i) eleventh = Release_Record(&i);
            }, [] {}, [](const std::uint8_t*, const std::uint8_t*) { return false; }),
            sort_status::kTooMany);
  EXPECT_FALSE(eleventh);

  std::vector<std::string> out;
  // Compares length-prefixed records by their text alone; the length byte gives the extent and
  // takes no part in the order. Otherwise "k" with length 1 would come before "apple" with length
  // 5.
  const auto less = [](const std::uint8_t* a, const std::uint8_t* b) {
    return std::string(reinterpret_cast<const char*>(a + 1), a[0]) <
           std::string(reinterpret_cast<const char*>(b + 1), b[0]);
  };
  Sort_Records(0, 0, [] {
    // The length of pear is 5 because its zero byte belongs to the text and must survive the sort.
    // The literals for fig and apple are split after the length since f and a are hex digits and
    // would be read into the escape.
    for (const char* text : {"\x05pear\0", "\x03" "fig", "\x05" "apple", "\x01" "k"}) Release_Record(text);
  }, [&] {
    // One length byte and at most 255 characters of text, the largest record this form can
    // describe.
    std::uint8_t buffer[256];
    while (Return_Record(buffer)) out.emplace_back(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
  }, less);
  EXPECT_EQ(out, (std::vector<std::string>{"apple", "fig", "k", std::string("pear\0", 5)}));
}

// Of what follows the dot only letters and digits are kept, nine at most: separators, blanks and
// punctuation fall out, so B;rm -rf becomes Brmrf and twelve letters are cut to ABCDEFGHI.
TEST(WorkFileExtensionTest, OnlyLettersAndDigits) {
  EXPECT_EQ(Work_File_Extension("REPORT.DOC"), "DOC");
  EXPECT_EQ(Work_File_Extension("EVIL./../../X"), "X");
  EXPECT_EQ(Work_File_Extension("A.B;rm -rf"), "Brmrf");
  EXPECT_EQ(Work_File_Extension("LONG.ABCDEFGHIJKL"), "ABCDEFGHI");
}

}  // namespace
}  // namespace brev::engine

namespace brev::engine {
namespace {

// The scan list is the run's own and has no name: a file at TARQ.$$$ (a
// member of a shared index folder may put one there, or change it while the
// scan runs) is neither written nor read, nor removed.
class ScanListTest : public IndexingFixture {
 protected:
  // The hook is cleared here as well as in the test body, because a failed ASSERT leaves the body
  // early and the hook would stay set in the scan state.
  void TearDown() override {
    Scan().list_hook = nullptr;
    IndexingFixture::TearDown();
  }
  // Called by the scan while its list is in use. It fills the file with exactly two entries' worth
  // of bytes, so a scan that read by name would find a list of plausible size with nonsense in it.
  // After the returned 1 the run carries on to its end.
  static std::int16_t OverwriteTheName(std::int32_t, std::int32_t, const std::uint8_t*) {
    std::ofstream("TARQ.$$$", std::ios::binary | std::ios::trunc) << std::string(2 * sizeof(Scan_List_Entry), 'x');
    return 1;
  }
};

TEST_F(ScanListTest, AFileAtTheListsNameIsNeitherWrittenNorRead) {
  Write("DOCS/A.TXT", "anchor words\n");
  Write("DOCS/B.TXT", "bridge words\n");
  Command("CREATE NOUPDATE");
  ASSERT_EQ(Message_Area_Text(), "");
  // The bare name works because the commands run with the index folder as current folder.
  std::ofstream("TARQ.$$$", std::ios::binary) << "planted";
  Command("UPDATE");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(testsupport::ReadFileBytes("TARQ.$$$"), "planted");
  // The second round changes the file during the scan, where the first only had it lying there
  // beforehand. C.TXT gives this UPDATE something to index.
  Scan().list_hook = OverwriteTheName;
  Write("DOCS/C.TXT", "causeway words\n");
  Command("UPDATE");
  EXPECT_EQ(Message_Area_Text(), "");
  Scan().list_hook = nullptr;
  OpenForReading();
  // A, B and C are all there, so both runs worked from their own lists.
  EXPECT_EQ(Catalogue().size(), 3u);
}

class StaticsTest : public IndexingFixture {};

// The first CREATE indexes both files; then KEEP is declared static and both files are deleted.
// Only A.TXT is noticed as gone, giving 1 file of 2 words, since a static folder is not walked and
// its documents stand as they are.
TEST_F(StaticsTest, DocumentsOfStaticFoldersStayWithoutAWalk) {
  std::filesystem::create_directories(root_ / "DOCS/KEEP");
  Write("IDX/TARQ.CFG", "VERSION 6\r\nUNDER D:\\\r\nASCII DOCS\\**\\*.TXT\r\n");
  Write("DOCS/KEEP/K.TXT", "kept words\n");
  Write("DOCS/A.TXT", "walked words\n");
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  Write("IDX/TARQ.CFG", "VERSION 6\r\nSTATIC D:\\DOCS\\KEEP\\\r\nUNDER D:\\\r\nASCII DOCS\\**\\*.TXT\r\n");
  std::filesystem::remove(root_ / "DOCS/KEEP/K.TXT");
  std::filesystem::remove(root_ / "DOCS/A.TXT");
  const auto lines = Command("UPDATE");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_TRUE(Has(lines, "1 files of 2 words removed.")) << lines.size();
  OpenForReading();
  std::vector<std::string> names;
  // Entries with an empty name are left out, so the comparison covers only documents that still
  // have one.
  for (const auto& [n, name] : Catalogue())
    if (!name.empty()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"D:\\DOCS\\KEEP\\K.TXT"}));
}

// A folder whose name begins with a dot is hidden: walked on the way to a
// rule's folder (a user's data under ~/.local), passed over elsewhere; "."
// and ".." are never walked again.
class HiddenFoldersTest : public IndexingFixture {};

TEST_F(HiddenFoldersTest, DotFoldersAreWalkedOnlyInsideARuleArea) {
  for (const char* folder : {"HOME/.local/share/IMG/B1", "DOCS/SUB", "DOCS/.cache"})
    std::filesystem::create_directories(root_ / folder);
  Write("IDX/TARQ.CFG",
        "VERSION 6\r\nUNDER D:\\\r\nASCII HOME\\.LOCAL\\SHARE\\IMG\\*\\*.*\r\nASCII DOCS\\**\\*.TXT\r\n");
  Write("HOME/.local/share/IMG/B1/SURVEY.TXT", "harbour survey\n");
  Write("DOCS/SUB/PLAIN.TXT", "plain words\n");
  Write("DOCS/.cache/CACHED.TXT", "cached words\n");
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  OpenForReading();
  std::vector<std::string> names;
  for (const auto& [n, name] : Catalogue()) names.push_back(name);
  // Sorted because the order in which folders are walked is not what is tested.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"D:\\DOCS\\SUB\\PLAIN.TXT", "D:\\HOME\\.LOCAL\\SHARE\\IMG\\B1\\SURVEY.TXT"}));
}

}  // namespace
}  // namespace brev::engine

namespace brev::engine {
namespace {

class SharesTest : public IndexingFixture {};

// Two rules name the same share with different patterns. The share is walked once for both, and
// the document is catalogued under its \\SRV name although the same folder also lies below D:.
TEST_F(SharesTest, NetworkRulesWalkEachServerShareOnce) {
  paths::DriveMap map;
  map.drives['D'] = paths::Drive{root_.path().string(), ""};
  map.drives['Z'] = paths::Drive{"/", ""};
  map.shares.push_back({"\\\\SRV\\DOCS", (root_ / "DOCS").string()});
  paths::SetDriveMap(map);
  Write("IDX/TARQ.CFG",
        "VERSION 6\r\nUNDER NETWORK\r\nASCII \\\\SRV\\DOCS\\*.TXT\r\nASCII \\\\SRV\\DOCS\\*.DOC\r\n");
  Write("DOCS/SHARED.TXT", "share words\n");
  const auto lines = Command("CREATE");
  EXPECT_EQ(Message_Area_Text(), "");
  // Counts the output lines that hold the share's path followed by a tab, one for each walk.
  int walks = 0;
  for (const std::string& line : lines)
    if (line.find("\\\\SRV\\DOCS\\\t") != std::string::npos) ++walks;
  EXPECT_EQ(walks, 1);
  OpenForReading();
  std::vector<std::string> names;
  for (const auto& [n, name] : Catalogue()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"\\\\SRV\\DOCS\\SHARED.TXT"}));
}

}  // namespace
}  // namespace brev::engine

namespace brev::engine {
namespace {

class NetFileTest : public IndexingFixture {};

// TARQ.NET gets a line for each local path that has a network name: the path, a tab, the network
// name and CRLF. The ELSEWHERE share points to the same folder but belongs to another server, and
// Z: has no network name, so neither appears.
TEST_F(NetFileTest, SharesOfThisComputerAndNetworkDrivesOfScannedDrives) {
  // The array is zeroed and gethostname is given one byte less, so the name ends in a zero byte
  // even when it fills the space.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  std::string computer = host;
  for (char& c : computer) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  paths::DriveMap map;
  map.drives['D'] = paths::Drive{root_.path().string(), "\\\\FILER\\ROOT"};
  map.drives['Z'] = paths::Drive{"/", ""};
  map.shares.push_back({"\\\\" + computer + "\\DOCS", (root_ / "DOCS").string()});
  map.shares.push_back({"\\\\ELSEWHERE\\X", (root_ / "DOCS").string()});
  paths::SetDriveMap(map);
  Write("DOCS/N.TXT", "net words\n");
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  std::ifstream in(root_ / "IDX/TARQ.NET", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "D:\\DOCS\t\\\\" + computer + "\\DOCS\r\nD:\\\t\\\\FILER\\ROOT\r\n");
}

}  // namespace
}  // namespace brev::engine

namespace brev::engine {
namespace {

class LongNameTest : public IndexingFixture {
 protected:
  // A document name of `length` characters with blanks and dots, ending .TXT.
  static std::string Long_Name(std::size_t length) {
    std::string name = std::to_string(length) + " ";  // names differ where a told line shows them
    while (name.size() < length - 4) name += "Minutes v1.2 of the board ";
    // The loop overshoots and this cuts back: for 127 the stem becomes 123 characters and .TXT
    // makes up the rest. A blank left at the end of the stem is then replaced by an underscore.
    name.resize(length - 4);
    if (name.back() == ' ') name.back() = '_';
    return name + ".TXT";
  }
  static std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }
};

// A name is found whole: a long one is indexed under its own name, and one
// whose path the index cannot hold is said, never dropped unsaid.
TEST_F(LongNameTest, LongNamesAreIndexedWholeOrSaid) {
  Write("IDX/TARQ.CFG", "VERSION 6\r\nUNDER D:\\\r\nASCII DOCS\\**\\*.TXT\r\n");
  const std::string folder = "DOCS/MY DOCS.V2/";  // D:\DOCS\MY DOCS.V2\ is 19 characters
  std::filesystem::create_directories(root_ / folder);
  // The lengths sit on both sides of 128 and of the longest path the index holds: 19 + 235 = 254
  // is held, 19 + 236 = 255 is not. Each file has a word of its own, so a posting tells which
  // document was indexed.
  const struct {
    std::size_t length;
    const char* word;
    bool held;
  } cases[] = {
      {127, "kestrel", true}, {128, "heron", true},    {129, "plover", true}, {200, "curlew", true},
      {235, "dunlin", true},  {236, "godwit", false},  {254, "osprey", false},  // paths of 254, 255, 273
  };
  for (const auto& c : cases) Write(folder + Long_Name(c.length), std::string(c.word) + " minutes\n");
  // The folder alone makes a path of 8 + 250 = 258 characters, already too long, so it is the
  // folder that is reported and not A.TXT inside it.
  const std::string deep(250, 'f');
  std::filesystem::create_directories(root_ / "DOCS" / deep);
  Write("DOCS/" + deep + "/A.TXT", "buried minutes\n");

  const auto first = Command("UPDATE");
  ASSERT_EQ(Message_Area_Text(), "");
  for (const auto& c : cases) {
    // Only the first 150 characters of the name are compared. The length at the start of each name
    // keeps the long ones distinct within that part.
    const std::string told = "NAME TOO LONG TO INDEX: D:\\DOCS\\MY DOCS.V2\\" + Upper(Long_Name(c.length)).substr(0, 150);
    EXPECT_EQ(Has(first, told), !c.held) << c.length << ::testing::PrintToString(first);
  }
  EXPECT_TRUE(Has(first, "NAME TOO LONG TO INDEX: D:\\DOCS\\" + Upper(deep).substr(0, 150)));

  OpenForReading();
  const auto names = Catalogue();
  EXPECT_EQ(names.size(), 5u);
  for (const auto& c : cases) {
    const auto postings = Postings(Upper(c.word));
    ASSERT_EQ(postings.size(), c.held ? 1u : 0u) << c.word;
    if (!c.held) continue;
    const std::string& name = names.at(static_cast<std::int32_t>(postings[0].document));
    EXPECT_EQ(name, Upper("D:\\DOCS\\MY DOCS.V2\\" + Long_Name(c.length))) << c.length;
  }
  Close_Database_Files();

  const auto check = Command("SUPPORT CHECK");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_TRUE(Has(check, "End of Check - All linkages OK.")) << ::testing::PrintToString(check);
  // If a long name were stored in any other form than the scan gives it, its file would look new
  // on each run. No line with Reading shows that none was opened again.
  const auto second = Command("UPDATE");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_TRUE(Has(second, "Indexes are up to date")) << ::testing::PrintToString(second);
  EXPECT_FALSE(Has(second, "Reading")) << ::testing::PrintToString(second);
}

class CaseAlikeTest : public IndexingFixture {};

// Entries of one folder whose names differ only by case share one name in
// the index, which leads to one of them: each other one is said with its own
// name and passed over, never read again under the first one's name.
TEST_F(CaseAlikeTest, OnlyTheEntryItsNameLeadsToIsIndexedAndTheOthersAreSaid) {
  // Both rules cover DOCS itself, so NOTES.TXT is matched twice and must still be indexed once.
  Write("IDX/TARQ.CFG", "VERSION 6\r\nUNDER D:\\\r\nASCII DOCS\\*.TXT\r\nASCII DOCS\\**\\*.TXT\r\n");
  // Needs a file system that tells upper from lower case; there these are two separate folders.
  for (const char* folder : {"BOARD", "Board"}) std::filesystem::create_directories(root_ / "DOCS" / folder);
  Write("DOCS/BOARD/MINUTES.TXT", "plover minutes\n");
  Write("DOCS/Board/minutes.txt", "heron minutes\n");
  Write("DOCS/NOTES.TXT", "kestrel notes\n");
  Write("DOCS/notes.txt", "curlew notes\n");

  const auto first = Command("UPDATE");
  ASSERT_EQ(Message_Area_Text(), "");
  // The report uses the path on disk, since the index name would be the same for both entries.
  // Board is passed over as a folder, so the message names it and not the file inside.
  const std::string docs = (root_.path() / "DOCS").string();
  for (const std::string& passed_over : {docs + "/Board", docs + "/notes.txt"})
    EXPECT_TRUE(Has(first, "NOT INDEXED, ITS NAME IS ANOTHER'S BUT FOR CASE: " + passed_over))
        << passed_over << ::testing::PrintToString(first);

  OpenForReading();
  std::vector<std::string> names;
  for (const auto& [number, name] : Catalogue()) names.push_back(name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"D:\\DOCS\\BOARD\\MINUTES.TXT", "D:\\DOCS\\NOTES.TXT"}));
  for (const char* word : {"PLOVER", "KESTREL"}) EXPECT_EQ(Postings(word).size(), 1u) << word;
  Close_Database_Files();

  const auto check = Command("SUPPORT CHECK");
  EXPECT_TRUE(Has(check, "End of Check - All linkages OK.")) << ::testing::PrintToString(check);
  // Entries passed over before must not count as new work, or the index would never be up to date.
  const auto second = Command("UPDATE");
  EXPECT_TRUE(Has(second, "Indexes are up to date")) << ::testing::PrintToString(second);
}

}  // namespace
}  // namespace brev::engine
