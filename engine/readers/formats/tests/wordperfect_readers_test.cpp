/*
 * Each test builds WordPerfect bytes in memory with the maker helpers, opens them through the
 * shared fixture under a format number, and compares the characters the reader gives with an
 * expected string. The cases run from single codes, over recognition and refusal and documents
 * inside compound files, to text that version 6 keeps in packets outside the body. One test seeks
 * back to each noted position to prove that it is enough to resume reading. Config() and
 * Database() are changed between opens, so the order of steps within a test matters.
 */
#include "engine/readers/formats/wordperfect_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/frame/database_state.h"
#include "compound_file_maker.h"
#include "reader_test_support.h"
#include "test_bytes.h"
#include "wordperfect_maker.h"

namespace brev::engine {
namespace {

using testing::Compound_Node;
using testing::ReaderFixture;
using testing::Wp16;
using testing::Wp5_Code;
using testing::Wp5_Document;
using testing::Wp5_Note;
using testing::Wp6Maker;
using namespace std::string_literals;

using testing::kParagraphMark;

class WordPerfectTest : public ReaderFixture {};

// A document's bytes opened under a format: the open's result and its text.
struct Open_Case {
  std::string bytes;
  std::uint8_t format;
  // The cases here expect 0 for an opened document, 1 for a compound file without a fitting stream
  // and 2 for a document refused by its content.
  int result;
  // Compared only when the open gives 0, so refused cases leave it empty.
  std::string out;
};

TEST_F(WordPerfectTest, WordPerfect5Codes) {
  // The two bytes before the text belong to the carried data and must not be rendered, which is
  // why the expected string uses substr(2).
  const std::string header_text = "\x02\x01"s + "Top line";
  const struct {
    std::string body;
    std::string out;
  } cases[] = {
      {"Hello\rworld\nnext", "Hello world" + kParagraphMark + "next"},
      {"\xC3\x0C\xC3" "bold\xC4\x0C\xC4 \xC3\x08\xC3i\xC3\x0E\xC3u\xC3\x05\xC3x", "\x03" "bold\x02 \x04i\x05u\x02x"},
      {"\xC0\x1B\x01\xC0\xC0x\0\xC0\xC0\x06\x04\xC0\xC0\x1E\x04\xC0\xC0\x01\x09\xC0"s, "\xE1x\x15  "},
      {"a\xC1" + std::string(8, '\0') + "b\xC2" + std::string(10, '\0') + "c", "a\tb\x08" "c"},
      {"x\xA9y\xA0z\x0C" "w\x99v", "x-y z\x0Cw" + kParagraphMark + "v"},
      {"\xC5\1\2\3\xC5" "a\xC8 skipped \xC8" "b", "ab"},
      // A footnote in brackets where it stands; a page end inside it ends a line.
      {"Before" + Wp5_Note("note\x0Ctext") + "after", "Before[note\rtext]after"},
      {"H" + Wp5_Code(0xD5, 0, std::string(18, '\x01') + header_text) + "!", "H[" + header_text.substr(2) + "]!"},
      {"End" + Wp5_Code(0xD9, 2, "\1\1\1endnote") + ".", "End[endnote]."},
      {"t" + Wp5_Code(0xDC, 0, "xx") + "u" + Wp5_Code(0xDC, 1, "") + "v" + Wp5_Code(0xE0, 0, "skipped") + "w",
       "t\ru" + kParagraphMark + "v" + "w"},
      {"cut" + Wp5_Code(0xD5, 0, "short"), "cut"},  // carried text too short for its code
  };
  for (const auto& c : cases) EXPECT_EQ(Read(Wp5_Document(c.body), 6), c.out) << c.body;

  // A page number code sets the engine's page.
  EXPECT_EQ(Open(Wp5_Document("a" + Wp5_Code(0xD3, 4, "\0\0\x07\x80"s) + "b"), 6), 0);
  // The code leaves no character of its own between the letters around it.
  EXPECT_EQ(Characters(), "ab");
  EXPECT_EQ(reader_.page, 7);
  // Wide lines keep soft returns as line ends.
  const auto wide_width = Database().wide_width;
  // With the wide-lines flag and this width the soft return survives; the first case above has the
  // same byte turned into a space.
  Database().wide_width = 102;
  EXPECT_EQ(Read(Wp5_Document("one\rtwo"), 6, rule_flag::kWideLines), "one\rtwo");
  // EXPECT_EQ does not leave the test when it fails, so the saved width is put back either way.
  Database().wide_width = wide_width;
}

TEST_F(WordPerfectTest, RecognitionAndTheFourPointTwoOrdinal) {
  const std::string wp5 = Wp5_Document("Five" + Wp5_Note("fn"));
  std::string encrypted = wp5;
  // A nonzero byte at offset 12 alone must be enough to refuse the document, under either format
  // number.
  encrypted[12] = 1;
  std::string other_type = wp5;
  other_type[9] = 11;
  // Format 6 demands a known head, so "plain text" gives 2. Format 10 also takes text without one,
  // as the last row shows, yet still refuses an encrypted version 5 document.
  const Open_Case cases[] = {
      {wp5, 6, 0, "Five[fn]"},
      {wp5, 10, 0, "Five[fn]"},  // read as what it is
      {encrypted, 6, 2, ""},
      {encrypted, 10, 2, ""},
      {other_type, 6, 2, ""},
      {"plain text", 6, 2, ""},
      {"4.2 text\xC0" + std::string(5, 'x') + "\xE1\x41\xE1\xE1\x05\xE1\xD1 var \xD1 \x9D" "b\x9C\xA9\n"s,
       10, 0, "4.2 text A   \x03" "b\x02-" + kParagraphMark},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Open(c.bytes, c.format, 0, "DOC.WP"), c.result) << c.out;
    if (c.result == 0) {
      EXPECT_EQ(Characters(), c.out);
    }
  }
}

// A WordPerfect document saved inside a compound file lies in its stream
// "PerfectOffice_Main"; a compound file is no plain file of a format
// without streams.
TEST_F(WordPerfectTest, CompoundFilesAreReadThroughTheirStream) {
  // Wraps the bytes as the single stream of a new compound file, so a case differs only in the
  // stream's name and content.
  const auto compound = [](const std::string& stream, const std::string& bytes) {
    const auto file = testing::Make_Compound_File({Compound_Node::Stream(stream, bytes)});
    return std::string(file.begin(), file.end());
  };
  Wp6Maker maker;
  maker.Summary({{17, "", "Harbour Plans"}});
  const std::string wp6 = maker.Document("Six" + "\x80"s + "words");
  const Open_Case cases[] = {
      {compound("PerfectOffice_Main", Wp5_Document("Five" + Wp5_Note("fn"))), 6, 0, "Five[fn]"},
      {compound("PerfectOffice_Main", Wp5_Document("Five")), 10, 0, "Five"},
      {compound("PerfectOffice_Main", wp6), 6, 0, "Six words"},
      {compound("PerfectOffice_Main", wp6), format::kAuto, 0, "Six words"},
      {compound("Other", Wp5_Document("Five")), 6, 1, ""},
      {compound("Other", "plain words"), 2, 1, ""},  // no storage text read raw
      {compound("Other", "printable words"), 32, 0, ""},  // a spreadsheet without a workbook: the plain file
  };
  for (const auto& c : cases) {
    // The format is a std::uint8_t, which a stream would print as a character; int{} makes the
    // message show its number.
    EXPECT_EQ(Open(c.bytes, c.format, 0, "DOC.WPD"), c.result) << c.out << " as " << int{c.format};
    // The spreadsheet row opens with result 0 but states no text, so an empty expectation is
    // skipped here and not compared.
    if (c.result == 0 && !c.out.empty()) {
      EXPECT_EQ(Characters(), c.out);
    }
  }
  // Set only after the table has run, so those opens are made without titles being asked for.
  Config().meta_titles = true;
  EXPECT_EQ(Open(compound("PerfectOffice_Main", wp6), 6, 0, "DOC.WPD"), 0);
  EXPECT_EQ(reader_.meta_title, "Harbour Plans") << "the summary packet found inside the stream";
  EXPECT_EQ(Characters(), "Six words");
}

TEST_F(WordPerfectTest, WordPerfect6TextNotesAndSummary) {
  Wp6Maker maker;
  const std::uint16_t note = maker.Text_Packet("the\x80note");
  // The note code will name this packet, which in turn names the text packet, so the text is
  // reached in two steps.
  const std::uint16_t chain = maker.Packet(27, Wp16(0) + Wp16(note));
  const std::uint16_t loop = maker.Packet(27, Wp16(0) + Wp16(3));  // a chain that names itself
  // The packet above names number 3. Unless it received that number itself, it would not point to
  // itself and the endless-chain case would go untested, hence ASSERT.
  ASSERT_EQ(loop, 3);
  // Field 3 must not show up in the summary text, and field 120 is shown under the label given
  // with it, "Dept".
  maker.Summary({{5, "", "Ada Author"}, {17, "", "Harbour Plans"}, {3, "", "not kept"}, {120, "Dept", "Ports"}});
  const std::string body = "A\x80" "B\x20\xCF" "c\xCC" "d" + Wp6Maker::Carrying_Code(0xD6, 0, note) + "e" +
                           Wp6Maker::Carrying_Code(0xD7, 2, chain) + "f" + Wp6Maker::Carrying_Code(0xD6, 1, 0) + "g" +
                           Wp6Maker::Carrying_Code(0xD6, 2, loop) + "h" + "\xF2\x0C\xF2" "bold\xF3\x0C\xF3" +
                           "\xF1\x00\0\0\xF1hidden\xF1\x01\0\0\xF1shown"s + "\xF0\x1B\x01\xF0\x41\x00\xD0\x04"s +
                           Wp16(4) + "i";
  const std::string document = maker.Document(body);

  // The note text appears twice, once directly and once through the chain. The self-naming packet
  // adds nothing between "g" and "h", and "hidden" is dropped between its two F1 codes.
  const std::string text = "A B\xDF c" + kParagraphMark + "d[the note]e[the note]f]g" "h\x03" "bold\x02" "shown\xE1" "A" + kParagraphMark + "i";
  EXPECT_EQ(Read(document, 6), text);

  Config().summary_indexing = true;
  Config().meta_titles = true;
  EXPECT_EQ(Open(document, 6), 0);
  EXPECT_EQ(Characters(), "Author: Ada Author" + kParagraphMark + "Title: Harbour Plans" + kParagraphMark + "Dept: Ports" + kParagraphMark + text);
  EXPECT_EQ(reader_.meta_title, "Harbour Plans");
  // Only the summary text is switched off; the title must still arrive, since it hangs on
  // meta_titles alone.
  Config().summary_indexing = false;
  EXPECT_EQ(Open(document, 6), 0);
  EXPECT_EQ(Characters(), text);
  EXPECT_EQ(reader_.meta_title, "Harbour Plans");
}

// Every reader position noted while reading leads back to the same rest of
// the document, inside carried text too: the readers keep no state beside it.
TEST_F(WordPerfectTest, PositionsLeadBackToTheSameRest) {
  Wp6Maker six;
  const std::uint16_t note = six.Text_Packet("in\x80the\x80note\x80text");
  // The document mixes carried text and a hidden stretch, so positions are noted inside the note
  // and on both sides of the hidden words.
  const std::string wp6 = six.Document("Start\x80" + Wp6Maker::Carrying_Code(0xD6, 0, note) +
                                       "\xF1\x00\0\0\xF1hid\xF1\x01\0\0\xF1" "end\x80of\x80text"s);
  const std::string wp5 = Wp5_Document("Start " + Wp5_Note("in the note text") + " end of text");
  for (const std::string& document : {wp6, wp5}) {
    ASSERT_EQ(Open(document, 6), 0);
    std::vector<ReaderPosition> positions;
    std::string whole;
    while (reader_.current != rc::kEnd) {
      whole.push_back(static_cast<char>(reader_.current));
      // The position noted beside character k lies behind it: after seeking to the first one, the
      // next read gives "t" of "Start", and the rest equals whole.substr(1).
      positions.push_back(reader_.position);
      Read_Reader_Character(reader_);
    }
    // Guards against a reader that ends early, which would leave the loop below with little or
    // nothing to check.
    ASSERT_GT(whole.size(), 20u);
    // The last position is left out because no character follows it.
    for (std::size_t k = 0; k + 1 < positions.size(); ++k) {
      Seek_Document_Reader(reader_, positions[k].offset, positions[k].secondary, positions[k].tertiary);
      Read_Reader_Character(reader_);
      EXPECT_EQ(Characters(), whole.substr(k + 1)) << k;
    }
  }
}

TEST(WordPerfectCharacters, SetsByNumber) {
  // Several rows stand on both sides of a set's end: in set 1, number 85 gives 0xFD and 86 a
  // blank. A negative number gives a blank too.
  const struct {
    int set, number;
    std::uint8_t out;
  } cases[] = {{1, 0, 0x60}, {1, 85, 0xFD}, {1, 86, ' '}, {3, 47, 0xD8}, {4, 37, 0xF8},
               {6, 39, 0x78}, {8, 50, 0xEA}, {8, 51, ' '}, {2, 0, ' '},  {1, -1, ' '}};
  for (const auto& c : cases) EXPECT_EQ(WordPerfect_Character(c.set, c.number), c.out) << c.set << "," << c.number;
}

}  // namespace
}  // namespace brev::engine
