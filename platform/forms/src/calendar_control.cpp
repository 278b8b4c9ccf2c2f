/*
 * Shows a month calendar as a form control, converting between chrono dates and QDate. A new
 * selection by the user raises SelChange and a click on a day raises Click, while SetValue moves
 * the selection with setting_ raised, which the selection handler tests.
 */
#include "forms/calendar_control.h"

#include <QCalendarWidget>
#include <QDate>

#include "forms/event_dispatch.h"
#include "forms/run_time_error.h"

namespace brev::forms {

namespace {

QDate ToQDate(std::chrono::year_month_day day) {
  return QDate(static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
               static_cast<int>(static_cast<unsigned>(day.day())));
}

}  // namespace

Calendar::Calendar(Container& in, std::string name, std::optional<int> index)
    : Control(in, std::move(name), ControlKind::Calendar, index, new QCalendarWidget, true),
      calendar_(static_cast<QCalendarWidget*>(Widget())) {
  // SetValue checks against these same limits, read back from the widget.
  calendar_->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
  calendar_->setGridVisible(true);
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  // Code that sets the value is not told about its own change.
  QObject::connect(calendar_, &QCalendarWidget::selectionChanged, [this] {
    if (!setting_) Dispatch(*this, "SelChange", SelChange);
  });
  QObject::connect(calendar_, &QCalendarWidget::clicked, [this] { Dispatch(*this, "Click", Click); });
}

std::chrono::year_month_day Calendar::Value() const {
  const QDate date = calendar_->selectedDate();
  return std::chrono::year_month_day(std::chrono::year(date.year()), std::chrono::month(date.month()),
                                     std::chrono::day(date.day()));
}

void Calendar::SetValue(std::chrono::year_month_day day) {
  const QDate date = ToQDate(day);
  // Both forms of the date are tested before anything changes: 30 February fails ok(), and a day
  // in the year 99 falls below the minimum.
  if (!day.ok() || !date.isValid() || date < calendar_->minimumDate() || date > calendar_->maximumDate())
    throw RunTimeError(kErrInvalidProperty, "Invalid property value");
  // Qt emits selectionChanged from within setSelectedDate, so the flag has to be up around that
  // call.
  setting_ = true;
  calendar_->setSelectedDate(date);
  calendar_->setCurrentPage(date.year(), date.month());
  setting_ = false;
}

}  // namespace brev::forms
