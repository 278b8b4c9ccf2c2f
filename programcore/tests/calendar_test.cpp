/*
 * Tests calendar day codes and the date entry switch. The fixture stores one calendar record, for
 * 2001, with two marked days in March, and the tests look days up through dates, texts and
 * numbers.
 */
#include <gtest/gtest.h>

#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "records_fixture.h"

namespace brev::core {
namespace {

class Calendar : public testkit::RecordsFixture {
 protected:
  // The short date format is fixed so that "05/03/2001" means 5 March.
  Calendar() {
    SetShortDate("dd/MM/yyyy");
    OpenFiles({kCal});
    // Each month is a string with one character per day, day d at index d - 1; a zero character
    // means no code.
    std::vector<FieldValue> months(12, std::string(40, '\0'));
    std::string march(40, '\0');
    march[4] = '\x01';  // 5 March
    march[5] = 'H';     // 6 March, another code that is no working day
    months[2] = march;
    ClearRecordBuffer(kCal);
    SetField(CAL_year, int32_t{1});
    SetFieldArray(CAL_month, months);
    db_io_add(kCal);
    EXPECT_EQ(db_io_erc, 0);
  }
};

// The number 10306 is 010306 without its leading zero, 6 March 2001. Month 13 and day 41 throw,
// while a year without a record gives 0.
TEST_F(Calendar, DaysByEveryKindOfValue) {
  struct Case {
    FieldValue day;
    int16_t code;
  } cases[] = {
      {Date{2001, 3, 5}, 1},
      {Date{2001, 3, 6}, 'H'},
      {Date{2001, 3, 7}, 0},
      {std::string("010305"), 1},
      {std::string("05/03/2001"), 1},
      {int32_t{10306}, 'H'},
      {Date{2002, 3, 5}, 0},  // a year without a calendar record
  };
  for (const auto& c : cases) EXPECT_EQ(IsCalendarDay(c.day), c.code) << ValueText(c.day);
  EXPECT_THROW(IsCalendarDay(std::string("011305")), std::out_of_range);
  EXPECT_THROW(IsCalendarDay(std::string("010341")), std::out_of_range);
}

TEST_F(Calendar, DateEntrySwitchFromC00) {
  OpenFiles({kConf});
  DateEntrySwitch = "N";
  LoadDateEntrySwitch();  // no C00: unchanged
  EXPECT_EQ(DateEntrySwitch, "N");
  ClearRecordBuffer(kConf);
  SetField(CONF_key, std::string("C00"));
  // Set after the buffer is cleared, which would otherwise wipe it.
  Fcb(kConf).record[1199] = 'y';
  db_io_add(kConf);
  LoadDateEntrySwitch();
  EXPECT_EQ(DateEntrySwitch, "y");
  DateEntrySwitch = "N";
}

}  // namespace
}  // namespace brev::core
