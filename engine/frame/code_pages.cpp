/*
 * Converts OEM texts to ANSI and raises texts to upper case, through two 128-entry tables in the
 * shared engine state that cover codes 128 to 255. Init_Code_Pages fills those tables and has to
 * run before the conversions. The language in the same state decides whether upper casing takes
 * bytes singly or as lead and trail pairs.
 */
#include "engine/frame/code_pages.h"

#include "engine/frame/case_tables.h"
#include "engine/frame/document_files.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/names.h"
#include "engine/frame/short_strings.h"

namespace brev::engine {

namespace {

// OEM code page 437 to Windows-1252, codes 0x80..0xFF: accented letters to
// their ANSI letters, box drawing to "+", "-" or the broken bar.
constexpr uint8_t kOem437ToAnsi[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x50, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAC, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0x2B, 0x2B, 0xA6, 0xA6, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
    0x2B, 0x2D, 0x2D, 0x2B, 0x2D, 0x2B, 0xA6, 0xA6, 0x2B, 0x2B, 0x2D, 0x2D, 0xA6, 0x2D, 0x2B, 0x2D,
    0x2D, 0x2D, 0x2D, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0xA6, 0x5F, 0xA6, 0xA6, 0xAF,
    0x61, 0xDF, 0x47, 0x70, 0x53, 0x73, 0xB5, 0x74, 0x46, 0x54, 0x4F, 0x64, 0x38, 0x66, 0x65, 0x6E,
    0x3D, 0xB1, 0x3D, 0x3D, 0x28, 0x29, 0xF7, 0x98, 0xB0, 0xB7, 0xB7, 0x76, 0x6E, 0xB2, 0xA6, 0xA0,
};

// Lower-case letters lie 32 above their capitals from 224 to 254, except 247, the division sign.
// 255 needs its own case, because 255 - 32 = 223 is the sharp s, a letter of its own.
uint8_t Builtin_Upper(int c) {
  if (c >= 224 && c <= 254 && c != 247) return static_cast<uint8_t>(c - 32);
  if (c == 154) return 138;
  if (c == 156) return 140;
  if (c == 255) return 159;
  return static_cast<uint8_t>(c);
}

}  // namespace

void Load_Builtin_Code_Tables(EngineState& state) {
  for (int i = 0; i < 128; ++i) {
    state.oem_to_ansi[i] = kOem437ToAnsi[i];
    state.upper_table[i] = Builtin_Upper(128 + i);
  }
}

void Init_Code_Pages() {
  EngineState& state = State();
  state.ansi_code_page = 1252;
  Load_Builtin_Code_Tables(state);
}

bool Is_Lead_Byte(uint8_t c) {
  switch (State().language) {
    case kKorean:
    case kChinese:
    case kChineseHK:
      return c >= 129 && c <= 254;
    // The gap from 160 to 223 holds single-byte katakana, which have no trail byte.
    case kJapanese:
      return (c >= 129 && c <= 159) || (c >= 224 && c <= 252);
    default:
      return false;
  }
}

std::string Upper_Case_String(std::string_view text) {
  std::string out(Cut_Short(text));
  if (Is_Double_Byte_Language(State().language)) {
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto c = static_cast<uint8_t>(out[i]);
      // A trail byte can equal an ASCII letter: raising 0x61 in the pair 0x83 0x61 would make
      // another character. A lead byte at the very end just ends the loop.
      if (Is_Lead_Byte(c)) {
        ++i;  // the pair stays as it is
        continue;
      }
      out[i] = static_cast<char>(Ansi_Upper_Char(c));
    }
    return out;
  }
  // Ansi_Upper_Char keeps accents even under kInsignifAccents, unlike Upper_Case_Char.
  for (char& ch : out) ch = static_cast<char>(Ansi_Upper_Char(static_cast<uint8_t>(ch)));
  return out;
}

std::string Oem_To_Ansi(std::string_view text) {
  const EngineState& state = State();
  std::string out(Cut_Short(text));
  for (char& ch : out) {
    const auto c = static_cast<uint8_t>(ch);
    if (c >= 128) ch = static_cast<char>(state.oem_to_ansi[c - 128]);
  }
  return out;
}

std::string Oem_To_Ansi_If(std::string_view text, bool flag) {
  return flag ? Oem_To_Ansi(text) : std::string(Cut_Short(text));
}

std::string Oem_Member_To_Ansi(std::string_view name) {
  if (!Is_Zip_Member_Name(name)) return std::string(Cut_Short(name));
  // The cut falls one character before the member; the container part ahead of it is copied
  // unconverted.
  const std::size_t member = name.size() - 1 - Container_Member_Of(name).member.size();
  return std::string(name.substr(0, member)) + Oem_To_Ansi(name.substr(member));
}

}  // namespace brev::engine
