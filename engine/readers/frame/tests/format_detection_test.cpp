/*
 * Checks which format number detection gives for documents made up on the spot. Most cases write
 * bytes under a chosen name and detect the file, since the extension can change the answer; one
 * goes through the in-memory variant. Compound files are built from named streams first and then
 * take the same path. Tests that switch formats off change Config() and reload the allowed formats
 * before detecting again, and the fixture restores the configuration between tests.
 */
#include <gtest/gtest.h>

#include "engine/frame/tests/compound_file_maker.h"
#include "engine/readers/frame/format_detection.h"
#include "reader_test_support.h"

namespace brev::engine {
namespace {

using testing::ReaderFixture;

class DetectionTest : public ReaderFixture {
 protected:
  // The name defaults to an extension that suggests no format, so the bytes decide unless a test
  // passes another.
  std::uint8_t Detect(const std::string& bytes, const std::string& name = "DOC.BIN") {
    Write(name, bytes);
    return Detect_File_Format(name, "");
  }
  static std::string English() {
    std::string text;
    while (text.size() < 1000) text += "the quick brown fox jumps over the lazy dog,\n";
    return text.substr(0, 1000);
  }
};

TEST_F(DetectionTest, SignatureRows) {
  // Rows with zero bytes pass their length, because a string built from a plain literal would stop
  // at the first zero. The same bytes under A.WRI and A.BIN give 46 and 5, which shows the
  // extension taking part.
  const struct {
    std::string bytes;
    const char* name;
    int format;
  } cases[] = {
      {std::string("\x00\x05\xE1\x03xxxxxx", 10), "A.BIN", 7},
      {"*R2\rxxxxxx", "A.BIN", 14},
      {"ID3xxxxxxx", "A.BIN", 60},
      {"%PDF-1.4 xxxxx", "A.BIN", 51},
      {"%PDF-1.4 <html> xxxxx", "A.BIN", 49},  // a later row wins
      {"{\\rtf1 hello", "A.TXT", 20},
      {"TBWPxxxxxxxx", "A.BIN", 24},
      {"FFFFIIIIxxxx", "A.QW", 24},
      {"HWP Document File", "A.BIN", 56},
      {"FWS\x05xxxxxxxx", "A.BIN", 66},
      {"VIS000\x1Axxxx", "A.BIN", 43},
      {std::string("\x1D\x7Dxxxxxxxxxxxx", 14), "A.BIN", 12},
      {"[ver]\r\n\t4\r\nxxx", "A.BIN", 30},
      {"AC1014xxxxxx", "A.BIN", 55},
      {std::string("\x31\xBE\x00\x00\x00\xAB\x00\x00xxxx", 12), "A.WRI", 46},
      {std::string("\x31\xBE\x00\x00\x00\xAB\x00\x00xxxx", 12), "A.BIN", 5},
      {std::string("\xFFWPC\x10\x00\x00\x00\x01\x0Axxxx", 14), "A.BIN", 6},
      {"GIF89axxxxxxx", "A.BIN", 1},
      {"MZxxxxxxxxxxx", "A.BIN", 1},
      {"xxxx", "A.BIN", 0},  // fewer than five bytes
      {"plain text, no lines", "A.XLS", 32},
  };
  for (const auto& c : cases) EXPECT_EQ(Detect(c.bytes, c.name), c.format) << c.name << " " << c.bytes;
}

TEST_F(DetectionTest, StatisticsAndSourceExtensions) {
  EXPECT_EQ(Detect(English(), "A.TXT"), 2);
  EXPECT_EQ(Detect(English(), "A.PAS"), 8);
  // Six hundred control bytes outweigh the three letters, so the content is bypassed as 1.
  EXPECT_EQ(Detect(std::string(600, '\x01') + "xyz", "A.BIN"), 1);
  // A short document of one line is a text whether its line ends or not,
  // as a file and as a decoded attachment whose line end was dropped.
  for (const char* line : {"Minutes of the board, 4 May", "Minutes of the board, 4 May\r\n"}) {
    EXPECT_EQ(Detect(line, "A.TXT"), 2) << line;
    EXPECT_EQ(Detect(line, "A.BAS"), 8) << line;
    const std::string text(line);
    EXPECT_EQ(Detect_Content_Format(std::vector<std::uint8_t>(text.begin(), text.end()), "", "NOTE.TXT"), 2) << line;
  }
  // With 8 switched off, source text under A.C falls back to plain text, 2; with 2 off as well,
  // nothing is left and the answer is 0.
  Config().formats_set.reset(8);
  Load_Allowed_Formats();
  EXPECT_EQ(Detect(English(), "A.C"), 2);
  Config().formats_set.reset(2);
  Load_Allowed_Formats();
  EXPECT_EQ(Detect(English(), "A.C"), 0);
}

TEST_F(DetectionTest, DisallowedAnswersBecomeBypass) {
  // A signature still matches when its format is off, but the answer becomes 1, unlike the 0 that
  // ordinary text gets above.
  Config().formats_set.reset(51);
  Load_Allowed_Formats();
  EXPECT_EQ(Detect("%PDF-1.4 xxxxxx"), 1);
}

TEST_F(DetectionTest, CompoundFilesByTheirElements) {
  using testing::Compound_Node;
  const auto compound = [](std::vector<Compound_Node> nodes) {
    const std::vector<std::uint8_t> bytes = testing::Make_Compound_File(nodes);
    return std::string(bytes.begin(), bytes.end());
  };
  const struct {
    const char* element;
    int format;
  } cases[] = {
      {"WordDocument", 25},        {"PowerPoint Document", 47}, {"Text_Content", 47}, {"PerfectOffice_Main", 6},
      {"MN0", 34},                 {"Workbook", 52},            {"Book", 52},         {"PP40", 1},
      {"SomethingElse", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Detect(compound({Compound_Node::Stream(c.element, "x")}), "A.BIN"), c.format) << c.element;
  // The first element the walk knows decides.
  EXPECT_EQ(Detect(compound({Compound_Node::Stream("MN0", "x"), Compound_Node::Stream("WordDocument", "x")}), "A.BIN"),
            34);
  // The stream's content names a mail message class, and the file is expected as 54 rather than
  // the 1 of an unknown element.
  const std::string message_class = compound({Compound_Node::Stream("__substg1.0_001A001E", "IPM.Note")});
  EXPECT_EQ(Detect(message_class, "A.BIN"), 54);
  // A workbook is read as a spreadsheet where the index reads no workbooks.
  Config().formats_set.reset(52);
  Load_Allowed_Formats();
  EXPECT_EQ(Detect(compound({Compound_Node::Stream("Workbook", "x")}), "A.BIN"), 32);
}

// A match that begins inside a failed partial match is missed. In "aaab" the try at the first
// character fails on the third 'a', and the "aab" starting at the second is not found, while "ab"
// at the end is.
TEST(FindInFirstBlockTest, NoBacktracking) {
  const std::string aaab = "aaab";
  const std::span<const std::uint8_t> block(reinterpret_cast<const std::uint8_t*>(aaab.data()), aaab.size());
  EXPECT_FALSE(Find_In_First_Block(block, "aab"));
  EXPECT_TRUE(Find_In_First_Block(block, "ab"));
}

}  // namespace
}  // namespace brev::engine
