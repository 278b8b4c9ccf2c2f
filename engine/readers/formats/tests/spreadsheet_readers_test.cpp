/*
 * Tests the Excel workbook reader and the reader of printable runs on small inputs built byte by
 * byte. Record frames a type and its data, and Bof, Sheet and String8 fill in the layouts, so a
 * case is a chain of records and the text it must give. Every workbook stream begins with Bof,
 * whose version decides whether strings carry an option byte. Rendering cases pass the bare stream
 * to Render_Excel_Workbook, while the fixture tests go through Open and Read or Characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compound_file_maker.h"
#include "engine/readers/formats/spreadsheet_readers.h"
#include "reader_test_support.h"
#include "test_bytes.h"

namespace brev::engine {
namespace {

using testing::Compound_Node;
using testing::Le16;
using testing::Le32;
using testing::ReaderFixture;
using testing::Wide;

// The length field is taken from the data, so a record is consistent by itself; damaged cases cut
// the finished bytes or put a false count inside the data.
std::string Record(unsigned type, const std::string& data) {
  return Le16(type) + Le16(static_cast<unsigned>(data.size())) + data;
}
std::string Zeros(std::size_t n) { return std::string(n, '\0'); }
// A BIFF8 string with a 16-bit count and 8-bit characters.
std::string String8(const std::string& text) {
  // The zero is a char because a "\0" literal would end at once and append nothing.
  return Le16(static_cast<unsigned>(text.size())) + '\0' + text;
}
// A sheet record: position, visibility, an 8-bit count and 8-bit characters.
std::string Sheet(const std::string& name) {
  return Record(0x85, Zeros(6) + static_cast<char>(name.size()) + '\0' + name);
}
std::string Bof(unsigned version) { return Record(0x0809, Le16(version) + Zeros(6)); }

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(WorkbookRendering, RecordsOfTheWorkbook) {
  const std::string para = "\x0E";
  struct Case {
    const char* what;
    std::string stream;
    std::string text;
  };
  // In the seam case the second string announces four characters: "xy" ends its record, and the
  // 0x3C record opens with its own option byte, 1, so "zw" follows as 16-bit units. In the cut
  // case substr applies to the label record alone: 4 header bytes, 6 of position, 2 of count and 1
  // option byte leave room in 14 for just "A", which is still padded to 20.
  const std::vector<Case> cases = {
      {"sheet names of 6 and 9 letters",
       Bof(0x0600) + Sheet("Sheet1") + Sheet("Inventory"),
       "Inventory" + para},
      {"footers of 7 and 12 characters",
       Bof(0x0600) + Record(0x15, "\x07Page &P") + Record(0x14, "\x0C" "Confidential") + Record(0x15, ""),
       "Confidential" + para},
      {"a label padded to 20", Bof(0x0600) + Record(0x204, Zeros(6) + String8("Apple")),
       para + "Apple" + std::string(15, ' ')},
      {"a rich label skips its runs",
       Bof(0x0600) + Record(0xD6, Zeros(6) + String8("Pear") + "\x02" + Zeros(4)) + Record(0x100D, Zeros(2) + "\x03Ser"),
       para + "Pear" + std::string(16, ' ') + "Ser" + para},
      {"a formula result", Bof(0x0600) + Record(0x207, String8("res")), "res" + std::string(17, ' ') + para},
      {"shared strings across an 8/16-bit seam",
       Bof(0x0600) + Record(0xFC, Zeros(4) + Le32(2) + String8("ab") + Le16(4) + '\0' + "xy") +
           Record(0x3C, "\x01" + Wide(u"zw")),
       "ab" + para + "xyzw" + para},
      {"a count past the records stops at the next record",
       Bof(0x0600) + Record(0xFC, Zeros(4) + Le32(100000) + String8("one")) + Sheet("LongerName"),
       "one" + para + "LongerName" + para},
      {"a string cut by a foreign record",
       Bof(0x0600) + Record(0xFC, Zeros(4) + Le32(2) + Le16(4) + '\0' + "xy") + Sheet("Next sheet"),
       "xy" + para + "Next sheet" + para},
      {"before BIFF8 strings have no option byte",
       Bof(0x0500) + Record(0x204, Zeros(6) + Le16(3) + "old"), para + "old" + std::string(17, ' ')},
      {"a cut stream keeps what was gathered", Bof(0x0600) + Record(0x204, Zeros(6) + String8("Apple")).substr(0, 14),
       para + "A" + std::string(19, ' ')},
      {"a string longer than its record", Bof(0x0600) + Record(0x204, Zeros(6) + Le16(500) + '\0' + "abc"),
       para + "abc" + std::string(17, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Render_Excel_Workbook(Bytes(c.stream)), c.text);
  }
}

class SpreadsheetReaderTest : public ReaderFixture {};

TEST_F(SpreadsheetReaderTest, WorkbookStreamsOpenThroughTheFrame) {
  const std::string biff8 = Bof(0x0600) + Sheet("Inventory") +
                            Record(0x204, Zeros(6) + String8("Apple"));
  // Of the two marks, the first ends the sheet name and the second comes before the label.
  const std::string expected = "Inventory\x0E\x0E" "Apple" + std::string(15, ' ');
  for (const char* stream : {"Workbook", "Book"}) {
    const auto file = testing::Make_Compound_File({Compound_Node::Stream(stream, biff8)});
    EXPECT_EQ(Open(std::string(file.begin(), file.end()), 52, 0, "BOOK.XLS"), 0);
    EXPECT_EQ(Characters(), expected);
  }
  // A sound compound file without either stream name gives 1, not the 2 of a refused signature.
  const auto other = testing::Make_Compound_File({Compound_Node::Stream("Other", biff8)});
  EXPECT_EQ(Open(std::string(other.begin(), other.end()), 52, 0, "BOOK.XLS"), 1);
}

TEST_F(SpreadsheetReaderTest, PrintableRuns) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // Explicit lengths keep the zero bytes inside the literals. A run closed by an unprintable byte
  // gets a "\r", but one closed by the end of the file, as "tail", does not.
  const std::vector<Case> cases = {
      {std::string("\x01" "aaaa\x00    \x01", 11), ""},        // four equal characters start nothing
      {std::string("\x01" "abababab\x00", 10), "abababab\r"},  // alternating letters do
      {std::string("abc\x00xyz\x01", 8), ""},                  // runs of three are dropped
      {std::string("\x02" "Name: Smith, J.\x03zz", 18), "Name: Smith, J.\x0D"},  // a run goes on over every printable byte,
      {"tail", "tail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Read(c.bytes, 32), c.text);
  }
  // Q&A files that begin "FFFFIIII" are read the same way.
  EXPECT_EQ(Read(std::string("FFFFIIII\x01\x02" "Dear Sir\x00", 19), 24), "Dear Sir\r");
  EXPECT_EQ(Open("TBWP and more text", 24), 2) << "other Q&A files have another reader";
}

}  // namespace
}  // namespace brev::engine
