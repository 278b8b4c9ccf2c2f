#include "engine/readers/legacy_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "legacy_maker.h"
#include "reader_test_support.h"

namespace brev::engine {
namespace {

using testing::Dca_Document;
using testing::DisplayWrite_File;
using testing::Ebcdic;
using testing::ReaderFixture;
using testing::Text_Field;
using namespace std::string_literals;

const std::string P(1, '\x0E');
const std::string kHyphen = "\xCA";
const std::string kCr = "\x0D";
const std::string kNewLine = "\x15";
const std::string kRequiredNewLine = "\x06";

class LegacyReadersTest : public ReaderFixture {};

TEST_F(LegacyReadersTest, EbcdicTable) {
  const struct {
    std::uint8_t in, out;
  } cases[] = {{0xC1, 'A'}, {0x81, 'a'}, {0xF0, '0'}, {0x4B, '.'}, {0x51, 0x82}, {0x05, 0x09},
               {0x15, 0x0D}, {0x25, 0x0A}, {0x2F, 0x07}, {0x41, ' '}, {0x06, 0xFF}, {0xCA, 0xCA}, {0x00, 0}};
  for (const auto& c : cases) EXPECT_EQ(Ebcdic_Table[c.in], c.out) << int(c.in);
}

TEST_F(LegacyReadersTest, EbcdicFamily) {
  const std::string control = "\x2B\xD1\x03\x01\x02"s;  // a control sequence of three bytes after its class
  const struct {
    std::string bytes;
    std::uint8_t format;
    std::string out;
  } cases[] = {
      // A syllable hyphen swallows the line end right after it, and only that one.
      {Ebcdic("hy") + kHyphen + kCr + Ebcdic("phen") + kCr + Ebcdic("next") + kNewLine + Ebcdic("line"), 19,
       "hyphen\rnext\rline"},
      {Ebcdic("no") + kHyphen + Ebcdic("break") + kCr + Ebcdic("end"), 19, "nobreak\rend"},
      {Ebcdic("a") + control + Ebcdic("b"), 19, "ab"},
      // DCA: text fields only; a required new line is a line end; the end field ends the document.
      {Dca_Document(testing::Field(0xD6A5, "skipped") + Text_Field(Ebcdic("one") + kRequiredNewLine + Ebcdic("two")) +
                    Text_Field(Ebcdic(" three") + kHyphen + kCr + Ebcdic("four"))) +
           Text_Field(Ebcdic("after the end")),
       7, "one\rtwo threefour"},
      // DisplayWrite: the entries' structured fields across data blocks and index blocks.
      {DisplayWrite_File({Text_Field(Ebcdic("first") + kRequiredNewLine),
                          Text_Field(Ebcdic(std::string(600, 'x') + "y")), Text_Field(Ebcdic(" last"))},
                         2),
       15, "first" + P + std::string(600, 'x') + "y last"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.bytes, c.format), c.out) << int(c.format);
  EXPECT_EQ(Read(DisplayWrite_File({Text_Field(Ebcdic("five"))}), 26), "five");
  // An index chain that comes back to itself ends after as many steps as
  // the file has blocks.
  std::string looping = DisplayWrite_File({Text_Field(Ebcdic("a")), Text_Field(Ebcdic("b"))}, 1);
  looping.replace(512 + 6, 2, testing::Big16(1));
  const std::string walked = Read(looping, 15);
  EXPECT_EQ(walked.substr(0, 2), "ab");
  EXPECT_LE(walked.size(), 2 + looping.size() / 512);
  for (const auto& [bytes, format] : {std::pair<std::string, std::uint8_t>{"\x00\x05\xE1\x04"s, 7},
                                      {"\x80\x00\x00\x09\x20\x00\x4F\x7B\x4A\x5D\x19"s, 15}})
    EXPECT_EQ(Open(bytes + std::string(600, '\0'), format), 2);
}

TEST_F(LegacyReadersTest, DosWordWorksAndWrite) {
  const std::string text = "Line one\r\nLine two\x0Bthree\xC4x\xFF\x01\tend\x0C";
  const std::string out = "Line one" + P + "Line two\rthree-x \tend\x0C";
  EXPECT_EQ(Read(testing::Dos_Word_Document(text), 5), out);
  EXPECT_EQ(Read(testing::Dos_Word_Document(text), 46), out);
  EXPECT_EQ(Read(testing::Works_Document(text), 34), out);
  EXPECT_EQ(Open(testing::Works_Document(text).substr(1), 34), 2);
  EXPECT_EQ(Open("\x31\xBE\x00\x00\x00\xAC\x00\x00"s + std::string(200, 'x'), 5), 2);
}

TEST_F(LegacyReadersTest, XyWriteAndProWrite) {
  // Guillemets hold commands: nothing of them is read.
  EXPECT_EQ(Read("a\xAE" "cmd\xAE" "nested\xAF" "x\xAF" "b~c\xFF" "123d\re\x01\x90" "f\xAE" "open to the end", 11),
            "abcd" + P + "e  f");
  // ProWrite: codes skipped, high characters in pairs, line ends by their
  // kind, and a second blank in a row told apart.
  const std::string prowrite =
      "two  blanks\x07\x05xyz\xC1\x80\xFF\xC0\xC2\x41" "a\x01" "b\x00" "c \x00" "d\x02" "e\x03" "f"s;
  EXPECT_EQ(Read(testing::ProWrite_Document(prowrite), 9), "two \x01" "blanksA a\rb\x0E" "c \x0E" "d\re\rf");
  EXPECT_EQ(Open(std::string(1, '\x80') + std::string(2000, '\0'), 9), 2);
}

TEST_F(LegacyReadersTest, WordStarAndWordStar2000) {
  const struct {
    std::string bytes;
    std::uint8_t format;
    std::string out;
  } cases[] = {
      {"soft \x8D\x8Aline\r\nwor\xE4 a.b\x02" "bold\x02\x9A\xA0\t\x1Bxy\x1D\x03\x00" "abc!"s, 3,
       "soft line" + P + "word a.bbold \x01\tx !"},
      // A dot command's line is dropped up to its paragraph mark.
      {".pa\r\nText\r\n.he header line\r\nmore", 3, P + "Text" + P + P + "more"},
      // A soft hyphen joins the word across the line end.
      {"hy\x1F\r\nphen", 3, "hyphen"},
      {"text\x1Amore", 3, "text"},
      {".dot command that never ends", 3, ""},
      {"\x1D\x7D\x00"s + std::string(125, '\x55') + "Five text", 12, " Five text"},
      // WordStar 2000: 7F 01 7F ends the document even when bytes follow.
      {"Para\x0Aline\x7F\x14\x7Findent\x7Flong code\x7F\x09x\r\x7F\x01\x7F" "after", 13,
       "Para" + P + "line\x08indent \tx"},
      {"open\x7F\x14 never closed", 13, "open"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.bytes, c.format), c.out) << c.bytes;
  EXPECT_EQ(Open("plain text", 12), 2);
}

TEST_F(LegacyReadersTest, MultiMateAndWangPlus) {
  // A page change gives a page mark between the pages; a page runs over
  // chained blocks.
  const std::string first =
      "Page one\x04" "tab\xAF" "x\xE6" "abc" "y\xB3" "dropped\xAE" "z" + std::string(600, 'w');
  EXPECT_EQ(Read(testing::MultiMate_File({first, "Page two\xF7" "end"}), 4),
            "Page one" + P + "tab\tx" "y" + P + "z" + std::string(600, 'w') + "\x0CPage two-end\x0C");
  std::string looping = testing::MultiMate_File({"loop"});
  looping.replace(2 * 512, 2, std::string("\x02\x00", 2));  // the block names itself
  EXPECT_EQ(Read(looping, 4), "loop");
  EXPECT_EQ(Open(std::string(1024, '\0'), 4), 2);

  const std::string wang =
      testing::Wang_Plus_File({"Wang plus\x88para\x86" "dropped\x83" "next", "\x86x\x82tab\xA0high"});
  EXPECT_EQ(Read(wang, 27), "Wang plus" + P + "para" + P + "next\ttab high");
  EXPECT_EQ(Open(std::string(1536, '\0'), 27), 2);
}

}  // namespace
}  // namespace brev::engine
