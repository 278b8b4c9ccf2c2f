/*
 * Checks the engine's small text helpers: letter case, splitting words and paths, packed dates,
 * padding, number conversion, checksums, Base64 and document names. Most are called directly with
 * literal input and compared with exact output. The case and date helpers also depend on the
 * language, code page and date order in State(), which the tests set first and the fixture
 * restores.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame/case_tables.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/international.h"
#include "engine/frame/names.h"
#include "engine/frame/parameters.h"
#include "engine/frame/short_strings.h"
#include "engine_test_support.h"

namespace brev::engine {
namespace {

using testing::EngineFixture;

class TextServicesTest : public EngineFixture {
 protected:
  void TearDown() override {
    State().language = kEuropean;
    State().ansi_code_page = 1252;
    State().date_order = 0;
    EngineFixture::TearDown();
  }
  // Only the first count slots belong to the latest split, so the comparison stops there.
  static std::vector<std::string> Slots(const ParameterList& list) {
    return {list.slots.begin(), list.slots.begin() + list.count};
  }
};

TEST_F(TextServicesTest, UpperCaseCharByLanguageAndCodePage) {
  struct Case {
    uint8_t language;
    uint16_t code_page;
    uint8_t in, out;
  };
  // kEuropean keeps the accent, so 233 becomes 201, while kInsignifAccents folds the same byte to
  // a plain E. The code page decides which letter a byte stands for, and the division sign at 247
  // stays as it is in either.
  const Case cases[] = {
      {kEuropean, 1252, 'q', 'Q'},  {kEuropean, 1252, 233, 201},  // é to É
      {kEuropean, 1252, 247, 247},  {kEuropean, 1252, 255, 159},  // ÷ stays, ÿ to Ÿ
      {kEuropean, 1252, 154, 138},  {kEuropean, 1252, 223, 223},  // š to Š, ß stays
      {kInsignifAccents, 1252, 233, 'E'}, {kInsignifAccents, 1252, 230, 198},  // æ to Æ
      {kInsignifAccents, 1252, 223, 'B'}, {kInsignifAccents, 1252, 158, 158},  // ž stays
      {kInsignifAccents, 1252, 254, 'P'}, {kInsignifAccents, 1250, 232, 'C'},  // č
      {kInsignifAccents, 1250, 179, 'L'}, {kInsignifAccents, 1250, 240, 'D'},
      {kInsignifAccents, 1250, 191, 'Z'}, {kInsignifAccents, 1250, 247, 247},
  };
  for (const Case& c : cases) {
    State().language = c.language;
    State().ansi_code_page = c.code_page;
    EXPECT_EQ(Upper_Case_Char(c.in), c.out) << int(c.language) << "/" << c.code_page << " " << int(c.in);
  }
  EXPECT_EQ(Lower_Case_Char('A'), 'a');
  EXPECT_EQ(Lower_Case_Char(201), 233);
  // The multiplication sign sits among the capitals; adding the usual 32 would turn it into the
  // division sign at 247.
  EXPECT_EQ(Lower_Case_Char(215), 215);
  EXPECT_EQ(Lower_Case_Char(142), 158);  // Ž to ž, though the upper case leaves ž
}

TEST_F(TextServicesTest, UpperCaseStringKeepsDoubleBytePairs) {
  State().language = kJapanese;
  // 0x82 is a lead byte: the "a" after it is its second byte and stays.
  EXPECT_EQ(Upper_Case_String("x\x82" "ab"), "X\x82" "aB");
  State().language = kKorean;
  // The same two bytes are one Korean character, left whole here, but two separate letters under
  // kEuropean below. The literals are split because a hex escape would otherwise take the a as one
  // more digit.
  EXPECT_EQ(Upper_Case_String("\xE0" "a"), "\xE0" "a");
  State().language = kEuropean;
  EXPECT_EQ(Upper_Case_String("\xE0" "a"), "\xC0" "A");
  EXPECT_TRUE(Is_Double_Byte_Language(2));
  EXPECT_FALSE(Is_Double_Byte_Language(6));
  EXPECT_EQ(Oem_To_Ansi("\xC4\x82\x9E"), "-\xE9P");
  EXPECT_EQ(Oem_Member_To_Ansi("A.ZIP (\x82T (1).TXT)"), "A.ZIP (\xE9T (1).TXT)");
}

TEST_F(TextServicesTest, SplitParametersKeepsQuotedTextAndSplitsEquals) {
  ParameterList list;
  Split_Parameters("Name = \"two Words\"", list);
  EXPECT_EQ(Slots(list), (std::vector<std::string>{"NAME", "=", "two Words"}));
  // The same list is used again and holds only the new words. A tab separates words as a blank
  // does, and the empty quotes leave no slot, so X comes fourth.
  Split_Parameters("printer=ascii\t\"\" x", list);
  EXPECT_EQ(Slots(list), (std::vector<std::string>{"PRINTER", "=", "ASCII", "X"}));
  EXPECT_FALSE(Aborted());
}

TEST_F(TextServicesTest, SplitParametersStopsAtTheFortyFirstWord) {
  std::string line;
  // Makes 45 words for 40 slots. The forty-first is not stored but named in the message, and the
  // abort flag goes up.
  for (int i = 1; i <= 45; ++i) line += "w" + std::to_string(i) + " ";
  ParameterList list;
  Split_Parameters(line, list);
  EXPECT_EQ(list.count, 40);
  EXPECT_EQ(list.slots[39], "W40");
  EXPECT_TRUE(Aborted());
  EXPECT_EQ(Message_Area_Text(), " Parameter Limit Exceeded - Please simplify: W41");
}

TEST_F(TextServicesTest, SplitRulePathGivesNameExtensionAndFolders) {
  ParameterList list;
  Split_Rule_Path(".\\docs\\**\\*.doc", list);
  EXPECT_EQ(Slots(list), (std::vector<std::string>{"*", "DOC", ".", "DOCS", "**"}));
  // A closing dot means an empty extension, whereas a name with no dot, as in the next split, gets
  // "*" for its extension.
  Split_Rule_Path("LETTERS\\README.", list);
  EXPECT_EQ(Slots(list), (std::vector<std::string>{"README", "", "LETTERS"}));
  Split_Rule_Path("ABC*", list);
  EXPECT_EQ(Slots(list), (std::vector<std::string>{"ABC*", "*"}));
  Split_Rule_Path("A\\B\\", list);
  EXPECT_EQ(Slots(list), (std::vector<std::string>{"", "", "A"}));
}

TEST_F(TextServicesTest, DosDateTimesPackAndUnpack) {
  DateTimeRecord r{2026, 12, 13, 10, 20, 7};
  int32_t dos = 0;
  Pack_Time(r, dos);
  // Seconds are stored in twos, so 7 is kept as 3 and comes back as 6. The comparison is unsigned
  // because years from 2044 on reach the sign bit of the packed value.
  EXPECT_EQ(static_cast<uint32_t>(dos), ((2026u - 1980) << 25) | (12u << 21) | (13u << 16) | (10u << 11) | (20u << 5) | 3u);
  DateTimeRecord back;
  Unpack_Time(dos, back);
  EXPECT_EQ(back, (DateTimeRecord{2026, 12, 13, 10, 20, 6})) << "seconds keep the two-second resolution";

  // 2023 is not a leap year, so the date does not exist and packs to 0; 1979 does the same because
  // the format counts from 1980.
  Pack_Time(DateTimeRecord{2023, 2, 29, 0, 0, 0}, dos);
  EXPECT_EQ(dos, 0);
  Pack_Time(DateTimeRecord{1979, 1, 1, 0, 0, 0}, dos);
  EXPECT_EQ(dos, 0);
  Unpack_Time(0, back);
  EXPECT_EQ(back, DateTimeRecord{});
  DateTimeRecord now;
  Unpack_Time(Dos_Now(), now);
  EXPECT_EQ(now.second % 2, 0);
}

TEST_F(TextServicesTest, ShortStringHelpers) {
  // Pad_Right cuts a longer string to the width, while Pad_Left returns it whole. Fit_String drops
  // the outer blanks before it pads.
  EXPECT_EQ(Pad_Right("abcdef", 3), "abc");
  EXPECT_EQ(Pad_Right("ab", 4), "ab  ");
  EXPECT_EQ(Pad_Left("abcdef", 3), "abcdef");
  EXPECT_EQ(Pad_Left("ab", 4), "  ab");
  EXPECT_EQ(Fit_String("  ab  ", 4), "ab  ");
  EXPECT_EQ(Trim_Blanks("\t a \t"), "\t a \t") << "only code 32 is a blank";
  EXPECT_EQ(Count_Phrase(0, "Documents"), "No Documents");
  EXPECT_EQ(Count_Phrase(1, "Documents"), "1 Document");
  EXPECT_EQ(Count_Phrase(2, "Documents"), "2 Documents");
  // Zeros fill the width in front of the finished number, so they come before the minus sign.
  EXPECT_EQ(Long_To_Str_Width(-5, 4, true), "00-5");
  EXPECT_EQ(Long_To_Str_Width(42, 5, false), "   42");
  EXPECT_EQ(Unquote("\"a b\""), "a b");
  EXPECT_EQ(Unquote("\"\""), "\"\"");
  EXPECT_EQ(Quote_If_Spaces("a b"), "\"a b\"");
  EXPECT_EQ(Right_Str("abcdef", 2), "ef");
  // Positions count from 1, so the second backslash is at 4, and an empty search string is found
  // at 1.
  EXPECT_EQ(Last_Pos("a\\b\\c", '\\'), 4);
  EXPECT_EQ(Short_String_Pos("", "abc"), 1);
  EXPECT_EQ(Hex_Long(0x1234ABCD), "1234ABCD");

  // The limit is 255 characters. Adding two to 254 would make 256, so neither is added; a single
  // character still fits, and the next is dropped.
  std::string text(254, 'x');
  Append_String(text, "yz");
  EXPECT_EQ(text.size(), 254u) << "an addition that does not fit is dropped";
  Append_Char(text, 'y');
  Append_Char(text, 'z');
  EXPECT_EQ(text.size(), 255u);
}

TEST_F(TextServicesTest, NumberConversions) {
  int32_t value = 0;
  EXPECT_FALSE(Str_To_Long("   ", value));
  // Text that is blank throughout fails and leaves this fixed value in the result.
  EXPECT_EQ(value, -1066);
  EXPECT_TRUE(Str_To_Long(" -123 ", value));
  EXPECT_EQ(value, -123);
  EXPECT_FALSE(Str_To_Long("12a", value));
  int16_t error_position = 0;
  Short_String_To_Long("12a4", value, error_position);
  // The error position counts from 1, so the a in "12a4" is at 3. A number one above the 32-bit
  // maximum is an error too, as is 40000 for 16 bits.
  EXPECT_EQ(error_position, 3);
  Short_String_To_Long("2147483648", value, error_position);
  EXPECT_NE(error_position, 0);
  int16_t small = 0;
  Short_String_To_Int("40000", small, error_position);
  EXPECT_NE(error_position, 0);
}

TEST_F(TextServicesTest, ChecksumShiftsByPositionModuloSix) {
  int32_t sum = 7;
  const uint8_t abc[] = {'a', 'b', 'c'};
  Compute_Checksum(sum, abc, 3);
  // Each byte is shifted left by four bits times its position modulo 6, counting from 1: 97 * 16 +
  // 98 * 256 + 99 * 4096 = 432144. The 7 already in sum is not added in.
  EXPECT_EQ(sum, 432144);
  const uint8_t seven[] = {0, 0, 0, 0, 0, 1, 1};
  Compute_Checksum(sum, seven, 7);
  // Position 6 gives a shift of 0 and position 7 a shift of 4, hence 1 + 16.
  EXPECT_EQ(sum, 1 + 16);
  Compute_Checksum(sum, abc, 0);
  EXPECT_EQ(sum, 0);
}

TEST_F(TextServicesTest, Base64Decoding) {
  EXPECT_EQ(Mime_Decode_Text("c2QuyeT7LBpyurO="), "secret word");
  // The line break between the two groups is skipped, as mail text is commonly wrapped.
  EXPECT_EQ(Mime_Decode_Text("YWJj\r\nZGVm"), "abcdef");
}

TEST_F(TextServicesTest, FormatDateInTheDateOrder) {
  State().date_order = 1;
  EXPECT_EQ(Format_Date(2005, 3, 7), "07-Mar-05");
  // The year is cut to two digits, so 1905 and 2005 look alike in this order; the order with the
  // year first writes all four.
  EXPECT_EQ(Format_Date(1905, 3, 7), "07-Mar-05");
  State().date_order = 2;
  EXPECT_EQ(Format_Date(1890, 12, 31), "1890-Dec-31");
  State().date_order = 0;
  EXPECT_EQ(Format_Date(2005, 3, 7), "Mar-07-05");
  EXPECT_EQ(Format_Date(2005, 13, 7), "InvalidDate");
}

TEST_F(TextServicesTest, CompositeDocumentNames) {
  EXPECT_TRUE(Is_Zip_Member_Name("c:\\a\\docs.zip (read me.txt)"));
  EXPECT_FALSE(Is_Zip_Member_Name("c:\\a\\docs.zip"));
  EXPECT_TRUE(Is_Chm_Member_Name("help.chm (page.htm)"));
  EXPECT_TRUE(Is_Binder_Member_Name("b.obd (x)"));
  EXPECT_TRUE(Is_Dms_Name("dms: 42"));
  EXPECT_TRUE(Is_Mail_Store_Name("mapi: Inbox\\Item"));
  EXPECT_FALSE(Is_Mail_Store_Name("MAPIX: Inbox"));
  EXPECT_TRUE(Is_Msg_Member_Name("c:\\m\\a.msg (att.doc)   [__attach_version1.0_#00000000]"));
  EXPECT_TRUE(Is_Eml_Member_Name("c:\\m\\a.eml (att.doc)   [0]"));
  // A blank alone before the extension does not count as a file name.
  EXPECT_FALSE(Is_Eml_Member_Name("c:\\m\\ .eml (att.doc)   [0]"));

  EXPECT_EQ(Display_Document_Name("c:\\m\\a.msg [part\t1]"), "c:\\m\\a.msg");
  // The bracketed part is dropped, and the number after it moves inside the closing parenthesis.
  EXPECT_EQ(Display_Document_Name("MAPI: Inbox (x) [Subject] (2)"), "MAPI: Inbox (x(2))");
  EXPECT_EQ(Display_Document_Name("c:\\plain [x] [y]"), "c:\\plain");
  EXPECT_EQ(Display_Document_Name("c:\\plain.txt"), "c:\\plain.txt");

  EXPECT_EQ(File_Name_Part("c:\\a\\b.txt"), "b.txt");
  EXPECT_EQ(Directory_Part("c:\\a\\b.txt"), "c:\\a\\");
  EXPECT_EQ(Directory_Part("b.txt"), "");
  // The extension is cut to nine characters, and the dot in the folder name is not mistaken for
  // its start.
  EXPECT_EQ(File_Extension("c:\\a.b\\name.longextension"), "longexten");
  EXPECT_EQ(File_Extension("c:\\a.b\\name"), "");
  // The key is the extension cut to three letters, a blank and the file name, so that names sort
  // by type first.
  EXPECT_EQ(Extension_Sort_Key("c:\\a\\b.html"), "htm b.html");
}

}  // namespace
}  // namespace brev::engine
