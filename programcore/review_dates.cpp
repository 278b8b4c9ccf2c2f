/*
 * Moves a date by a number of calendar days and, if it lands on a weekend, on to the Monday after;
 * input without a valid date gives a one-blank text.
 */
#include "core/review_dates.h"

#include <chrono>
#include <string>

namespace brev::core {

core::FieldValue AddDaysSkippingWeekend(const core::FieldValue& date, int16_t days) {
  using namespace std::chrono;
  const core::Date* given = std::get_if<core::Date>(&date);
  if (!given) return std::string(" ");
  const year_month_day start{year{given->year}, month{static_cast<unsigned>(given->month)},
                             day{static_cast<unsigned>(given->day)}};
  if (!start.ok()) return std::string(" ");
  sys_days moved = sys_days{start} + std::chrono::days{days};
  const weekday on{moved};
  // The weekday was taken before any shift, so a Saturday moved to Monday cannot also meet the
  // Sunday test.
  if (on == Saturday) moved += std::chrono::days{2};
  if (on == Sunday) moved += std::chrono::days{1};
  const year_month_day result{moved};
  return core::Date{static_cast<int>(result.year()), static_cast<int>(static_cast<unsigned>(result.month())),
                    static_cast<int>(static_cast<unsigned>(result.day()))};
}

}  // namespace brev::core
