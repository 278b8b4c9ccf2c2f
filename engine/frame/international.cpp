#include "engine/international.h"

#include <cstdio>

#include "engine/engine_state.h"
#include "profile/profile.h"

namespace brev::engine {

void Init_International() {
  // iDate of the user's [intl] settings: 0 month first, 1 day first, 2 year first.
  const unsigned order = GetProfileInt("intl", "iDate", 0);
  State().date_order = static_cast<uint8_t>(order <= 2 ? order : 0);
}

std::string Format_Date(int year, int month, int day) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (month < 1 || month > 12) return "InvalidDate";
  char day_text[8], year_text[16];
  std::snprintf(day_text, sizeof day_text, "%02d", day % 100);
  std::snprintf(year_text, sizeof year_text, "%02d", year > 1900 ? year % 100 : year);
  const std::string m = kMonths[month - 1];
  switch (State().date_order) {
    case 1: return std::string(day_text) + "-" + m + "-" + year_text;
    case 2: return std::string(year_text) + "-" + m + "-" + day_text;
    default: return m + "-" + day_text + "-" + year_text;
  }
}

}  // namespace brev::engine
