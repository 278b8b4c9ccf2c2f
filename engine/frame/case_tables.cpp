/*
 * Raises single characters to upper case: ASCII by arithmetic, codes from 128 up by table lookup.
 * Two tables that also strip accents are built here once, from an identity mapping whose entries
 * are then overwritten. The third table lives in the shared engine state and must be loaded there
 * before the first lookup. Language and code page are read from that state at each call, so a
 * change takes effect with the next character.
 */
#include "engine/frame/case_tables.h"

#include <array>

#include "codepage/codepage.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/engine_state.h"

namespace brev::engine {

namespace {

using Table = std::array<uint8_t, 128>;

Table Identity() {
  Table t{};
  for (int i = 0; i < 128; ++i) t[i] = static_cast<uint8_t>(128 + i);
  return t;
}

// Codes must lie in 128..255, since the index is c - 128 without a range check; a code not listed
// keeps its identity entry.
void Map(Table& t, std::initializer_list<int> codes, uint8_t to) {
  for (int c : codes) t[c - 128] = to;
}

void Map_Range(Table& t, int from, int to_inclusive, uint8_t to) {
  for (int c = from; c <= to_inclusive; ++c) t[c - 128] = to;
}

// Windows-1252 upper case without diacritics (language InsignifAccents).
Table Make_Table_B() {
  Table t = Identity();
  Map_Range(t, 192, 197, 'A');
  Map_Range(t, 224, 229, 'A');
  Map(t, {199, 231}, 'C');
  Map_Range(t, 200, 203, 'E');
  Map_Range(t, 232, 235, 'E');
  Map_Range(t, 204, 207, 'I');
  Map_Range(t, 236, 239, 'I');
  Map(t, {209, 241}, 'N');
  Map_Range(t, 210, 214, 'O');
  Map_Range(t, 242, 246, 'O');
  Map_Range(t, 217, 220, 'U');
  Map_Range(t, 249, 252, 'U');
  Map(t, {221, 253, 255, 159}, 'Y');
  Map(t, {138, 154}, 'S');
  Map(t, {208, 240}, 'D');
  Map(t, {216, 248}, 'O');
  Map(t, {222, 254}, 'P');
  Map(t, {181}, 'U');
  Map(t, {223}, 'B');
  // The ligatures fold to their capitals, not to a base letter: 230 gives 198 and 156 gives 140.
  Map(t, {230}, 198);
  Map(t, {156}, 140);
  return t;
}

// Windows-1250 upper case without diacritics (InsignifAccents, code page 1250).
Table Make_Table_C() {
  Table t = Identity();
  Map(t, {138, 140, 154, 156, 170, 186}, 'S');
  Map(t, {141, 157, 222, 254}, 'T');
  Map(t, {142, 143, 158, 159, 175, 191}, 'Z');
  Map(t, {165, 185, 193, 225, 194, 226, 195, 227, 196, 228}, 'A');
  Map(t, {198, 230, 199, 231, 200, 232}, 'C');
  Map(t, {201, 233, 202, 234, 203, 235, 204, 236}, 'E');
  Map(t, {205, 237, 206, 238}, 'I');
  Map(t, {207, 239, 208, 240}, 'D');
  Map(t, {188, 190, 197, 229, 163, 179}, 'L');
  Map(t, {209, 241, 210, 242}, 'N');
  Map(t, {211, 243, 212, 244, 213, 245, 214, 246}, 'O');
  Map(t, {192, 224, 216, 248}, 'R');
  Map(t, {217, 249, 218, 250, 219, 251, 220, 252}, 'U');
  Map(t, {221, 253}, 'Y');
  Map(t, {181}, 'U');
  Map(t, {223}, 'B');
  return t;
}

const Table kTableB = Make_Table_B();
const Table kTableC = Make_Table_C();

}  // namespace

uint8_t Ansi_Upper_Char(uint8_t c) {
  if (c < 128) return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
  return State().upper_table[c - 128];
}

uint8_t Upper_Case_Char(uint8_t c) {
  if (c < 128) return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
  const EngineState& state = State();
  // Only kInsignifAccents strips accents: there 233 gives 'E', while the built-in upper table
  // gives 201, the accented capital.
  if (state.language != kInsignifAccents) return state.upper_table[c - 128];
  // Every code page other than 1250 uses table B.
  return state.ansi_code_page == 1250 ? kTableC[c - 128] : kTableB[c - 128];
}

uint8_t Lower_Case_Char(uint8_t c) {
  return static_cast<uint8_t>(codepage::ToLower1252(static_cast<char>(c)));
}

}  // namespace brev::engine
