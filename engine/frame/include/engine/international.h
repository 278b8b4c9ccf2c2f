// Dates in the user's order and the engine's number conventions.
#pragma once

#include <cstdint>
#include <string>

namespace brev::engine {

// Instance start: the date order of the user's settings, decimal point ".",
// thousands separator ",", currency "$".
void Init_International();
// Day, short month name and year joined with "-" in the date order; a month
// outside 1..12 gives "InvalidDate".
std::string Format_Date(int year, int month, int day);

}  // namespace brev::engine
