#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/readers/frame/format_tables.h"
#include "reader_test_support.h"

namespace brev::engine {
namespace {

using testing::ReaderFixture;

class RtfReaderTest : public ReaderFixture {};

std::string Rtf(const std::string& body) { return "{\\rtf1" + body + "}"; }

TEST_F(RtfReaderTest, ControlWordsEscapesAndGroups) {
  struct Case {
    std::string document;
    std::string text;
  };
  const std::vector<Case> cases = {
      {Rtf("\\ansi \\'e9"), "\xE9"},             // ANSI: the hex value as it is
      {Rtf(" \\'82 \xE9"), "\xE9 T"},            // no ANSI: hex and raw bytes through the OEM table
      {Rtf("\\ansi\\'e9\xE9"), "\xE9\xE9"},      // "ansi" ended by a backslash keeps it for the next word
      {Rtf(" a\\par\r\nb"), "a\x0E" "b"},        // the CR after the word is pending, then ignored
      {Rtf("\\b x\\b0 y\\b1 z"), "\x03x\x02yz"},  // B1 is an unknown word
      {Rtf("\\i a\\i0\\ul b\\u0\\plain"), "\x04" "a\x02\x05" "b\x02\x02"},
      {Rtf("{\\fonttbl{\\f0 Arial;}{\\f1{\\*\\x {y}}}}{\\*\\generator z\\}}t"), "t"},
      {Rtf("{\\info{\\title T}}{\\pict 0a0b}{\\stylesheet{\\s0 N;}}u"), "u"},
      {Rtf(" \\{x\\}\\\\\\-\\:"), "{x}\\-:"},
      {Rtf(" a\\~b\\_c\\tab d\\page e\\line f\\sect g\\row h\\cell i"), "a b-c\x09" "d\x0C" "e\x0D" "f\x0E" "g\x0E" "h\x09i"},
      {Rtf(" \\bullet\\lquote\\rquote\\ldblquote\\rdblquote "), "\x95''\"\""},
      {Rtf("\\ascii10 a\\ascii13 b"), "\x0E" "a\x0E" "b"},
      {Rtf("\\" + std::string(85, 'p') + " after"), "after"},  // cut at 80, unknown, the blank consumed
      {Rtf("\\" + std::string(79, 'x') + "-12;z"), ";z"},
      {Rtf("{\\*\\unclosed {a"), ""},           // a skip stops at the end
      {"{\\rtf1 end\\", "end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    EXPECT_EQ(Read(c.document, 20), std::string(c.text.c_str()));  // the filter drops zeros
  }
  // Escape digits that are not hexadecimal give some byte (or none), and
  // consume exactly the two digits.
  const std::string odd = Read(Rtf("\\'zza"), 20);
  EXPECT_TRUE(odd == "a" || (odd.size() == 2 && odd[1] == 'a')) << odd;
}

TEST_F(RtfReaderTest, OnlyRtfSignatureOpens) {
  EXPECT_EQ(Open("Plain text", 20), 2);
  EXPECT_EQ(Open("{\\rt", 20), 2);
  EXPECT_EQ(Open("", 20), 2);
  EXPECT_EQ(Open("\r\n  {\\RtF1 x}", 20), 0);
  EXPECT_EQ(Characters(), "  x");  // blanks before the group are text
}

TEST_F(RtfReaderTest, DetectedAsRtf) {
  Write("LETTER.DOC", Rtf("\\ansi Dear reader\\par"));
  reader_ = ReaderState();
  reader_.format = format::kAuto;
  ASSERT_EQ(Open_Document_Reader(reader_, "LETTER.DOC"), 0);
  EXPECT_EQ(reader_.format, 20);
  EXPECT_EQ(Characters(), "Dear reader\x0E");
}

TEST_F(RtfReaderTest, SeekToAnySavedPositionReadsTheSameRest) {
  // Positions saved after pending characters, inside and after a skipped
  // group and after ANSI was set, across a buffer refill.
  const std::string body = "\\ansi\\b bold\\b0\\par{\\*\\skip x}next\\'e9 more" + std::string(1500, 'w') + "\\tab end\xE9";
  ASSERT_EQ(Open(Rtf(body), 20), 0);
  std::vector<ReaderPosition> positions;
  std::vector<std::string> rests;
  std::string all = Characters();
  ASSERT_EQ(Open(Rtf(body), 20), 0);
  for (std::size_t i = 0; i < all.size(); ++i) {
    positions.push_back(reader_.position);
    rests.push_back(all.substr(i + 1));
    Read_Reader_Character(reader_);
  }
  for (std::size_t i = 0; i < positions.size(); i += 7) {
    SCOPED_TRACE(i);
    Seek_Document_Reader(reader_, positions[i].offset, positions[i].secondary, positions[i].tertiary);
    Read_Reader_Character(reader_);
    EXPECT_EQ(Characters(), rests[i]);
  }
  EXPECT_EQ(all.back(), '\xE9');  // ANSI still set at the end
}

}  // namespace
}  // namespace brev::engine
