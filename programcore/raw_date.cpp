#include "core/raw_date.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "core/texts.h"
#include "profile/profile.h"

namespace brev::core {

int TwoDigitYear(int year) { return year < 50 ? 2000 + year : 1900 + year; }

namespace {

// Days since 1 March of year 0 in the proleptic Gregorian calendar, and back.
long DaysFromCivil(long y, int m, int d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

Date CivilFromDays(long z) {
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return Date{static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}


std::function<std::string()>& PatternSource() {
  static std::function<std::string()> source;
  return source;
}

}  // namespace

std::optional<Date> MakeDate(int year, int month, int day) {
  if (year < 0) return std::nullopt;
  if (year < 100) year = TwoDigitYear(year);
  // Carry the month into the year first (floor division keeps month 0 in the
  // previous December), then count the day from the first of that month.
  long months = static_cast<long>(year) * 12 + (month - 1);
  const long y = months >= 0 ? months / 12 : (months - 11) / 12;
  const int m = static_cast<int>(months - y * 12) + 1;
  const Date date = CivilFromDays(DaysFromCivil(y, m, 1) + (day - 1));
  if (date.year < 100 || date.year > 9999) return std::nullopt;
  return date;
}

void SetShortDatePatternSource(std::function<std::string()> source) { PatternSource() = std::move(source); }

std::string ShortDatePattern() {
  if (PatternSource()) {
    std::string pattern = PatternSource()();
    if (!pattern.empty()) return pattern;
    return "dd/MM/yyyy";
  }
  // The user's setting, read once: dates are formatted row by row in lists.
  static const std::string user_pattern = brev::profile::ShortDatePattern();
  return user_pattern;
}

namespace {

constexpr std::array<const char*, 7> kDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                                  "July",    "August",   "September", "October", "November", "December"};

// Name of the day or month, cut to three letters for the three-letter codes.
std::string Name(const char* full, size_t run) { return run == 3 ? std::string(full, 3) : std::string(full); }

int DayOfWeek(const Date& date) {  // 0 Sunday
  const long days = DaysFromCivil(date.year, date.month, date.day) - DaysFromCivil(1970, 1, 1);
  return static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1 January 1970 was a Thursday
}

// The date in a pattern of the user's settings: d dd ddd dddd, M MM MMM MMMM,
// yy yyyy; text in single quotes and every other character stand as they are.
std::string FormatDatePattern(const Date& date, const std::string& pattern) {
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\'') {
      const size_t close = pattern.find('\'', i + 1);
      out += pattern.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      i = close == std::string::npos ? pattern.size() : close + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    switch (c) {
      case 'd': out += run <= 2 ? ZeroPadded(date.day, static_cast<int>(run)) : Name(kDayNames[DayOfWeek(date)], run); break;
      case 'M': out += run <= 2 ? ZeroPadded(date.month, static_cast<int>(run)) : Name(kMonthNames[date.month - 1], run); break;
      case 'y': out += run <= 2 ? ZeroPadded(date.year % 100, 2) : ZeroPadded(date.year, 4); break;
      default: out.append(run, c); break;
    }
    i += run;
  }
  return out;
}

}  // namespace

std::string FormatShortDate(const Date& date) { return FormatDatePattern(date, ShortDatePattern()); }

std::string FormatLongDate(const Date& date) { return FormatDatePattern(date, brev::profile::LongDatePattern()); }

std::optional<Date> ParseDateText(std::string_view text) {
  std::vector<std::string_view> groups;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      size_t j = i;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
      groups.push_back(text.substr(i, j - i));
      i = j;
    } else if (c == '/' || c == '-' || c == '.' || c == ' ' || c == ',') {
      ++i;
    } else {
      return std::nullopt;
    }
  }
  if (groups.size() != 3) return std::nullopt;
  for (std::string_view g : groups)
    if (g.size() > 4) return std::nullopt;
  auto number = [](std::string_view g) { return std::stoi(std::string(g)); };

  // Field order: a leading four-digit group is a year (ISO order); otherwise
  // the order in which the user's pattern names day, month and year.
  std::array<char, 3> order{'y', 'M', 'd'};
  if (groups[0].size() != 4) {
    const std::string pattern = ShortDatePattern();
    const size_t pd = pattern.find('d'), pm = pattern.find('M'), py = pattern.find('y');
    std::vector<std::pair<size_t, char>> seen{{pd, 'd'}, {pm, 'M'}, {py, 'y'}};
    std::sort(seen.begin(), seen.end());
    for (int k = 0; k < 3; ++k) order[k] = seen[k].second;
  }
  int year = 0, month = 0, day = 0;
  for (int k = 0; k < 3; ++k) {
    const int v = number(groups[k]);
    if (order[k] == 'y') year = groups[k].size() <= 2 ? TwoDigitYear(v) : v;
    if (order[k] == 'M') month = v;
    if (order[k] == 'd') day = v;
  }
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return std::nullopt;
  return Date{year, month, day};
}

std::string DateToRawDateBytes(const Date& date) {
  std::string raw(4, '\0');
  raw[0] = static_cast<char>(date.year / 100);
  raw[1] = static_cast<char>(date.year % 100);
  raw[2] = static_cast<char>(date.month);
  raw[3] = static_cast<char>(date.day);
  return raw;
}

std::optional<Date> RawDateBytesToDate(std::string_view raw) {
  if (raw.size() < 4 || raw.substr(0, 4) == kNoRawDate) return std::nullopt;
  const auto code = [&](int i) { return static_cast<unsigned char>(raw[i]); };
  // The year is the century and the year of century written one after the
  // other with at least two digits each (19 and 5 make 1905; 100 and 5 make
  // 10005, which no date reaches): with both below 100, century * 100 + year.
  const int century = code(0), year_of_century = code(1);
  if (century > 99 || year_of_century > 99) return std::nullopt;
  return MakeDate(century * 100 + year_of_century, code(2), code(3));
}

FieldValue RawDateToDate(std::string_view raw) {
  if (auto date = RawDateBytesToDate(raw)) return *date;
  return std::string(" ");
}

std::string DateToRawDate(FieldValue& value) {
  if (const Date* date = std::get_if<Date>(&value)) return DateToRawDateBytes(*date);
  if (const std::string* text = std::get_if<std::string>(&value)) {
    const std::optional<Date> date = ParseDateText(*text);
    if (!date) return std::string(kNoRawDate);
    value = *date;
    return DateToRawDateBytes(*date);
  }
  return std::string(kNoRawDate);
}

}  // namespace brev::core
