/*
 * Tests how typed fields are read from and written to a fixed-length record: texts, numbers, dates
 * and repeated fields. Field describes some bytes of one scratch record, while Put and At reach
 * those bytes directly. A read can thus be checked against known bytes, and a write against what
 * was really stored. Each test starts with a blank record, a fixed date pattern and a handler that
 * collects messages.
 */
#include "core/field_access.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/fcb_table.h"
#include "core/field_at.h"
#include "core/raw_date.h"
#include "core/show_message.h"

namespace brev::core {
namespace {

// Block 80 is never opened by the programs: a private record buffer.
constexpr int16_t kScratchFile = 80;

// Length is that of one element, so a repeated field covers length * repeat bytes from the offset.
// Caption and flags stay empty, as these tests do not use them.
FieldDescriptor Field(int16_t offset, int16_t length, int16_t type, int16_t repeat = 1) {
  return FieldDescriptor{offset, length, type, repeat, kScratchFile, {}, 0, 0};
}

class FieldAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Blanks are the stored form of an empty text, and a blank number reads as 0, so bytes that a
    // test leaves alone have a known meaning.
    std::memset(record(), ' ', 1536);
    // A fixed pattern makes conversions between dates and texts independent of the settings of the
    // machine.
    SetShortDatePatternSource([] { return std::string("dd/MM/yyyy"); });
    // The handler captures this, so TearDown has to remove it before the fixture object is
    // destroyed.
    SetMessageHandler([this](const std::string& prompt, int, const std::string&) {
      messages.push_back(prompt);
      return 1;
    });
  }
  void TearDown() override {
    SetMessageHandler(nullptr);
    SetShortDatePatternSource(nullptr);
  }
  char* record() { return Fcb(layouts::RecordFileNumbered(kScratchFile)).record; }
  // Copies the bytes as they are, without padding or a bounds check; the caller has to stay inside
  // the record.
  void Put(int offset, std::string_view bytes) { std::memcpy(record() + offset, bytes.data(), bytes.size()); }
  std::string At(int offset, int length) { return std::string(record() + offset, length); }

  std::vector<std::string> messages;
};

// Builds the four stored bytes of a date: century, year within the century, month and day, as
// binary numbers and not as digits. 31 December 1999 is 19, 99, 12, 31.
std::string Raw(int c, int y, int m, int d) {
  return {static_cast<char>(c), static_cast<char>(y), static_cast<char>(m), static_cast<char>(d)};
}

// Trailing blanks go whatever their number, and nothing before them does:
// every position of the last non-blank in fields shorter and longer than a
// few words, with blanks and NULs inside.
TEST_F(FieldAccessTest, TextLosesExactlyItsTrailingBlanks) {
  for (const int16_t length : {1, 7, 8, 9, 16, 23, 335}) {
    // Position -1 stands for a field with nothing but blanks, which must read as empty.
    for (int16_t last = -1; last < length; ++last) {
      std::string bytes(static_cast<size_t>(length), ' ');
      // Every third position gets an x, or a NUL where the position is odd. With length 7 and last
      // 6 there is an x at 0, a NUL at 3 and the y at 6, so the expected text is x, four blanks
      // and y.
      for (int16_t i = 0; i <= last; i += 3) bytes[static_cast<size_t>(i)] = i % 2 ? '\0' : 'x';
      if (last >= 0) bytes[static_cast<size_t>(last)] = 'y';
      Put(0, bytes);
      std::string expected = bytes.substr(0, static_cast<size_t>(last + 1));
      std::erase(expected, '\0');
      EXPECT_EQ(FieldText(Field(0, length, kFieldText)), expected) << length << " " << last;
    }
  }
}

TEST_F(FieldAccessTest, GetFieldReadsEachForm) {
  struct Case {
    const char* name;
    int16_t length;
    int16_t type;
    std::string bytes;
    FieldValue expected;
  };
  // Blanks are trimmed before NULs are removed, so "AB  " followed by two NULs keeps its blanks.
  // Date parts out of range roll over: month 13 of 1999 is January 2000, and day 0 of March 2000
  // is 29 February. With century 0 the years split at 50, giving 2045 and 1950.
  const std::vector<Case> cases = {
      {"blank text", 6, kFieldText, "      ", std::string()},
      {"text before NULs", 6, kFieldText, std::string("AB\0\0\0\0", 6), std::string("AB")},
      {"blanks before NULs stay", 6, kFieldText, std::string("AB  \0\0", 6), std::string("AB  ")},
      {"inner NUL removed", 6, kFieldText, std::string("A\0B   ", 6), std::string("AB")},
      {"blank number", 6, kFieldNumber, "      ", int32_t{0}},
      {"zero-padded number", 6, kFieldNumber, "000042", int32_t{42}},
      {"number with blanks", 6, kFieldNumber, " 42   ", int32_t{42}},
      {"negative number", 6, kFieldNumber, "-00042", int32_t{-42}},
      {"fraction to nearest", 6, kFieldNumber, "0012.7", int32_t{13}},
      {"letters read as 0", 6, kFieldNumber, "00A042", int32_t{0}},
      {"NULs read as 0", 6, kFieldNumber, std::string(6, '\0'), int32_t{0}},
      {"no date", 4, kFieldDate, std::string(4, '\0'), std::string(" ")},
      {"plain date", 4, kFieldDate, Raw(19, 99, 12, 31), Date{1999, 12, 31}},
      {"month 13 rolls into next year", 4, kFieldDate, Raw(19, 99, 13, 5), Date{2000, 1, 5}},
      {"day 0 is the last of the month before", 4, kFieldDate, Raw(20, 0, 3, 0), Date{2000, 2, 29}},
      {"day 32 rolls over", 4, kFieldDate, Raw(19, 99, 1, 32), Date{1999, 2, 1}},
      {"month 0 is December before", 4, kFieldDate, Raw(20, 1, 0, 10), Date{2000, 12, 10}},
      {"century 100 is no date", 4, kFieldDate, Raw(100, 5, 1, 1), std::string(" ")},
      {"two-digit year below 50", 4, kFieldDate, Raw(0, 45, 6, 7), Date{2045, 6, 7}},
      {"two-digit year from 50", 4, kFieldDate, Raw(0, 50, 6, 7), Date{1950, 6, 7}},
      {"date of 6 reads its first 4", 6, kFieldDate, Raw(19, 99, 12, 31) + "12", Date{1999, 12, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(100, c.bytes);
    FieldValue value;
    GetField(Field(100, c.length, c.type), value);
    EXPECT_EQ(value, c.expected);
    // FieldText has its own way to the text, and it must agree with the text of the value that
    // GetField gives for the same bytes.
    EXPECT_EQ(FieldText(Field(100, c.length, c.type)), ValueText(c.expected));
  }
  // Unreadable contents, such as letters in a number or a century of 100, are answered with 0 or
  // "no date" and raise no message.
  EXPECT_TRUE(messages.empty());
}

TEST_F(FieldAccessTest, NumberBeyond32BitsIsAnOverflow) {
  // Eleven nines are numeric but beyond 2147483647. They throw, unlike letters, which read as 0.
  Put(0, "99999999999");
  FieldValue value;
  EXPECT_THROW(GetField(Field(0, 11, kFieldNumber), value), std::overflow_error);
}

TEST_F(FieldAccessTest, SetFieldWritesEachForm) {
  struct Case {
    const char* name;
    int16_t length;
    int16_t type;
    FieldValue value;
    std::string expected;
  };
  // Numbers are filled with zeros after the sign, so -7 in four bytes is "-007". A number that is
  // too long loses its last digits: 12345 in three bytes is stored as "123". Whatever gives no
  // date is stored as four NULs, and a longer date field is padded with blanks.
  const std::vector<Case> cases = {
      {"number zero-padded", 3, kFieldNumber, int32_t{7}, "007"},
      {"number from text", 6, kFieldNumber, std::string("42"), "000042"},
      {"negative number", 4, kFieldNumber, int32_t{-7}, "-007"},
      {"overlong number is cut", 3, kFieldNumber, int32_t{12345}, "123"},
      {"non-numeric text in a number field", 4, kFieldNumber, std::string("ab"), "ab  "},
      {"text padded", 6, kFieldText, std::string("AB"), "AB    "},
      {"text cut", 3, kFieldText, std::string("ABCDEF"), "ABC"},
      {"number into text", 5, kFieldText, int32_t{42}, "42   "},
      {"date into text", 10, kFieldText, Date{1999, 12, 31}, "31/12/1999"},
      {"date", 4, kFieldDate, Date{1999, 12, 31}, Raw(19, 99, 12, 31)},
      {"date text", 4, kFieldDate, std::string("31/12/1999"), Raw(19, 99, 12, 31)},
      {"blank date text", 4, kFieldDate, std::string(" "), std::string(4, '\0')},
      {"empty date text", 4, kFieldDate, std::string(), std::string(4, '\0')},
      {"impossible date text", 4, kFieldDate, std::string("31/02/1999"), std::string(4, '\0')},
      {"number into a date", 4, kFieldDate, int32_t{5}, std::string(4, '\0')},
      {"date field of 6", 6, kFieldDate, Date{2001, 2, 3}, Raw(20, 1, 2, 3) + "  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With a filler that no case writes, a byte left unwritten inside the field and a byte
    // overwritten beside it both show.
    std::memset(record(), '#', 1536);
    SetField(Field(200, c.length, c.type), c.value);
    EXPECT_EQ(At(200, c.length), c.expected);
    EXPECT_EQ(At(199, 1), "#");
    EXPECT_EQ(At(200 + c.length, 1), "#");
  }
}

TEST_F(FieldAccessTest, OverlongTextLeavesTheNextFieldIntact) {
  const FieldDescriptor first = Field(0, 50, kFieldText), next = Field(50, 10, kFieldText);
  // The second field is written first, because it starts right behind the first one: ten surplus
  // characters of the 60 would land exactly on it.
  SetField(next, std::string("NEXT"));
  SetField(first, std::string(60, 'x'));
  FieldValue value;
  GetField(first, value);
  EXPECT_EQ(value, FieldValue(std::string(50, 'x')));
  GetField(next, value);
  EXPECT_EQ(value, FieldValue(std::string("NEXT")));
}

TEST_F(FieldAccessTest, DateRoundTripsThroughTheRecord) {
  const FieldDescriptor date = Field(10, 4, kFieldDate);
  // The outer dates equal MinKeyDate and MaxKeyDate, the ends of the key range; the middle one is
  // a leap day in a century year.
  for (Date d : {Date{1755, 1, 1}, Date{2000, 2, 29}, Date{9999, 12, 31}}) {
    SetField(date, d);
    FieldValue value;
    GetField(date, value);
    EXPECT_EQ(value, FieldValue(d));
  }
}

TEST_F(FieldAccessTest, ArraysKeepOneTrailingBlankAndNuls) {
  const FieldDescriptor texts = Field(0, 3, kFieldText, 4);
  // Elements are three bytes long. Two trailing blanks are dropped, so "X  " reads as "X", but a
  // single one stays, as in "AB ". NULs stay as well, unlike in a plain field.
  Put(0, std::string("X  A  AB ", 9) + std::string("C\0 ", 3));
  // Five old values for a field of four elements: the read must replace them all and cut the list
  // to the repeat count.
  std::vector<FieldValue> values{std::string("old"), std::string("old"), std::string("old"), std::string("old"),
                                 std::string("extra")};
  GetFieldArray(texts, values);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0], FieldValue(std::string("X")));
  EXPECT_EQ(values[1], FieldValue(std::string("A")));
  EXPECT_EQ(values[2], FieldValue(std::string("AB ")));
  EXPECT_EQ(values[3], FieldValue(std::string("C\0 ", 3)));

  // The same characters through a plain field lose the blank.
  Put(20, "X ");
  GetFieldArray(Field(20, 2, kFieldText, 1), values);
  EXPECT_EQ(values[0], FieldValue(std::string("X ")));
  FieldValue plain;
  GetField(Field(20, 2, kFieldText), plain);
  EXPECT_EQ(plain, FieldValue(std::string("X")));
  EXPECT_TRUE(messages.empty());
}

TEST_F(FieldAccessTest, NumberArraysReadAndWrite) {
  const FieldDescriptor numbers = Field(40, 4, kFieldNumber, 3);
  SetFieldArray(numbers, {int32_t{1}, std::string("250"), int32_t{0}});
  EXPECT_EQ(At(40, 12), "000102500000");
  std::vector<FieldValue> values;
  // Blanks out the third element, at 40 + 2 * 4 = 48, to show that a blank element also reads as
  // 0.
  Put(48, "    ");
  GetFieldArray(numbers, values);
  EXPECT_EQ(values, (std::vector<FieldValue>{int32_t{1}, int32_t{250}, int32_t{0}}));
}

TEST_F(FieldAccessTest, AnElementReadsAsAPlainFieldOfItsOwn) {
  const FieldDescriptor numbers = Field(40, 4, kFieldNumber, 3);
  SetFieldArray(numbers, {int32_t{7}, int32_t{8}, int32_t{9}});
  EXPECT_EQ(FieldNumber(FieldElement(numbers, 0)), 7);
  EXPECT_EQ(FieldNumber(FieldElement(numbers, 2)), 9);
  // Element 1 starts at 40 + 1 * 4 = 44, so only the middle four bytes may change.
  SetField(FieldElement(numbers, 1), int32_t{42});
  EXPECT_EQ(At(40, 12), "000700420009");
  EXPECT_EQ(FieldElement(numbers, 1).repeat_count, 1);
  // Valid indexes run from 0 to one less than the repeat count; beyond either end the descriptor
  // would point at bytes of other fields.
  EXPECT_THROW(FieldElement(numbers, 3), std::out_of_range);
  EXPECT_THROW(FieldElement(numbers, -1), std::out_of_range);
}

TEST_F(FieldAccessTest, ShortArrayIsRefusedBeforeAnythingIsWritten) {
  const FieldDescriptor texts = Field(0, 2, kFieldText, 3);
  // Two values for three elements. The count is checked before the first write, so the record is
  // not left half changed.
  EXPECT_THROW(SetFieldArray(texts, {std::string("AA"), std::string("BB")}), std::out_of_range);
  EXPECT_EQ(At(0, 6), "      ");
}

TEST_F(FieldAccessTest, UnfilledDescriptorIsReportedOncePerCallAndAccessGoesOn) {
  // An unfilled descriptor has only zeros. GetField then leaves the caller's variable as it was,
  // and each of the two calls reports once.
  const FieldDescriptor unfilled{};
  FieldValue value = std::string("kept");
  GetField(unfilled, value);
  SetField(unfilled, std::string("X"));
  EXPECT_EQ(value, FieldValue(std::string("kept")));
  EXPECT_EQ(messages, (std::vector<std::string>{"Field infomation structure not initialised",
                                                "Field infomation structure not initialised"}));
  std::vector<FieldValue> values{std::string("x")};
  GetFieldArray(unfilled, values);  // the array operations make no check
  // The repeat count of 0 empties the list, and no third message is added.
  EXPECT_TRUE(values.empty());
  EXPECT_EQ(messages.size(), 2u);
}

TEST_F(FieldAccessTest, ReadsIntoTextAndNumberVariables) {
  // The number lies at 0 to 5, the date at 6 to 9, an empty date at 10 to 13 and the text " 17   "
  // at 14 to 19.
  Put(0, "000042" + Raw(19, 99, 12, 31) + std::string(4, '\0') + " 17   ");
  std::string text;
  GetField(Field(0, 6, kFieldNumber), text);
  EXPECT_EQ(text, "42");
  GetField(Field(6, 4, kFieldDate), text);
  EXPECT_EQ(text, "31/12/1999");
  GetField(Field(10, 4, kFieldDate), text);
  EXPECT_EQ(text, " ");
  int32_t number = -1;
  GetField(Field(14, 6, kFieldText), number);
  EXPECT_EQ(number, 17);
  GetField(Field(16, 4, kFieldText), number);  // "7   " after the text rule, then the number rule
  EXPECT_EQ(number, 7);
  // A date has no reading as a number, so this throws, where letters in a number field would give
  // 0.
  EXPECT_THROW(GetField(Field(6, 4, kFieldDate), number), std::invalid_argument);
}

TEST(StripNulsTest, RemovesEveryNul) {
  // The length is passed because the text starts with a NUL; without it the string would be empty
  // and the test would prove nothing.
  std::string text("\0A\0\0B\0", 6);
  StripNuls(text);
  EXPECT_EQ(text, "AB");
}

}  // namespace
}  // namespace brev::core
