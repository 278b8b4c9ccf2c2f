#include "core/review_dates.h"

#include <gtest/gtest.h>

#include <string>

namespace brev::core {
namespace {

using core::Date;

TEST(AddDaysSkippingWeekend, LandsOnAWorkingDay) {
  struct Case {
    Date from;
    int16_t days;
    Date expected;
  } cases[] = {
      {{2024, 5, 16}, 2, {2024, 5, 20}},   // Thursday + 2 is a Saturday: the Monday after
      {{2024, 5, 16}, 3, {2024, 5, 20}},   // a Sunday: the next day
      {{2024, 5, 16}, 1, {2024, 5, 17}},   // a Friday stays
      {{2024, 5, 16}, 0, {2024, 5, 16}},
      {{2024, 12, 30}, 5, {2025, 1, 6}},   // across the year, onto a Saturday
      {{2024, 2, 28}, 1, {2024, 2, 29}},   // leap day
      {{2024, 5, 20}, -2, {2024, 5, 20}},  // backwards onto a Saturday still moves on
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddDaysSkippingWeekend(c.from, c.days), core::FieldValue(c.expected))
        << c.from.year << "-" << c.from.month << "-" << c.from.day << " + " << c.days;
}

TEST(AddDaysSkippingWeekend, NoDateStaysBlank) {
  EXPECT_EQ(AddDaysSkippingWeekend(std::string(" "), 30), core::FieldValue(std::string(" ")));
  EXPECT_EQ(AddDaysSkippingWeekend(core::FieldValue{}, 30), core::FieldValue(std::string(" ")));
  EXPECT_EQ(AddDaysSkippingWeekend(Date{2024, 2, 30}, 1), core::FieldValue(std::string(" "))) << "no real day";
}

}  // namespace
}  // namespace brev::core
