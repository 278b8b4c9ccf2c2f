// The calendar window: today's status at once, the days the calendar file can
// answer for, the user's picks and the one window.
#include <gtest/gtest.h>

#include <QTest>

#include <fstream>

#include "core/dictionary_fields.h"
#include "forms/testing/harness.h"
#include "launcher/calendar_form.h"
#include "launcher/main_window.h"
#include "launcher_fixture.h"

namespace brev::launcher {
namespace {

class CalendarWindow : public testkit::LauncherFixture {
 protected:
  CalendarWindow() {
    std::ofstream(dir_ / "config" / "brevwin" / "win.ini")
        << "[intl]\nsShortDate=dd/MM/yyyy\nsLongDate=dddd, d MMMM yyyy\n";
    SelectDatabase(Folder(), "DB1");
    OpenFiles({kCal});
    AddYear(26, 12, 13, '\x01');  // today, a Sunday
    AddYear(0, 12, 31, 'H');      // 31 December of 2000 and of 2100 (one key)
  }
  ~CalendarWindow() override {
    SetProcessEnder([](int) {});
    forms::Forms().UnloadAll();
  }
  // A calendar year with one day marked by `code`.
  void AddYear(int year, int month, int day, char code) {
    std::vector<core::FieldValue> months(12, std::string(40, '\0'));
    std::get<std::string>(months[month - 1])[day - 1] = code;
    core::ClearRecordBuffer(kCal);
    core::SetField(core::CAL_year, int32_t{year});
    core::SetFieldArray(core::CAL_month, months);
    core::db_io_add(kCal);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  static std::vector<CalForm*> OpenCalendars() {
    std::vector<CalForm*> open;
    for (int i = 0; i < forms::Forms().Count(); ++i)
      if (auto* calendar = dynamic_cast<CalForm*>(&forms::Forms().Item(i))) open.push_back(calendar);
    return open;
  }

  forms::testing::Harness h_;
};

TEST_F(CalendarWindow, OpensOnTodayAndFollowsTheUsersPicks) {
  Brevwin& main = LoadBrevwin();
  h_.Click(main, "Calendar");
  ASSERT_EQ(OpenCalendars().size(), 1u);
  CalForm& calendar = *OpenCalendars().front();
  EXPECT_TRUE(calendar.Visible());
  EXPECT_EQ(calendar.Label1->Caption(), "Sunday, 13 December 2026");
  EXPECT_EQ(calendar.Label2->Caption(), "Non-working Day");

  // The arrow key on the day grid, where the control keeps its focus.
  h_.Focus(calendar, "Cal");
  QTest::keyClick(calendar.Cal->Widget()->focusProxy(), Qt::Key_Right);
  EXPECT_EQ(calendar.Cal->Value(), std::chrono::year{2026} / 12 / 14);
  EXPECT_EQ(calendar.Label1->Caption(), "Monday, 14 December 2026");
  EXPECT_EQ(calendar.Label2->Caption(), "Working Day");

  // The entry again brings the same window back, as the user left it.
  calendar.Hide();
  h_.Click(main, "Calendar");
  ASSERT_EQ(OpenCalendars().size(), 1u);
  EXPECT_EQ(OpenCalendars().front(), &calendar);
  EXPECT_TRUE(calendar.Visible());
  EXPECT_EQ(calendar.Label1->Caption(), "Monday, 14 December 2026");

  h_.Click(calendar, "Cancel");
  EXPECT_TRUE(OpenCalendars().empty());
  EXPECT_TRUE(main.IsLoaded());
  // After Cancel the entry opens a new window, on today again.
  h_.Click(main, "Calendar");
  ASSERT_EQ(OpenCalendars().size(), 1u);
  EXPECT_TRUE(OpenCalendars().front()->Visible());
  EXPECT_EQ(OpenCalendars().front()->Label1->Caption(), "Sunday, 13 December 2026");
}

TEST_F(CalendarWindow, OnlyTheCalendarFilesYearsHaveAStatus) {
  CalForm& calendar = forms::Load<CalForm>();
  const struct {
    core::Date day;
    const char* long_date;
    const char* status;
  } cases[] = {
      {{2100, 12, 31}, "Friday, 31 December 2100", "Non-working Day"},
      {{2000, 12, 31}, "Sunday, 31 December 2000", "Non-working Day"},
      {{2100, 12, 30}, "Thursday, 30 December 2100", "Working Day"},
      {{2101, 1, 1}, "Saturday, 1 January 2101", ""},
      {{1985, 12, 31}, "Tuesday, 31 December 1985", ""},
      {{1986, 1, 1}, "Wednesday, 1 January 1986", "Working Day"},
      {{2050, 6, 1}, "Wednesday, 1 June 2050", "Working Day"},  // a year without a calendar record
  };
  for (const auto& c : cases) {
    calendar.ShowDayStatus(c.day);
    EXPECT_EQ(calendar.Label1->Caption(), c.long_date);
    EXPECT_EQ(calendar.Label2->Caption(), c.status) << c.long_date;
  }
}

}  // namespace
}  // namespace brev::launcher
