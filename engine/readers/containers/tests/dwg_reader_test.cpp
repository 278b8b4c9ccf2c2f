/*
 * Checks that drawings built in memory by DwgMaker come back as the expected text, and that broken
 * ones are refused. The helpers turn one text or attribute into an object's bytes; a test hands
 * these to a maker, takes the whole drawing from File() and opens it through the fixture's
 * reader_. Two further tests call the text decoding and the modular number readers directly on
 * hand-written input.
 */
#include "engine/readers/containers/dwg_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dwg_maker.h"
#include "engine/readers/containers/dwg_bit_stream.h"
#include "reader_test_support.h"

namespace brev::engine {
namespace {

using testing::Dwg_Entity;
using testing::Dwg_Text_Fields;
using testing::DwgMaker;
using testing::ReaderFixture;

constexpr std::uint8_t kDrawing = 55;

// The bits need a named variable, because Dwg_Text_Fields takes a non-const reference, appends to
// it and returns it. Bytes() then fills the last byte up with zero bits.
std::vector<std::uint8_t> Text(bool ac1015, const std::string& text, std::uint8_t flags = 0) {
  auto bits = Dwg_Entity(ac1015, 1);
  return Dwg_Text_Fields(bits, ac1015, text, flags).Bytes();
}

// The value goes first as the common text fields, then three zero BS fields and the tag. The
// prompt is written only for a definition and is otherwise ignored.
std::vector<std::uint8_t> Attribute(bool ac1015, bool definition, const std::string& value, const std::string& tag,
                                    const std::string& prompt = "") {
  auto bits = Dwg_Entity(ac1015, definition ? 3 : 2);
  Dwg_Text_Fields(bits, ac1015, value);
  bits.BS(0).BS(0).BS(0).T(tag);
  if (definition) bits.BS(1).RC(0).T(prompt);
  return bits.Bytes();
}

std::vector<std::uint8_t> Mtext(bool ac1015, const std::string& text) {
  auto bits = Dwg_Entity(ac1015, 44);
  // A BD of 0.0 takes 2 bits while 7.5 takes 2 + 64, so a reader that assumed one width for these
  // eleven numbers would miss the text.
  for (int i = 0; i < 11; ++i) bits.BD(i == 3 ? 7.5 : 0.0);
  bits.BS(1).BS(5).BD(0).BD(1);
  return bits.T(text).Bytes();
}

class DwgReaderTest : public ReaderFixture {
 protected:
  // The memory image a drawing renders into, byte for byte.
  std::string Image(const std::string& file) {
    // reader_ stays open after this, so a caller that opens another file has to close it first.
    EXPECT_EQ(Open(file, kDrawing, 0, "PLAN.DWG"), 0);
    // The length is passed along because the image holds zero bytes, at which a plain C string
    // would end.
    return std::string(reinterpret_cast<const char*>(reader_.image.buffer.data()),
                       static_cast<std::size_t>(reader_.image.length));
  }
};

TEST(DwgTextTest, DecodeTable) {
  // Expected strings are split, as in "\xF8" "50", because a hex escape takes in every hex digit
  // that follows it. A \U+ code with a bad digit loses only its prefix, one cut off by the end of
  // the text vanishes, and U+4E2D becomes '?'.
  const struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"%%c50", "\xF8" "50"},
      {"100%%d", "100\xB0"},
      {"50%", "50%"},
      {"5%%p1", "5\xB1" "1"},
      {"%%%", "\xF8"},
      {"%%x %a", "%%x %a"},
      {"\\A1;\\H2.5;Hello\\PWorld", "Hello\rWorld"},
      {"caf\\U+00E9", "caf\xE9"},
      {"\\U+00G9", "00G9"},
      {"\\U+20AC and \\U+4E2D", "\x80 and ?"},
      {"\\Uxyz", "yz"},
      {"\\M+18140!", "\x81\x40!"},
      {"\\M+1Z1", "1"},
      {"a\\\\b\\Lunder\\l\\{x\\}", "a\\bunderx"},
      {"\\fArial|b1;bold", "bold"},
      {"open \\U+00", "open "},
      {"end\\", "end"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode_DWG_Text(c.in), c.out) << c.in;
}

TEST(DwgTextTest, ModularNumbers) {
  // The same bytes are read both ways. In a modular char 0x80 means more bytes follow and 0x40 in
  // the last byte means negative: 0x45 is -5, and 72 needs the two bytes C8 00 because its own
  // 0x40 bit would read as a sign. A modular short works on little-endian 16-bit words with 15
  // data bits where another follows: 01 80 01 00 is 1 + (1 << 15) = 32769.
  const struct {
    std::vector<std::uint8_t> bytes;
    std::int64_t character, short_value;
  } cases[] = {
      {{0x05, 0x00}, 5, 5},
      {{0x45, 0x40}, -5, -0x45},
      {{0xC8, 0x00}, 72 + (0 << 7), 200},
      {{0x81, 0x01}, 129, 0x181 & 0x3FFF},
      {{0x01, 0x80, 0x01, 0x00}, 1, 1 + (1 << 15)},
  };
  for (const auto& c : cases) {
    std::size_t at = 0;
    EXPECT_EQ(Read_Modular_Char(c.bytes, at, c.bytes.size()), c.character);
    at = 0;
    EXPECT_EQ(Read_Modular_Short(c.bytes, at), c.short_value);
  }
}

TEST_F(DwgReaderTest, TextsOfBothLayouts) {
  // The lower-case version must open just like an upper-case one.
  for (const char* version : {"AC1012", "AC1014", "ac1015"}) {
    const bool ac1015 = std::string(version) == "ac1015";
    DwgMaker maker(version);
    maker.Object(Text(ac1015, "First %%c50"));
    maker.Object(Text(ac1015, ""));                 // empty: not listed
    maker.Object(Dwg_Entity(ac1015, 19).Bytes());   // a line: not a text object
    // 0x1F sets the five bits that Dwg_Text_Fields tests, so each optional field is absent at
    // once.
    maker.Object(Text(ac1015, "Second", 0x1F), 200);  // flags leave fields out; size 200
    maker.Object(Text(ac1015, "Third", 0x02));
    maker.Object(Mtext(ac1015, "\\A1;\\H2.5;Hello\\PWorld"));
    maker.Object(Attribute(ac1015, false, "12", "NO"));
    maker.Object(Attribute(ac1015, true, "Val", "TAG", "Enter it"));
    maker.Object(Attribute(ac1015, false, "", "EMPTY"));
    auto bad_handle = Dwg_Entity(ac1015, 1, 4);  // a handle with a non-zero code
    maker.Object(Dwg_Text_Fields(bad_handle, ac1015, "dropped").Bytes());
    maker.Object(Text(ac1015, std::string(300, 'x')), 9000);  // too large: skipped
    // With three locators the map's is the last, and the two before it hold zero offsets and
    // sizes.
    const std::string image = Image(maker.File(3));
    EXPECT_EQ(image, "First \xF8" "50" + std::string(1, '\0') + "\rSecond" + std::string(1, '\0') + "\rThird" +
                         std::string(1, '\0') + "\rHello\rWorld" + std::string(1, '\0') + "\r12" +
                         std::string(1, '\0') + " NO" + std::string(1, '\0') + "\rVal" + std::string(1, '\0') + " TAG" +
                         std::string(1, '\0') + " Enter it" + std::string(1, '\0') + "\rEMPTY" + std::string(1, '\0'))
        << version;
    Close_Document_Reader(reader_);
    // Through the reader the closing zero bytes are nothing.
    EXPECT_EQ(Read(maker.File(), kDrawing).substr(0, 22), "First \xF8" "50\rSecond\rThird") << version;
  }
}

TEST_F(DwgReaderTest, DrawingsThatDoNotOpen) {
  DwgMaker good("AC1014");
  good.Object(Text(false, "words"));
  const std::string file = good.File();
  std::string newer = file;
  newer.replace(0, 6, "AC1018");
  std::string no_locators = file;
  no_locators.replace(21, 4, DwgMaker::Le32(0));
  std::string many_locators = file;
  many_locators.replace(21, 4, DwgMaker::Le32(0x10000000));
  std::string map_beyond = file;
  // The locator count lies at 21 and the first locator at 25: a number byte, a 4-byte offset, then
  // the 4-byte size patched here. A size of 2 covers just the section's own length.
  map_beyond.replace(25 + 5, 4, DwgMaker::Le32(1 << 20));
  std::string empty_map = file;
  empty_map.replace(25 + 5, 4, DwgMaker::Le32(2));
  const struct {
    std::string bytes;
    const char* what;
  } cases[] = {{newer, "AC1018"},           {no_locators, "no locators"}, {many_locators, "locators beyond the file"},
               {map_beyond, "map beyond"}, {empty_map, "map without entries"},
               {file.substr(0, 40), "short header"}, {"", "empty file"}};
  for (const auto& c : cases) EXPECT_EQ(Open(c.bytes, kDrawing, 0, "BAD.DWG"), 1) << c.what;
  // The unpatched file opens, so the refusals above come from the changes made to it.
  EXPECT_EQ(Open(file, kDrawing, 0, "GOOD.DWG"), 0);
  EXPECT_EQ(Characters(), "words");
}

}  // namespace
}  // namespace brev::engine
