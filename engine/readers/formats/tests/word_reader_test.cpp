/*
 * Tests the Word reader on documents from several generations, built in memory and opened through
 * the fixture. Make_Word lays out the main stream and the piece table, Compound wraps them in a
 * compound file, and ReadWord opens the result and collects its text. Tests of damage build a
 * sound document first and then overwrite single fields, so each refusal has one cause. The two
 * oldest layouts are written by hand into a flat 1,024-byte file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/readers/formats/document_properties.h"
#include "reader_test_support.h"
#include "test_bytes.h"
#include "word_maker.h"

namespace brev::engine {
namespace {

using testing::Compound;
using testing::Compound_Node;
using testing::Make_Word;
using testing::Piece;
using testing::Property_Set;
using testing::Put16;
using testing::Put32;
using testing::ReaderFixture;
using testing::Wide;
using testing::WordStreams;

class WordReaderTest : public ReaderFixture {
 protected:
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
  std::string ReadWord(const std::string& file, std::uint8_t format = 25) {
    EXPECT_EQ(Open(file, format, 0, "DOC.DOC"), 0);
    return Characters();
  }
};

TEST_F(WordReaderTest, Word97PiecesFieldsAndSpecialCharacters) {
  const std::vector<Piece> pieces = {
      {"Page \x13 PAGE \x14" "3\x15" "end\x07" "a\x0C" "b\x0B" "c\x0D", false},
      {Wide(u"x\u2019y\u2013z\u4E00\u00E9\t"), true},
  };
  // The field code between 0x13 and 0x14 is dropped, its result "3" stays, and the closing 0x15
  // shows as a blank. The stated length of 100 exceeds the 33 characters present, so here the
  // pieces end the text.
  const std::string expected = "Page 3 end\x0E" "a\x0D" "b\x0D" "c\x0E" "x\x92y-z?\xE9\x09";
  const WordStreams w = Make_Word(0xA5EC, pieces, 100, 418, 2, false);
  EXPECT_EQ(ReadWord(Compound(w)), expected);
  // The "1Table" flag with only "0Table" present reads "0Table".
  WordStreams flagged = w;
  // Bit 0x02 of byte 11 selects the table stream; bit 0x01 of the same byte marks encryption, as
  // the refusal test uses it.
  flagged.main[11] = 0x02;
  EXPECT_EQ(ReadWord(Compound(flagged, "0Table")), expected);
  EXPECT_EQ(ReadWord(Compound(flagged, "1Table"), 42), expected);
  // Detected among compound files by its stream.
  Write("AUTO.DOC", Compound(w));
  // A fresh state drops the format and position left by the earlier opens.
  reader_ = ReaderState();
  reader_.format = format::kAuto;
  ASSERT_EQ(Open_Document_Reader(reader_, "AUTO.DOC"), 0);
  EXPECT_EQ(Characters(), expected);
}

TEST_F(WordReaderTest, RefusalsGiveWrongType) {
  const std::vector<Piece> pieces = {{"text", false}};
  WordStreams encrypted = Make_Word(0xA5EC, pieces, 4, 418, 2, false);
  encrypted.main[11] = 0x01;
  WordStreams unknown = Make_Word(0xA5EC, pieces, 4, 418, 2, false);
  Put16(unknown.main, 0, 0x1234);
  // One piece needs a table of 4 + 12 = 16 bytes; the extra 5 makes it 21, which fits no whole
  // number of pieces.
  WordStreams bad_length = Make_Word(0xA5EC, pieces, 4, 418, 2, false, 5);
  WordStreams clx_outside = Make_Word(0xA5EC, pieces, 4, 418, 2, false);
  Put32(clx_outside.main, 418, 0x7FFFFFF0);
  for (const std::string& file : {Compound(encrypted), Compound(unknown), Compound(bad_length),
                                  Compound(clx_outside), Compound(Make_Word(0xA5EC, pieces, 4, 418, 2, false), "")}) {
    EXPECT_EQ(Open(file, 25, 0, "DOC.DOC"), 2);
  }
  EXPECT_EQ(Open(std::string("\x9B\xA5", 2), 25, 0, "DOC.DOC"), 2);  // a FIB cut short
}

TEST_F(WordReaderTest, TextNeverExceedsTheFibLengthOrTheStream) {
  WordStreams w = Make_Word(0xA5EC, {{"abcde", false}, {"fghij", false}}, 7, 418, 2, false);
  EXPECT_EQ(ReadWord(Compound(w)), "abcdefg");
  // A piece beyond the stream ends the text with what was gathered.
  w = Make_Word(0xA5EC, {{"abcde", false}, {"fghij", false}}, 10, 418, 2, false);
  WordStreams far = w;
  // The table ends with the second piece's 8-byte descriptor, whose offset field starts 2 bytes
  // in. Bit 0x40000000 keeps the piece 8-bit, and the rest is twice its byte offset.
  const std::size_t second_descriptor = far.table.size() - 8;
  Put32(far.table, second_descriptor + 2, 0x40000000u | 0x00FFFFF0u);
  EXPECT_EQ(ReadWord(Compound(far)), "abcde");
}

TEST_F(WordReaderTest, EarlierGenerations) {
  // Word 6: the piece table in the main stream, a page break as a line end.
  const WordStreams six = Make_Word(0xA5DC, {{"six\x0Cpage", false}}, 8, 352, 2, true);
  EXPECT_EQ(ReadWord(Compound(six, ""), 42), "six\x0Dpage");
  // Word 6 double-byte edition without pieces: 16-bit units, high byte first.
  WordStreams dbcs = Make_Word(0x8098, {}, 3, 352, 2, true);
  // Zeroing the piece table's length makes the reader take the text directly from 1,024, where the
  // unused table bytes are then overwritten. Wide stores U+8140 as 40 81, and the text must give
  // 81 40.
  Put16(dbcs.main, 356, 0);
  dbcs.main.replace(1024, 6, Wide(u"a\u8140\r"));
  EXPECT_EQ(ReadWord(Compound(dbcs, ""), 42), "a\x81\x40\x0E");
  // Word 1: a plain file read directly; 12 is a page end.
  std::string one(1024, '\0');
  Put16(one, 0, 0xA59B);
  Put32(one, 24, 300);
  Put32(one, 52, 9);
  // The 0x13 opens a field that is not closed, so the "x" after it is lost.
  one.replace(300, 9, "one\x0Ctwo\x13x");
  EXPECT_EQ(ReadWord(one), "one\x0Ctwo");
  // Word 2: page table entries after the first are page ends.
  std::string two(1024, '\0');
  Put16(two, 0, 0xA5DB);
  Put32(two, 24, 300);
  Put32(two, 52, 6);
  Put32(two, 130, 600);
  // Two entries take three 4-byte positions and two 10-byte records, 32 bytes in all. The second
  // position, at 604, is 3, so the page end stands in place of "d".
  Put16(two, 134, 4 + 14 * 2);
  Put32(two, 604, 3);
  two.replace(300, 6, "abcdef");
  EXPECT_EQ(ReadWord(two), "abc\x0C" "ef");
}

TEST_F(WordReaderTest, PropertiesComeBeforeTheText) {
  const WordStreams w = Make_Word(0xA5EC, {{"Body", false}}, 4, 418, 2, false);
  std::vector<Compound_Node> sets;
  sets.push_back(Compound_Node::Stream("\x05SummaryInformation",
                                       Property_Set({{2, "Annual report"}, {4, "Jane"}, {9, "unnamed"}})));
  const std::string file = Compound(w, "0Table", sets);
  EXPECT_EQ(ReadWord(file), "Body");
  // Both settings are turned on only after the first read, which shows that the properties are
  // left out by default. Identifier 9 has no label and gives no line.
  Config().summary_indexing = true;
  Config().meta_titles = true;
  EXPECT_EQ(ReadWord(file), "Title: Annual report\x02\x0E" "Author: Jane\x02\x0E\r" + std::string(52, '-') +
                                "\r\rBody");
  EXPECT_EQ(reader_.meta_title, "Annual report");
  // A damaged set adds nothing and reads nothing past its bytes.
  std::string text;
  std::string title;
  // The value starts at 48 + 16 = 64, so 70 bytes keep its type but only half of its length field.
  std::string cut = Property_Set({{2, "Annual report"}}).substr(0, 70);
  Read_Property_Set(std::vector<std::uint8_t>(cut.begin(), cut.end()), false, {true, true}, text, title);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace brev::engine
