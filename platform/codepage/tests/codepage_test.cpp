#include "codepage/codepage.h"

#include <gtest/gtest.h>

namespace cp = brev::codepage;

TEST(Cp1252Utf8, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8 = cp::Cp1252ToUtf8(all);
  EXPECT_EQ(cp::Utf8ToCp1252(utf8), all);
}

TEST(Cp1252Utf8, KnownCharacters) {
  struct Case { std::string ansi, utf8; } cases[] = {
      {"\x80", "\xE2\x82\xAC"},           // euro sign
      {"\x81", "\xC2\x81"},               // undefined byte kept as C1 control
      {"\x9F", "\xC5\xB8"},               // Y with diaeresis
      {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},  // été
      {"\x93Q\x94", "\xE2\x80\x9CQ\xE2\x80\x9D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp::Cp1252ToUtf8(c.ansi), c.utf8);
    EXPECT_EQ(cp::Utf8ToCp1252(c.utf8), c.ansi);
  }
}

TEST(Cp1252Utf8, UnmappableAndInvalidBecomeQuestionMarks) {
  EXPECT_EQ(cp::Utf8ToCp1252("a\xE2\x88\x9E" "b"), "a?b");   // infinity sign: not in 1252
  EXPECT_EQ(cp::Utf8ToCp1252("\xF0\x9F\x98\x80"), "?");       // outside the BMP
  EXPECT_EQ(cp::Utf8ToCp1252("x\xC3"), "x?");                 // truncated sequence
  EXPECT_EQ(cp::Utf8ToCp1252("\xC0\xAF"), "??");              // overlong '/'
  EXPECT_EQ(cp::Utf8ToCp1252("\xE9t\xE9"), "?t?");            // raw 1252 is not UTF-8
}

TEST(Oem437, ToAnsi) {
  EXPECT_EQ(cp::OemToAnsi("\x8E\x99\x9A\xE1\xF8\xFF"), "\xC4\xD6\xDC\xDF\xB0\xA0");  // ÄÖÜß° nbsp
  EXPECT_EQ(cp::OemToAnsi("\x9F\xAB\xE6"), "\x83\xBD\xB5");                        // ƒ ½ µ
  EXPECT_EQ(cp::OemToAnsi("\xDA\xC4\xBF\xB3\xBA\xCD\xC5\xBC"), "+-+\xA6\xA6-++");  // frames stay readable
  EXPECT_EQ(cp::OemToAnsi("\xB0\xDB\xE0"), "???");  // shades, blocks and Greek: no 1252 form
  EXPECT_EQ(cp::OemToAnsi("Plain 123"), "Plain 123");
}

TEST(Oem437, ToOemAndBack) {
  EXPECT_EQ(cp::AnsiToOem("\xC4\xE9\xF1"), "\x8E\x82\xA4");  // Ä é ñ
  EXPECT_EQ(cp::AnsiToOem("\x80\xC0\xA9"), "???");         // € À © have no 437 form
  // Every 1252 byte with a 437 form comes back unchanged.
  for (int b = 0; b < 256; ++b) {
    char ansi = static_cast<char>(b);
    char oem = cp::AnsiToOem(ansi);
    if (oem != '?') {
      EXPECT_EQ(cp::OemToAnsi(oem), ansi) << b;
    }
  }
}

TEST(Case1252, UpperAndLower) {
  EXPECT_EQ(cp::ToUpper1252("abc xyz \xE9\xE0\xFE\x9A\x9C\x9E\xFF"), "ABC XYZ \xC9\xC0\xDE\x8A\x8C\x8E\x9F");
  EXPECT_EQ(cp::ToLower1252("ABC XYZ \xC9\xC0\xDE\x8A\x8C\x8E\x9F"), "abc xyz \xE9\xe0\xFE\x9A\x9C\x9E\xFF");
  // No case partner: sharp s, micro, division and multiplication signs.
  EXPECT_EQ(cp::ToUpper1252("\xDF\xB5\xF7"), "\xDF\xB5\xF7");
  EXPECT_EQ(cp::ToLower1252("\xD7"), "\xD7");
  EXPECT_TRUE(cp::EqualsNoCase1252("Caf\xE9", "CAF\xC9"));
  EXPECT_FALSE(cp::EqualsNoCase1252("Cafe", "Caf\xE9"));
  EXPECT_FALSE(cp::EqualsNoCase1252("ab", "abc"));
}
