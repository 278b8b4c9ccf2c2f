#include "launcher/calendar_form.h"

#include <cstdio>

#include "core/dates.h"
#include "core/raw_date.h"
#include "core/unreachable_records.h"
#include "forms/forms_collection.h"
#include "launcher/focus_hooks.h"
#include "launcher/password_rules.h"

namespace brev::launcher {

namespace {

// The calendar file holds two-digit years: the days it can answer for.
constexpr core::Date kFirstCalendarDay{1986, 1, 1};
constexpr core::Date kLastCalendarDay{2100, 12, 31};

std::string CalendarKey(const core::Date& day) {
  char key[8];
  std::snprintf(key, sizeof key, "%02d%02d%02d", day.year % 100, day.month, day.day);
  return key;
}

}  // namespace

CalForm::CalForm() : Form("CalForm") {
  SetCaption("Calendar");
  SetBorderStyle(1);
  SetControlBox(false);
  Move(900, 2640, 7020, 3615);
  Cal = Add<forms::Calendar>("Cal");
  Cal->Move(120, 120, 4725, 3315);
  Cal->SelChange.Connect([this] { Cal_SelChange(); });
  Cancel = Add<forms::CommandButton>("Cancel");
  Cancel->SetCaption("&Cancel");
  Cancel->SetCancel(true);
  Cancel->Move(5520, 120, 1155, 315);
  Cancel->Click.Connect([this] { Unload(); });
  Label1 = Add<forms::Label>("Label1");
  Label1->SetForeColor(0x000000);
  // Two lines, so that a long date in the user's format is not cut off.
  Label1->SetWordWrap(true);
  Label1->Move(5040, 720, 1875, 495);
  Label2 = Add<forms::Label>("Label2");
  Label2->Move(5040, 1245, 1875, 255);
}

void CalForm::Form_Load() {
  HookForm(*this);
  const core::Date today = Today();
  Cal->SetValue(std::chrono::year_month_day(std::chrono::year(today.year), std::chrono::month(today.month),
                                            std::chrono::day(today.day)));
  try {
    ShowDayStatus(today);
  } catch (const core::RecordReadError&) {
    Unload();  // no calendar without its day codes; the click that opened it tells why
    throw;
  }
}

void CalForm::Form_Unload(int&) { UnHookForm(*this); }

void CalForm::Cal_SelChange() { ShowDayStatus(SelectedDay()); }

core::Date CalForm::SelectedDay() const {
  const auto value = Cal->Value();
  return core::Date{static_cast<int>(value.year()), static_cast<int>(static_cast<unsigned>(value.month())),
                    static_cast<int>(static_cast<unsigned>(value.day()))};
}

void CalForm::ShowDayStatus(const core::Date& day) {
  Label1->SetCaption(core::FormatLongDate(day));
  // Blank until the day's code is read: a code that cannot be read
  // (core::RecordReadError) leaves no other day's status beside the date.
  Label2->SetCaption("");
  if (day < kFirstCalendarDay || day > kLastCalendarDay) return;
  const int16_t status = core::IsCalendarDay(CalendarKey(day));
  Label2->SetCaption(status == 0 ? "Working Day" : status == -1 ? "" : "Non-working Day");
}

void ShowCalendar() {
  forms::Form* open = forms::Forms().FindByName("CalForm");
  auto& calendar = open ? static_cast<CalForm&>(*open) : forms::Load<CalForm>();
  calendar.Show();
}

}  // namespace brev::launcher
