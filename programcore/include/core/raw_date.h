// Dates of the records: the calendar date type of the programs, the 4-byte
// stored form RawDate (century, year of century, month, day as character
// codes; four NULs = no date) and the short-date texts users type and see.
//
// Invariants: a Date built by these routines always names a real day between
// 1 January 100 and 31 December 9999; RawDate bytes compare in date order.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/field_value.h"

namespace brev::core {

// The calendar date of (year, month, day) with roll-over: a month beyond 12 or
// a day beyond the month's end carries forward, 0 steps back (month 13 of 1999
// is January 2000, day 0 of March the last day of February). A year below 100
// is a two-digit year by TwoDigitYear below. Empty when the result lies
// outside the years 100-9999.
std::optional<Date> MakeDate(int year, int month, int day);

// The user's short-date pattern ("dd/MM/yyyy" style: d, dd, M, MM, yy, yyyy and
// literal separators), read once from the user's settings. Tests set their own
// source; an empty function goes back to the user's setting.
void SetShortDatePatternSource(std::function<std::string()> source);
std::string ShortDatePattern();

// The program's one two-digit-year rule: 00-49 are 2000-2049, 50-99 are
// 1950-1999 (the rule the masked date boxes complete years by).
int TwoDigitYear(int year);

// The date as the short-date text of the user.
std::string FormatShortDate(const Date& date);
// The date as the long-date text of the user ([intl] sLongDate, read on each
// call; day and month names in English).
std::string FormatLongDate(const Date& date);
// A date text in the order of the user's short-date pattern (day, month and
// year as numbers with any separators; a two-digit year by the two-digit rule,
// an ISO "yyyy-mm-dd" text also accepted). Empty when it names no real day.
std::optional<Date> ParseDateText(std::string_view text);

inline constexpr std::string_view kNoRawDate{"\0\0\0\0", 4};

// RawDateToDate: the date of the first 4 characters of `raw`, or the one-blank
// text " " for the no-date form and for a date that cannot be (year > 9999).
FieldValue RawDateToDate(std::string_view raw);
// DateToRawDate: 4 characters for a date, or for a text that parses as a date
// (the text in `value` is then replaced by that date); four NULs otherwise.
std::string DateToRawDate(FieldValue& value);

// The 4 bytes of a date.
std::string DateToRawDateBytes(const Date& date);
// The date that the first 4 bytes hold (with roll-over), or empty for the
// no-date form, a short text, or bytes whose year lies beyond 9999.
std::optional<Date> RawDateBytesToDate(std::string_view raw);

}  // namespace brev::core
