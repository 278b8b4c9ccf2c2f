// Text tests the version windows apply to a level, a number or a stored name.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>

namespace brev::attachments {

// Nothing but decimal digits, and at least one.
inline bool IsNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The last `count` characters, or all of a shorter text.
inline std::string LastChars(const std::string& text, size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

}  // namespace brev::attachments
