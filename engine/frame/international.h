// Dates in the user's order and the engine's number conventions.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace brev::engine {

// Instance start: the date order of the user's settings, decimal point ".",
// thousands separator ",", currency "$".
void Init_International();
// Day, short month name and year joined with "-" in the date order; a month
// outside 1..12 gives "InvalidDate".
std::string Format_Date(int year, int month, int day);
// The user's short date (its pattern's d, dd, M, MM, yy and yyyy), a blank
// and the time as HH:MM:SS.
std::string Format_Short_Date_Long_Time(const std::tm& local);

}  // namespace brev::engine
