// Walks every layout table and key: the rules stated in file_layout.h and schema.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>
#include <string>

#include "layouts/schema.h"

namespace brev::layouts {
namespace {

// The file codes of the record layer, numbers 1 to 79.
const std::map<int, std::string> kFileCodes = {
    {1, "FACT"},  {2, "AO"},    {3, "AUD"},   {4, "BUP"},   {5, "CAL"},   {6, "CODE"},  {7, "CONF"},  {8, "DEPT"},
    {9, "DOMV"},  {10, "DOCS"}, {11, "DSEQ"}, {12, "DWFL"}, {13, "FILE"}, {14, "KWTH"}, {15, "LOCN"}, {16, "MOVE"},
    {17, "ORG"},  {18, "PL"},   {19, "PHRA"}, {20, "SACT"}, {21, "SEQ"},  {22, "SNDR"}, {23, "THES"}, {24, "UID"},
    {25, "WORD"}, {26, "DB"},   {27, "PL"},   {28, "PL"},   {29, "REMO"}, {30, "MATR"}, {31, "CENS"}, {32, "DMS"},
    {33, "EDAT"}, {34, "BOX"},  {35, "BOXT"}, {36, "RPST"}, {37, "SPCE"}, {38, "CONT"}, {39, "BXMV"}, {40, "BUPO"},
    {41, "BXCT"}, {42, "SERS"}, {43, "UCFG"}, {44, "CIT"},  {45, "CIDI"}, {46, "AOLD"}, {47, "DOMO"}, {48, "FACO"},
    {49, "MOVO"}, {50, "ORGO"}, {51, "MOV1"}, {52, "FAC1"}, {53, "KREL"}, {54, "VIT"},  {55, "STOP"}, {56, "FILT"},
    {57, "ATTS"}, {58, "VERS"}, {59, "COMP"}, {60, "AUD1"}, {61, "IDXM"}, {62, "RSDV"}, {63, "SLCT"}, {64, "RELD"},
    {65, "LEKT"}, {66, "IDXQ"}, {67, "AIMC"}, {68, "REPS"}, {69, "REPO"}, {70, "COP1"}, {71, "UDB"},  {72, "ASEC"},
    {73, "SEC"},  {74, "EXT"},  {75, "FRZ"},  {76, "SSEC"}, {77, "AUT"},  {78, "NOTE"}, {79, "RULE"},
};

// One past the last byte of a row, counting all its repeated elements: offset 10, length 4 and
// repeat 3 give 22.
int End(const ColumnLayout& row) { return row.offset + row.length * row.repeat; }

// True when no record can match both kinds. Both must test the same offset, and their values must
// differ within the shorter length: "A" and "B" are apart, but "A" and "AB" are not, since a
// record starting with AB fits both. A row without a kind value applies to every record and is
// never apart.
bool KindsApart(const RecordKind& a, const RecordKind& b) {
  if (a.value.empty() || b.value.empty() || a.offset != b.offset) return false;
  const size_t n = std::min(a.value.size(), b.value.size());
  return a.value.substr(0, n) != b.value.substr(0, n);
}

// One marked row is enough to allow shared bytes: either is an overlay, either is not both field
// and column, or the two belong to different kinds of record.
bool OverlapDeclared(const ColumnLayout& a, const ColumnLayout& b) {
  return a.overlay || b.overlay || a.use != FieldUse::FieldAndColumn || b.use != FieldUse::FieldAndColumn ||
         KindsApart(a.kind, b.kind);
}

TEST(LayoutConsistencyTest, EveryNumberedFileHasALayoutOrIsListedWithout) {
  // Begin and end come from two calls, so FilesWithoutLayout has to give the same underlying list
  // each time.
  std::set<std::string_view> without(FilesWithoutLayout().begin(), FilesWithoutLayout().end());
  std::map<int, const FileLayout*> by_number;
  for (const FileLayout& file : AllFileLayouts()) {
    // A second layout with a number already taken is not stored, which makes emplace report false
    // here.
    EXPECT_TRUE(by_number.emplace(file.file_number, &file).second) << "file " << file.file_number << " twice";
  }
  for (const auto& [number, code] : kFileCodes) {
    SCOPED_TRACE(code);
    const bool laid_out = by_number.contains(number);
    // Comparing two booleans for inequality demands exactly one of them: both true and both false
    // fail alike.
    EXPECT_NE(laid_out, without.contains(code)) << "file " << number << " needs exactly one of layout or listing";
    // The check also protects the count below: indexing the map with a missing number would insert
    // an empty entry and raise its size.
    if (laid_out) {
      EXPECT_EQ(by_number[number]->code, code);
    }
  }
  // The loop sees only the numbers in kFileCodes. The sum catches the rest, such as a layout
  // numbered 80 or a listed code that no file has.
  EXPECT_EQ(by_number.size() + without.size(), kFileCodes.size());
  // Equal neighbours would pass as sorted; the duplicate check above deals with those.
  EXPECT_TRUE(std::ranges::is_sorted(AllFileLayouts(), {}, &FileLayout::file_number));
}

TEST(LayoutConsistencyTest, RowsLieInsideTheRecordAndShareBytesOnlyWhereDeclared) {
  for (const FileLayout& file : AllFileLayouts()) {
    SCOPED_TRACE(file.code);
    for (size_t i = 0; i < file.columns.size(); ++i) {
      const ColumnLayout& row = file.columns[i];
      SCOPED_TRACE(row.column);
      EXPECT_GE(row.offset, 0);
      EXPECT_GT(row.length, 0);
      EXPECT_LE(row.length, 1024);
      EXPECT_GE(row.repeat, 1);
      // End includes the repeats, so the last element of a repeated row must fit as well.
      EXPECT_LE(End(row), kRecordSize);
      // Looking only at earlier rows compares each pair once and never a row with itself.
      for (size_t j = 0; j < i; ++j) {
        const ColumnLayout& other = file.columns[j];
        // Ranges are half open, so rows that merely touch do not overlap: box_no ends at 20 and
        // box_space_no starts at 20, and 20 < 20 is false.
        const bool overlap = row.offset < End(other) && other.offset < End(row);
        if (overlap) {
          EXPECT_TRUE(OverlapDeclared(row, other)) << "shares bytes with " << other.column;
        }
      }
    }
  }
}

TEST(LayoutConsistencyTest, ColumnNamesAreUniqueAndCarryTheTableName) {
  for (const FileLayout& file : AllFileLayouts()) {
    SCOPED_TRACE(file.code);
    std::set<std::string> names;
    for (const ColumnLayout& row : file.columns) {
      const std::string column(row.column);
      // A search backward from position 0 can match only at the start, so this is a prefix test.
      // The underscore matters: without it boxt_code would pass as a column of table box.
      EXPECT_EQ(column.rfind(std::string(file.table) + "_", 0), 0u) << column;
      EXPECT_TRUE(std::ranges::all_of(column, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }))
          << column;
      // A repeated row becomes one column per element, named with its index.
      EXPECT_TRUE(names.insert(column).second) << column;
      // With repeat 3 a row x claims x, x_1, x_2 and x_3, so a separate row named x_2 would be
      // reported. A row with repeat 1 skips the loop.
      for (int k = 1; row.repeat > 1 && k <= row.repeat; ++k)
        EXPECT_TRUE(names.insert(column + "_" + std::to_string(k)).second) << column << "_" << k;
    }
  }
}

TEST(LayoutConsistencyTest, KeySegmentsLieInsideTheRecord) {
  // Counts the keys seen, so that the test cannot pass merely because the loops found nothing to
  // check.
  int keys = 0;
  for (const FileLayout& file : AllFileLayouts()) {
    SCOPED_TRACE(file.code);
    std::set<int> numbers;
    for (const KeyLayout& key : file.keys) {
      // Numbers must differ within a file but may have gaps, as 0, 3 and 4 of SPCE do.
      EXPECT_TRUE(numbers.insert(key.number).second) << "key " << key.number << " twice";
      EXPECT_FALSE(key.segments.empty());
      for (const KeySegment& segment : key.segments) {
        EXPECT_GE(segment.offset, 0);
        EXPECT_GT(segment.length, 0);
        EXPECT_LE(segment.offset + segment.length, kRecordSize);
      }
      ++keys;
    }
  }
  EXPECT_GT(keys, 0);
}

TEST(LayoutConsistencyTest, MovementKeysPutTheNewestFirst) {
  // The thing moved ascending, then date and time descending.
  for (std::string_view code : {"MOVE", "DOMV", "BXMV"}) {
    SCOPED_TRACE(code);
    const FileLayout* file = FindFileLayout(code);
    ASSERT_NE(file, nullptr);
    // Stops the test before keys[0] is read from an empty list. The later codes are then not
    // checked either.
    ASSERT_FALSE(file->keys.empty());
    const KeyLayout& key = file->keys[0];
    ASSERT_EQ(key.number, 0);
    // Three segments are the least that keep the leading one apart from the date and time counted
    // from the end.
    ASSERT_GE(key.segments.size(), 3u);
    // Counted from the end because the part before the date varies: BXMV has the box number alone,
    // while MOVE has folder and part.
    const size_t n = key.segments.size();
    EXPECT_FALSE(key.segments[0].descending);
    EXPECT_TRUE(key.segments[n - 2].descending);
    EXPECT_TRUE(key.segments[n - 1].descending);
    EXPECT_EQ(key.segments[n - 2].length, 4);  // the RawDate
    EXPECT_EQ(key.segments[n - 1].length, 4);  // the time or order within the day
  }
}

TEST(LayoutConsistencyTest, FindsLayoutsByCodeAndNumber) {
  // Lower case and trailing blanks do not hinder a lookup by code.
  ASSERT_NE(FindFileLayout("ao  "), nullptr);
  EXPECT_EQ(FindFileLayout("ao  ")->file_number, 2);
  ASSERT_NE(FindFileLayout("PL"), nullptr);
  // Files 18, 27 and 28 all have the code PL. The code finds the lowest number; the others are
  // reached by number only.
  EXPECT_EQ(FindFileLayout("PL")->file_number, 18);
  ASSERT_NE(FindFileLayout(28), nullptr);
  EXPECT_EQ(FindFileLayout(28)->table, "pl");
  // The table name may differ from the code: file 10 is DOCS, its table doc.
  EXPECT_EQ(FindFileLayout(10)->table, "doc");
  // CENS is a known code, number 31, but has no layout, so the lookup gives null just as it does
  // for the unknown number 80.
  EXPECT_EQ(FindFileLayout("CENS"), nullptr);
  EXPECT_EQ(FindFileLayout(80), nullptr);
}

}  // namespace
}  // namespace brev::layouts

namespace brev::layouts {
namespace {

// The order the schema defines: segments end to end, descending ones
// complemented, compared as unsigned bytes.
std::string KeyImage(const KeyLayout& key, std::string_view record) {
  std::string image;
  for (const KeySegment& segment : key.segments)
    for (int i = segment.offset; i < segment.offset + segment.length; ++i) {
      // Read as unsigned so that the complement works on 0 to 255.
      const unsigned char byte = record[i];
      // The complement reverses the order of a byte: year bytes 3 and 1, for 2003 and 2001, become
      // 252 and 254, so 2003 sorts first. std::string compares its characters as unsigned bytes,
      // which keeps values above 127 after the smaller ones.
      image.push_back(static_cast<char>(segment.descending ? 0xFF - byte : byte));
    }
  return image;
}

// Builds a full-size record of blanks and overwrites the given bytes in place. The length stays
// kRecordSize as long as each field fits, so KeyImage can read any segment, and values shorter
// than their field end in blanks.
std::string Record(std::initializer_list<std::pair<int, std::string>> fields) {
  std::string record(kRecordSize, ' ');
  for (const auto& [offset, bytes] : fields) record.replace(offset, bytes.size(), bytes);
  return record;
}

// Century, year within it, month and day, one byte each: 2 January 2003 is 20, 3, 1, 2. With the
// largest unit first, byte order is date order.
std::string RawDate(int year, int month, int day) {
  return {static_cast<char>(year / 100), static_cast<char>(year % 100), static_cast<char>(month), static_cast<char>(day)};
}

// The newest-movement lookup: position at (folder, part, latest date, "9999")
// and take the first record at or after it in key order.
TEST(KeyImageTest, NewestMovementOfAPartComesFirstFromTheLatestKey) {
  const KeyLayout& key = FindFileLayout("MOVE")->keys[0];
  const std::string folder = "F-1                 ";
  struct Movement {
    std::string part, date, time, officer;
  };
  // Deliberately out of order. The undated row has four zero bytes, which turn into 255 in the key
  // and so fall behind every real date of its part. The row of part 0002 has the latest date of
  // all, to show that the part weighs more than the date.
  const std::vector<Movement> movements = {
      {"0001", RawDate(2001, 5, 1), "0900", "OLDER"},
      {"0001", RawDate(2003, 1, 2), "0800", "NEWEST"},
      {"0001", RawDate(2003, 1, 2), "0730", "EARLIER"},
      {"0001", std::string(4, '\0'), "    ", "UNDATED"},
      {"0002", RawDate(2009, 9, 9), "1200", "OTHERPART"},
  };
  // The key image stands first in the pair, so sorting follows the key; the officer only labels
  // the row.
  std::vector<std::pair<std::string, std::string>> ordered;
  for (const Movement& m : movements)
    ordered.emplace_back(KeyImage(key, Record({{0, folder}, {39, m.part}, {20, m.date}, {24, m.time}})), m.officer);
  std::ranges::sort(ordered);

  // Year 9999 gives the bytes 99, 99, which become 156, 156, below the 235 that century 20
  // becomes. The start therefore lies before every movement of part 0001.
  const std::string start = KeyImage(key, Record({{0, folder}, {39, "0001"}, {20, RawDate(9999, 12, 31)}, {24, "9999"}}));
  // The empty label sorts before any other, so a row whose key image equals the start would still
  // be found.
  auto it = std::ranges::lower_bound(ordered, std::make_pair(start, std::string()));
  std::vector<std::string> walk;
  for (; it != ordered.end(); ++it) walk.push_back(it->second);
  // The walk runs on into part 0002, so whoever takes the first record from such a position must
  // still check that folder and part match. NEWEST precedes EARLIER on the same day through the
  // time, 0800 against 0730.
  EXPECT_EQ(walk, (std::vector<std::string>{"NEWEST", "EARLIER", "OLDER", "UNDATED", "OTHERPART"}));
}

// The grant scans fix officer and access type and walk every granted code.
TEST(KeyImageTest, GrantsOfOneOfficerLieTogether) {
  const KeyLayout& key = FindFileLayout("ASEC")->keys[0];
  // The first key in the list is number 1 here, so index and key number are not the same thing.
  ASSERT_EQ(key.number, 1);
  std::vector<std::pair<std::string, std::string>> grants;
  // Officers and codes are interleaved on purpose: a key led by the code would give the order A,
  // B, B, A.
  for (const auto& [sec, officer] : {std::pair{"000003", "B"}, {"000001", "A"}, {"000002", "B"}, {"000009", "A"}})
    grants.emplace_back(KeyImage(key, Record({{0, sec}, {6, "A"}, {7, officer}})), std::string(officer) + sec);
  std::ranges::sort(grants);
  std::vector<std::string> order;
  for (const auto& grant : grants) order.push_back(grant.second);
  // Grouped by officer, and by code within each, which lets a scan stop at the first row of
  // another officer.
  EXPECT_EQ(order, (std::vector<std::string>{"A000001", "A000009", "B000002", "B000003"}));
}

}  // namespace
}  // namespace brev::layouts
