/*
 * Makes and prints identifiers and converts text between bytes and UTF-16 units. The conversions
 * work unit by unit and know no code page, so a byte string survives Widen and then Narrow
 * unchanged.
 */
#include <cstdio>
#include <random>

#include "urlmoniker/com.h"
#include "urlmoniker/urlmoniker.h"

namespace brev::urlmoniker {

GUID NewGuid() {
  // One engine per thread, so callers need no lock.
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  uint64_t high = engine();
  uint64_t low = engine();
  GUID guid;
  guid.Data1 = static_cast<uint32_t>(high >> 32);
  guid.Data2 = static_cast<uint16_t>(high >> 16);
  // Keeps 12 random bits and sets the top four to version 4; Data4[0] below gets the variant bits
  // 10, so it lies in 0x80-0xBF.
  guid.Data3 = static_cast<uint16_t>((high & 0x0FFF) | 0x4000);
  for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<uint8_t>(low >> (8 * i));
  guid.Data4[0] = static_cast<uint8_t>((guid.Data4[0] & 0x3F) | 0x80);
  return guid;
}

std::string GuidText(const GUID& g) {
  // 38 characters and the NUL.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

std::u16string Widen(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  // Without the step through unsigned char, 0xE9 would become 0xFFE9 where char is signed.
  for (char c : text) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
  return wide;
}

std::string Narrow(std::u16string_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (char16_t c : text) narrow += c <= 0xFF ? static_cast<char>(c) : '?';
  return narrow;
}

}  // namespace brev::urlmoniker
