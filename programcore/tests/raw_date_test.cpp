/*
 * Checks the conversions between dates, four-byte raw dates and date text, and the formatting of
 * dates by a pattern. The pattern source is state shared by the whole process: the fixture
 * installs a fixed one before each of its cases and takes it away after, so their results do not
 * hang on the machine. One case outside the fixture clears the source and lets the pattern come
 * from a settings file it writes itself.
 */
#include "core/raw_date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

namespace brev::core {
namespace {

class RawDateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetShortDatePatternSource([] { return std::string("dd/MM/yyyy"); });
  }
  void TearDown() override { SetShortDatePatternSource(nullptr); }
};

TEST_F(RawDateTest, TextArgumentIsReplacedByItsDate) {
  FieldValue value = std::string("05/06/2007");
  // Year 2007 splits into 20 and 7; the day is read first because of the fixture's pattern.
  EXPECT_EQ(DateToRawDate(value), std::string({20, 7, 6, 5}));
  EXPECT_EQ(value, FieldValue(Date{2007, 6, 5}));

  FieldValue not_a_date = std::string("soon");
  EXPECT_EQ(DateToRawDate(not_a_date), std::string(kNoRawDate));
  EXPECT_EQ(not_a_date, FieldValue(std::string("soon")));
}

TEST_F(RawDateTest, RawDatesSortInDateOrder) {
  // The first byte decides here, 19 against 20, though every later byte is greater on the left; in
  // the next check only the day byte differs.
  EXPECT_LT(DateToRawDateBytes({1999, 12, 31}), DateToRawDateBytes({2000, 1, 1}));
  EXPECT_LT(DateToRawDateBytes({1755, 1, 1}), DateToRawDateBytes({1755, 1, 2}));
}

// Bytes: century, year of century, month, day; a century or year byte of 100
// or more makes no date.
TEST_F(RawDateTest, BytesToDate) {
  // Byte 0xff is 255 when read unsigned; as a signed char it would be -1 and slip under the limit
  // of 100.
  const struct {
    std::string raw;
    std::optional<Date> date;
  } cases[] = {
      {{19, 5, 3, 1}, Date{1905, 3, 1}},      {{20, 7, 6, 5}, Date{2007, 6, 5}},
      {{99, 99, 12, 31}, Date{9999, 12, 31}}, {{17, 55, 1, 2}, Date{1755, 1, 2}},
      {{100, 5, 1, 1}, std::nullopt},         {{20, 100, 1, 1}, std::nullopt},
      {{'\xff', 0, 1, 1}, std::nullopt},       {std::string(kNoRawDate), std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RawDateBytesToDate(c.raw), c.date) << int(uint8_t(c.raw[0])) << " " << int(uint8_t(c.raw[1]));
}

TEST_F(RawDateTest, ShortTextIsNoDate) { EXPECT_EQ(RawDateToDate(std::string("\x13\x63", 2)), FieldValue(std::string(" "))); }

using ShortDatePatternTest = RawDateTest;

// The only test that reads the user's own setting (which is then kept).
TEST(UserDatePatternTest, ComesFromTheUsersSettings) {
  const auto home = std::filesystem::temp_directory_path() / ("brev_datepattern_" + std::to_string(getpid()));
  std::filesystem::create_directories(home / "brevwin");
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  EXPECT_EQ(FormatLongDate({1986, 1, 1}), "01 January 1986");  // no long-date setting
  // The temporary stream closes at the end of the statement, so the whole file is written before
  // the pattern is read.
  std::ofstream(home / "brevwin" / "win.ini")
      << "[intl]\r\nsShortDate=yyyy.MM.dd\r\nsLongDate=dddd, d MMMM yyyy 'day' d\r\n";
  SetShortDatePatternSource(nullptr);
  EXPECT_EQ(ShortDatePattern(), "yyyy.MM.dd");
  EXPECT_EQ(FormatShortDate({2001, 2, 3}), "2001.02.03");
  EXPECT_EQ(FormatLongDate({2100, 12, 31}), "Friday, 31 December 2100 day 31");
  EXPECT_EQ(FormatLongDate({1986, 1, 1}), "Wednesday, 1 January 1986 day 1");
  // Opening the file again empties it first, and the new result shows that the long pattern is not
  // kept.
  std::ofstream(home / "brevwin" / "win.ini") << "[intl]\r\nsLongDate=ddd dd MMM yy\r\n";
  EXPECT_EQ(FormatLongDate({2000, 2, 29}), "Tue 29 Feb 00");
  std::filesystem::remove_all(home);
}

TEST_F(ShortDatePatternTest, TextsFollowTheUsersPattern) {
  EXPECT_EQ(FormatShortDate({2001, 2, 3}), "03/02/2001");
  EXPECT_EQ(ParseDateText("3/2/01"), (Date{2001, 2, 3}));

  SetShortDatePatternSource([] { return std::string("M/d/yy"); });
  EXPECT_EQ(FormatShortDate({2001, 2, 3}), "2/3/01");
  EXPECT_EQ(ParseDateText("2/3/2001"), (Date{2001, 2, 3}));
  // Two-digit years are put in a century: 55 gives 1955, while 01 above gives 2001.
  EXPECT_EQ(ParseDateText("2/3/55"), (Date{1955, 2, 3}));

  SetShortDatePatternSource([] { return std::string("yyyy-MM-dd"); });
  EXPECT_EQ(FormatShortDate({2001, 2, 3}), "2001-02-03");
  EXPECT_EQ(ParseDateText("2001-02-03"), (Date{2001, 2, 3}));
}

TEST_F(ShortDatePatternTest, NonDatesAreRefused) {
  // 1900 is no leap year, being divisible by 100 but not by 400; 2000 below is one.
  for (const char* text : {"", " ", "31/12", "32/01/2000", "29/02/1900", "1/1/2000 12:00", "aa/bb/cccc", "1/1/10000"})
    EXPECT_FALSE(ParseDateText(text).has_value()) << text;
  EXPECT_EQ(ParseDateText("29/02/2000"), (Date{2000, 2, 29}));
}

}  // namespace
}  // namespace brev::core
