// The month calendar: one month of days to pick from, with month and year
// navigation. Its value is the selected day.
#pragma once

#include <chrono>

#include "forms/control.h"

class QCalendarWidget;

namespace brev::forms {

class Calendar : public Control {
 public:
  Calendar(Container& in, std::string name, std::optional<int> index);

  std::chrono::year_month_day Value() const;
  // Selects the day and shows its month; raises no event. A day the control
  // cannot show (before the year 100 or after 9999) is RunTimeError 380.
  void SetValue(std::chrono::year_month_day day);

  // The user picked another day, by mouse or keyboard (also in another
  // month or year).
  Event<> SelChange;

 private:
  QCalendarWidget* calendar_;
  bool setting_ = false;
};

}  // namespace brev::forms
