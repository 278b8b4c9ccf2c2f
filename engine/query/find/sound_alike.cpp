/*
 * Turns a word into a short phonetic key, so that different spellings of similar sounds can meet
 * in one key, and tests whether a word can sound as if it began with a given letter. The key path
 * keeps the letters A to Z, rewrites the opening, codes each letter by its neighbours and
 * collapses repeats. The initial test reads the letters before any rewriting.
 */
#include "engine/query/find/sound_alike.h"

#include <cstring>

#include "engine/frame/code_pages.h"

namespace brev::engine {
namespace {

constexpr std::size_t kMaxLetters = 20;
constexpr std::size_t kKeyLength = 6;

bool Is_Vowel(char c) { return c != '\0' && std::strchr("AEIOU", c) != nullptr; }
bool One_Of(char c, const char* set) { return c != '\0' && c != ' ' && std::strchr(set, c) != nullptr; }

// The letters A to Z of the upper-cased word, at most 20.
std::string Letters_Of(const std::string& word) {
  std::string letters;
  for (char c : Upper_Case_String(word))
    if (c >= 'A' && c <= 'Z' && letters.size() < kMaxLetters) letters += c;
  return letters;
}

std::string Spelling_Start(std::string letters) {
  // Taken before any change, so a pair exposed by one rule cannot trigger another: KNIGHT becomes
  // NIGHT, AERO becomes ERO.
  const std::string first_two = letters.substr(0, 2);
  for (const char* silent : {"PN", "AE", "KN", "GN", "WR"})
    if (first_two == silent) letters.erase(0, 1);
  if (!letters.empty() && letters[0] == 'X') letters[0] = 'S';
  if (first_two == "WH") letters.replace(0, 2, "W");
  if (first_two == "AU") letters.replace(0, 2, "O");
  return letters;
}

// What the letter at i of the blank-framed text adds to the key.
std::string Sound_Of(const std::string& t, std::size_t i) {
  // Needs i >= 1 and i + 1 < t.size(), as these neighbours are read unchecked; a blank marks the
  // edge of the word.
  const char p = t[i - 1], c = t[i], n = t[i + 1];
  const char nn = i + 2 < t.size() ? t[i + 2] : ' ';
  const char n3 = i + 3 < t.size() ? t[i + 3] : ' ';
  const bool first = i == 1, last = n == ' ';
  const std::string three = t.substr(i, 3);
  const bool dg_front = three == "DGE" || three == "DGY" || three == "DGI";
  switch (c) {
    case 'A': case 'E': case 'I': case 'O': case 'U':
      return first ? std::string(1, c) : "";
    case 'B':
      return p == 'M' && last ? "" : "B";
    case 'C':
      if (p == 'C' || (p == 'S' && One_Of(n, "EIY"))) return "";
      // Inside a word CH gives X, as in WITCH, while an opening CH, as in CHORUS, falls through to
      // K.
      if (!first && (three == "CIA" || n == 'H')) return "X";
      return One_Of(n, "EIY") ? "S" : "K";
    case 'D':
      // The D carries the whole sound and the G after it adds nothing: EDGE gives EJ.
      return dg_front ? "J" : "T";
    case 'G': {
      const std::string before = t.substr(i - 1, 3);
      if ((n == 'H' && !Is_Vowel(nn)) || n == 'N' || (n == 'N' && nn == 'E' && n3 == 'D') ||
          before == "DGE" || before == "DGY" || before == "DGI")
        return "";
      return One_Of(n, "EGIY") || p == 'G' ? "K" : "J";
    }
    case 'H':
      if (One_Of(p, "CSPTG")) return "";
      return Is_Vowel(n) ? "H" : "";
    case 'K':
      return p == 'C' ? "" : "K";
    case 'Q':
      return "K";
    case 'P':
      return n == 'H' ? "F" : "P";
    case 'S':
      return n == 'H' || three == "SIO" || three == "SIA" ? "X" : "S";
    case 'T':
      if (three == "TIA" || three == "TIO") return "X";
      if (n == 'H' && p != 'T') return "0";
      if (three == "TCH") return "";
      return "T";
    case 'V':
      return "F";
    case 'X':
      return "KS";
    case 'Z':
      return "S";
    case 'W': case 'Y':
      return Is_Vowel(n) ? std::string(1, c) : "";
    default:  // F, J, L, M, N, R
      return std::string(1, c);
  }
}

}  // namespace

std::string Make_Sound_Alike_Key(const std::string& word) {
  const std::string letters = Spelling_Start(Letters_Of(word));
  if (letters.empty()) return {};
  // The leading blank takes one of the 20 places, so at most 19 letters are coded; the padding
  // below puts back the closing blank this cut can remove.
  const std::string framed = (" " + letters + " ").substr(0, kMaxLetters);
  std::string key;
  const std::string padded = framed + "   ";
  // The limit is tested before each letter, so an X met at five characters makes seven. Repeats
  // are collapsed only afterwards, which can leave even a long word a shorter key.
  for (std::size_t i = 1; i < framed.size() && framed[i] != ' ' && key.size() < kKeyLength; ++i)
    key += Sound_Of(padded, i);
  std::string collapsed;
  for (char c : key)
    if (collapsed.empty() || collapsed.back() != c) collapsed += c;
  return collapsed;
}

bool Sound_Alike_Initials_Match(const std::string& word, char letter) {
  const std::string w = Letters_Of(word);
  if (w.empty()) return false;
  const std::string two = w.substr(0, 2);
  if (w[0] == letter) return true;
  if (letter == 'N' && (two == "GN" || two == "PN" || two == "KN")) return true;
  if ((letter == 'O' && two == "AU") || (letter == 'R' && two == "WR")) return true;
  // A word in N can sound like entries spelled GN, PN or KN, so those initials qualify too.
  if (w[0] == 'N' && One_Of(letter, "GPK")) return true;
  if (w[0] == 'R' && letter == 'W') return true;
  for (const char* group : {"CXSKZTQ", "DJG", "VFP", "OA"})
    if (One_Of(letter, group) && One_Of(w[0], group)) return true;
  return false;
}

}  // namespace brev::engine
