// Byte builders of the format reader tests: little-endian unless named big-endian.
#pragma once

#include <cstdint>
#include <string>

namespace brev::engine::testing {

inline std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
inline std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

inline std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The byte the readers put between paragraphs of a document's text.
inline const std::string kParagraphMark(1, '\x0E');

// UTF-16 units, low byte first.
inline std::string Wide(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += Le16(c);
  return out;
}

// Writes a value at `at`, growing the bytes when needed.
inline void Put16(std::string& b, std::size_t at, std::uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2, '\0');
  b.replace(at, 2, Le16(v & 0xFFFF));
}
inline void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

}  // namespace brev::engine::testing
