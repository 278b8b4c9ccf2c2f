// Code pages, upper casing and double-byte rules of the engine's texts.
// Texts are Windows-1252 bytes unless the index's language is a double-byte one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brev::engine {

struct EngineState;

enum Language : uint8_t {
  kEuropean = 0,
  kInsignifAccents = 1,
  kKorean = 2,
  kChinese = 3,
  kChineseHK = 4,
  kJapanese = 5,
  kArabic = 6,
};

// The built-in tables: the OEM 437 to ANSI 1252 conversion and the
// Windows-1252 upper case of codes 128..255.
void Load_Builtin_Code_Tables(EngineState& state);
// Instance start: the ANSI code page and the two tables. The OEM code page of
// this platform is 437, so the built-in tables stand.
void Init_Code_Pages();

bool Is_Lead_Byte(uint8_t c);
inline bool Is_Trail_Byte(uint8_t c) { return c > 63; }
inline bool Is_Double_Byte_Language(uint8_t language) { return language >= 2 && language <= 5; }
inline bool Is_Chinese_Or_Japanese(uint8_t language) { return language >= 3 && language <= 5; }

// Upper case of a whole text: double-byte pairs stay as they are.
std::string Upper_Case_String(std::string_view text);
std::string Oem_To_Ansi(std::string_view text);
std::string Oem_To_Ansi_If(std::string_view text, bool flag);
// For an archive member name: the member part converted from OEM to ANSI.
std::string Oem_Member_To_Ansi(std::string_view name);

}  // namespace brev::engine
