/*
 * Builds date text in the user's order. Init_International stores the field order in the engine
 * state, and Format_Date reads it from there. Format_Short_Date_Long_Time does not use that order:
 * it asks for the short date pattern on each call and walks through it.
 */
#include "engine/frame/international.h"

#include <cstdio>
#include <ctime>

#include "engine/frame/engine_state.h"
#include "profile/profile.h"

namespace brev::engine {

void Init_International() {
  // iDate of the user's [intl] settings: 0 month first, 1 day first, 2 year first.
  const unsigned order = GetProfileInt("intl", "iDate", 0);
  // The value is held unsigned, so a negative setting also counts as above 2 and falls back to
  // month first.
  State().date_order = static_cast<uint8_t>(order <= 2 ? order : 0);
}

std::string Format_Date(int year, int month, int day) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (month < 1 || month > 12) return "InvalidDate";
  char day_text[8], year_text[16];
  std::snprintf(day_text, sizeof day_text, "%02d", day % 100);
  // Years after 1900 lose their century: 1998 gives "98" and 2004 gives "04". Others are printed
  // as they are, so 98 gives "98".
  std::snprintf(year_text, sizeof year_text, "%02d", year > 1900 ? year % 100 : year);
  const std::string m = kMonths[month - 1];
  switch (State().date_order) {
    case 1: return std::string(day_text) + "-" + m + "-" + year_text;
    case 2: return std::string(year_text) + "-" + m + "-" + day_text;
    default: return m + "-" + day_text + "-" + year_text;
  }
}

std::string Format_Short_Date_Long_Time(const std::tm& local) {
  const std::string pattern = profile::ShortDatePattern();
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    // Equal letters are taken as one field, whose length picks the form: for 5 March 2024,
    // "dd/MM/yyyy" gives "05/03/2024" and "d.M.yy" gives "5.3.24".
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == pattern[i]) ++run;
    char field[16];
    const char c = pattern[i];
    if (c == 'd') {
      std::snprintf(field, sizeof field, run >= 2 ? "%02d" : "%d", local.tm_mday);
    } else if (c == 'M') {
      std::snprintf(field, sizeof field, run >= 2 ? "%02d" : "%d", local.tm_mon + 1);
    } else if (c == 'y') {
      std::snprintf(field, sizeof field, run >= 4 ? "%04d" : "%02d",
                    run >= 4 ? local.tm_year + 1900 : (local.tm_year + 1900) % 100);
    } else {
      out.append(run, c);
      i += run;
      continue;
    }
    out += field;
    i += run;
  }
  char time_text[16];
  std::strftime(time_text, sizeof time_text, "%H:%M:%S", &local);
  return out + " " + time_text;
}

}  // namespace brev::engine
