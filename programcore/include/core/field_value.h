// The values that field access reads and writes: text (Windows-1252 bytes),
// a whole number, a calendar date, or nothing.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <variant>

namespace brev::core {

struct Date {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  friend auto operator<=>(const Date&, const Date&) = default;
};

using FieldValue = std::variant<std::monostate, std::string, int32_t, Date>;

}  // namespace brev::core
