#include "engine/readers/formats/legacy_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "legacy_maker.h"
#include "reader_test_support.h"
#include "test_bytes.h"

namespace brev::engine {
namespace {

using testing::Dca_Document;
using testing::DisplayWrite_File;
using testing::Ebcdic;
using testing::ReaderFixture;
using testing::Text_Field;
using namespace std::string_literals;

using testing::kParagraphMark;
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
       15, "first" + kParagraphMark + std::string(600, 'x') + "y last"},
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
  const std::string out = "Line one" + kParagraphMark + "Line two\rthree-x \tend\x0C";
  EXPECT_EQ(Read(testing::Dos_Word_Document(text), 5), out);
  EXPECT_EQ(Read(testing::Dos_Word_Document(text), 46), out);
  EXPECT_EQ(Read(testing::Works_Document(text), 34), out);
  EXPECT_EQ(Open(testing::Works_Document(text).substr(1), 34), 2);
  EXPECT_EQ(Open("\x31\xBE\x00\x00\x00\xAC\x00\x00"s + std::string(200, 'x'), 5), 2);
}

TEST_F(LegacyReadersTest, XyWriteAndProWrite) {
  // Guillemets hold commands: nothing of them is read.
  EXPECT_EQ(Read("a\xAE" "cmd\xAE" "nested\xAF" "x\xAF" "b~c\xFF" "123d\re\x01\x90" "f\xAE" "open to the end", 11),
            "abcd" + kParagraphMark + "e  f");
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
       "soft line" + kParagraphMark + "word a.bbold \x01\tx !"},
      // A dot command's line is dropped up to its paragraph mark.
      {".pa\r\nText\r\n.he header line\r\nmore", 3, kParagraphMark + "Text" + kParagraphMark + kParagraphMark + "more"},
      // A soft hyphen joins the word across the line end.
      {"hy\x1F\r\nphen", 3, "hyphen"},
      {"text\x1Amore", 3, "text"},
      {".dot command that never ends", 3, ""},
      {"\x1D\x7D\x00"s + std::string(125, '\x55') + "Five text", 12, " Five text"},
      // WordStar 2000: 7F 01 7F ends the document even when bytes follow.
      {"Para\x0Aline\x7F\x14\x7Findent\x7Flong code\x7F\x09x\r\x7F\x01\x7F" "after", 13,
       "Para" + kParagraphMark + "line\x08indent \tx"},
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
            "Page one" + kParagraphMark + "tab\tx" "y" + kParagraphMark + "z" + std::string(600, 'w') + "\x0CPage two-end\x0C");
  // Every page of a longer document is read.
  EXPECT_EQ(Read(testing::MultiMate_File({"p1", "p2", "p3", "p4", "p5", "p6"}), 4),
            "p1\x0Cp2\x0Cp3\x0Cp4\x0Cp5\x0Cp6\x0C");
  std::string looping = testing::MultiMate_File({"loop"});
  looping.replace(2 * 512, 2, std::string("\x02\x00", 2));  // the block names itself
  EXPECT_EQ(Read(looping, 4), "loop");
  EXPECT_EQ(Open(std::string(1024, '\0'), 4), 2);

  const std::string wang =
      testing::Wang_Plus_File({"Wang plus\x88para\x86" "dropped\x83" "next", "\x86x\x82tab\xA0high"});
  EXPECT_EQ(Read(wang, 27), "Wang plus" + kParagraphMark + "para" + kParagraphMark + "next\ttab high");
  EXPECT_EQ(Open(std::string(1536, '\0'), 27), 2);
}

TEST_F(LegacyReadersTest, WangWordProcessing) {
  // Pages from the page list, a page running over chained blocks, dropped
  // runs, high bytes as blanks.
  const std::string first = "Wang page\x86" "dropped\x83" "x\x86y\x82" "tab\xA0" + std::string(1500, 'w') + "!";
  EXPECT_EQ(Read(testing::Wang_File({first, "second page"}), 16),
            "Wang page" + kParagraphMark + "x\ttab " + std::string(1500, 'w') + "!second page");
  EXPECT_EQ(Read(testing::Wang_File({"p1 ", "p2 ", "p3 ", "p4 ", "p5 ", "p6"}), 16), "p1 p2 p3 p4 p5 p6");
  // A block chain that comes back to itself ends after as many steps as the
  // file has blocks.
  std::string looping = testing::Wang_File({"loop"});
  looping.replace(2 * 1024 - 2, 2, std::string("\x01\x00", 2));
  looping[1024 + 0x50 + 4] = 'x';
  const std::string walked = Read(looping, 16);
  EXPECT_EQ(walked.substr(0, 5), "loopx");
  EXPECT_LE(walked.size(), 3 * 1022u);
  // A page list naming blocks beyond the file, or nothing, reads as empty.
  std::string beyond = testing::Wang_File({"text"});
  beyond[264] = 9;
  EXPECT_EQ(Read(beyond, 16), "");
  EXPECT_EQ(Read(std::string(100, '\0'), 16), "");
}

TEST_F(LegacyReadersTest, FrameworkFrames) {
  using testing::Framework_Frame;
  const std::string moved_head = std::string(4, '\0') + "\x02\x00"s;  // text starts at unit 3 of the frame
  const std::string frames = testing::Framework_File({
      Framework_Frame(4, "Outline"),
      Framework_Frame(0, "Text\0\x81\x01\0line\x05two\0\x0C\0\rafter\r"s),
      Framework_Frame(0x0C, "not text"),
      Framework_Frame(0, ""),
      Framework_Frame(9, "Box", "\x01\x00"s),
      Framework_Frame(9, "Container"),
      Framework_Frame(0, std::string(32, 'j') + "moved", moved_head),
  });
  // Every frame with text begins a paragraph; a code beginning with 0x81 is
  // a paragraph mark, a CR after a code beginning with 0x0C is dropped.
  EXPECT_EQ(Read(frames, 18), kParagraphMark + "Outline" + kParagraphMark + "Text" + kParagraphMark + "line two" + "after\r" + kParagraphMark + "Container" + kParagraphMark + "moved");
  // A frame linking to itself ends the document.
  std::string looping = testing::Framework_File({Framework_Frame(0, "again")});
  looping[48] = 0;
  EXPECT_EQ(Read(looping, 18).substr(0, 7), kParagraphMark + "again" + kParagraphMark);
  EXPECT_EQ(Open(std::string(48, '\0'), 18), 2);
}

TEST_F(LegacyReadersTest, ManuscriptUniplexAndAmiPro) {
  const std::string manuscript =
      "*r2 header\r\nXskipped line\r\nTFirst \x12\x01\x00" "bold\x12\x00\x00 text\x1E" "and\x1Atab\x00\r\n"
      "TSecond\x13" "1(\r\nXnot this\r\nTnote words\x00hidden\x13)after\x00\r\n"
      "TThird\x13" "2x(gone\x13)shown\x1D\x01Zend\x10xy\xF0\x00\r\nXno more text lines"s;
  EXPECT_EQ(Read(manuscript, 14), "First \x03" "bold\x02 text and\ttab" + kParagraphMark + "Second[note words]after" + kParagraphMark +
                                      "Third" "shown" + kParagraphMark + "end\t " + kParagraphMark);
  EXPECT_EQ(Open("*R3\r\nTtext", 14), 2);

  const std::string uniplex =
      "Title line\n.dot command line\nbody text\n\nnew para\n@@ control line\nmail a@b\n\x89tab\x8A" "end\xA0x\r";
  EXPECT_EQ(Read(uniplex, 37), "Title line\r\rbody text\r" + kParagraphMark + "new para\r\rmail a@b\r\ttab" + kParagraphMark + "end x");

  const std::string head = "[ver]\r\n\t4\r\n[sty]\r\nstyles\r\n";
  const std::string ami = head +
      "\r\n[edoc]\r\n@Body Text@First line\r\ncontinues\r\n\r\n<+!>bold<-!> <<x<> <;> <\\a> <:F note text>after"
      "\r\n\r\n@@at start>ignored";
  EXPECT_EQ(Read(ami, 30), "First linecontinues" + kParagraphMark + "bold <x> > \xE1 " + kParagraphMark + " note textafter" + kParagraphMark + "@at start");
  // Without its text marker a file holds no text.
  EXPECT_EQ(Read(head + "[edoc] no marker line\r\n\r\n", 30), "");
  EXPECT_EQ(Open("[ver]\r\n\t3\r\n\r\n[edoc]\r\n", 30), 2);
}

TEST_F(LegacyReadersTest, OpenAccessQAndAAndMass11) {
  EXPECT_EQ(Read(testing::Open_Access_Document("Hi\x01" "abcdX\x1Fthere\x1E\x00line\rpara\xFF\x85z\x05\tq"s), 22),
            "HiX there-\rline" + kParagraphMark + "para zq");
  EXPECT_EQ(Open("\x03LT3" + std::string(1100, 'x'), 22), 2);

  // Q&A: the text between its offsets; the codes after 0xFF.
  EXPECT_EQ(Read(testing::QA_Document("Hello\xFF\x01World\xFF\x80" "bold\xFF\x90\x05x\xFF\x77y\xFF\x81u\xC9", "after"),
                 24),
            "Hello" + kParagraphMark + "World\x03" "bold\x02 xy\x05u ");
  std::string beyond = testing::QA_Document("cut short");
  beyond.replace(31, 4, testing::Little32(1000));
  EXPECT_EQ(Read(beyond, 24), "cut short");
  beyond.replace(27, 4, testing::Little32(5000));
  EXPECT_EQ(Open(beyond, 24), 2);
  EXPECT_EQ(Open("TBXP" + std::string(100, 'x'), 24), 2);
  // "FFFFIIII" files hold their text as printable runs.
  const std::string runs = Read("FFFFIIII\x01\x02" "first run\x00\x01" "ab\x00second run\x00"s, 24);
  EXPECT_NE(runs.find("first run"), std::string::npos) << runs;
  EXPECT_NE(runs.find("second run"), std::string::npos);
  EXPECT_EQ(runs.find("ab"), std::string::npos);

  using testing::Mass11_Record;
  const std::string mass11 = testing::Mass11_Document(
      Mass11_Record(3, "Hello world") + Mass11_Record(4, "") + Mass11_Record(5, "dropped") +
      Mass11_Record(6, "\x85\x04 TxP\x83 plain \x81\x04TT\x89\x04\xAA" "C\x83 ok\x01") + Mass11_Record(11, "end") +
      Mass11_Record(20, "other"));
  EXPECT_EQ(Read(mass11, 29), "Hello world\r" + kParagraphMark + "\t\x0C plain \tT\x08 okend\r");
  EXPECT_EQ(Open("\x5B" + std::string(600, '\0'), 29), 2);
}

}  // namespace
}  // namespace brev::engine
