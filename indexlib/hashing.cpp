// Word hashing, conflation and important words.
//
// Every term becomes three vector numbers from 1 to 6,163 by a seeded
// recurrence in IEEE double arithmetic. The seeds come from the term's
// spelling (letter classes), its sound (sound classes) or, as the second
// seed, from letter pairs. All values stay below 2^53 until the recurrence,
// whose rounding is part of the index format.
#include "hashing.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "brantel32/brantel32.h"
#include "frame.h"

namespace brev::indexlib {

namespace {

// Loop steps at which the hash takes its three numbers; row = field group,
// plus 4 for numbers and codes.
constexpr int kStepTable[8][3] = {
    {1, 2, 3}, {1, 4, 8}, {1, 6, 8}, {1, 2, 8},
    {1, 3, 5}, {1, 4, 7}, {1, 6, 7}, {1, 5, 6},
};

constexpr char kLetterClass[27] = "24891760320906537487592906";
// Letters with the same digit count as one sound: B, F, P, V and W are 1, and A, E, I, O, U and Y
// are 9. H is settled in sound_seed by its position, before this table is read.
constexpr char kSoundClass[27] = "91239127922455912623911292";

// Byte for a first letter and the letter after it; column 0 when the first
// letter ends the term.
constexpr uint8_t kLetterPairs[26][27] = {
    { 19, 249, 155,  79,  89, 253, 249, 100,  12, 128, 100, 215,  25, 168,   5, 171,  94, 179, 238,  77,  43,  84,  52,  22,  38,  76,  68},  // A
    {227,  45,   6,  68, 153, 204, 162,  91,  84, 137, 151,  83, 102, 181, 115, 176, 133, 188,  73,  40, 159, 156,  93, 128,  67,   6,  57},  // B
    { 83, 232, 126,  28, 161, 101, 131,  98,  31, 110, 154, 140, 124,  62,   6,   7,  94,  76, 131, 225, 139, 159, 114, 147,  75, 229, 102},  // C
    {234, 180, 183, 187,  40, 230,  56,  38,  90,  59, 151, 136,  62,  12, 177, 115,  94,  55, 161, 213, 183,  86, 167,  16, 208,  56, 156},  // D
    {244, 146, 227, 152, 170, 133,  14,  10, 247, 233, 135,  52, 226, 127,  11, 237, 245, 241,   3,  33,  99, 213,  58,  46, 169, 134, 197},  // E
    { 42, 132,  89, 141, 142,  96,  54, 162, 166, 148,  67, 200,  56, 123, 111, 119, 101,  55, 181,  74,  50, 243,  99, 127, 208,  82, 190},  // F
    {208, 172, 159, 134, 165, 166, 119, 233, 185,  90,  89,  99, 189,  82,  24, 120, 125, 200, 160,  46, 219,  64,  93,  74,  47, 221,  53},  // G
    {184,  41,  50, 203, 143,  63, 169, 122, 128, 126, 109, 132, 195,  60,  10,  69, 100, 172,  26, 219, 241, 203, 123, 189,  47,   4,  83},  // H
    { 71, 135, 249,  51, 108, 103,  20, 171, 163, 104, 143,  66, 182, 187, 254, 105, 235, 138, 149, 198,  55,  46, 207, 163, 167, 158, 243},  // I
    { 60,  60, 190, 144, 156,  26, 180, 202,  87, 229, 158, 101,  53, 176,  97, 225,  75, 210, 160,  95, 152, 247,  65, 148, 210, 202, 204},  // J
    { 95, 151, 116, 117, 110, 158, 106, 182,  20, 141,  65,  90,  36, 179, 191, 193, 138, 138, 251, 199,  64,  54, 139,  52, 182,  32,  32},  // K
    {228,  23, 247,  18, 145,  17,  38,  64,  84,  35, 135,  34,  15,  16, 211,  57,   8, 168,  80, 205, 175, 201,  20,  36,  36, 107,  92},  // L
    {138,  13,  68, 116, 173, 218, 173, 134, 124,  65, 168, 117,  76,  78,  42,  61, 157, 192,  72, 223,  40, 163, 129, 169, 169, 227, 146},  // M
    {  1,  53,  32, 121, 222,  39, 221, 216, 207,  81, 201,  24,  44,   4, 117,  93, 199, 113,  26, 188, 224, 229,  58,  30,  81, 211, 225},  // N
    {186,  10, 245, 173,  98,  24,  44,  32, 209,  18,  78, 253, 142, 167,   9, 122, 153,  63,  27, 125, 165, 111,  62, 112, 205, 237,  88},  // O
    {179,  47, 130, 181, 131, 196, 118, 137, 199, 147,  73, 140, 114,  34, 191, 150, 118, 192, 200,  48,   8,  36, 164, 145, 145, 223, 223},  // P
    {155, 107, 174,  63,  73, 127, 170,  87,  87, 152, 152, 152, 121,  61, 204, 184, 184, 120, 164, 109,  85,  70,  70, 176, 176, 176, 176},  // Q
    {240, 236, 231, 183, 154, 250, 217, 191, 233,  29, 114,  80,  66,  88, 123, 220,  14, 112, 202,  97, 192,  72,  50, 239,  51, 106, 177},  // R
    {252,  75, 209, 109, 245, 212, 205, 193, 174, 178, 170, 209, 211, 217, 231,  85, 143,  48, 215, 113, 248, 206,  86, 221,  51,  30,  66},  // S
    {246, 210,  80,  18, 149,  21,  72, 141, 194,  37, 146, 157,   4, 235,  70, 214, 157, 206,  49,  82, 162, 177, 136,  42, 194, 195, 193},  // T
    {219, 253, 255,  30, 231, 251, 171, 241, 118, 255,  81, 189, 104,  48, 164, 108,  22, 174,  91,  92,  74,  79, 147,  97, 116, 110, 102},  // U
    {  2, 129,  85,  92, 126, 190, 194, 148, 105,  87,  71, 196, 175, 150, 125, 239, 130, 130, 153, 145, 129, 106, 137,  91,  91, 104, 104},  // V
    {197,  67, 165, 112, 195, 144, 115, 142,  34, 136, 178,  54, 201, 175, 243, 130, 161,  61, 215, 203,  78,  86, 105, 111, 111,  22, 196},  // W
    {251, 149, 150,  79, 206, 185, 132,  59, 103,  58,  58,  49, 119,  71,  71,  96,  77,  77, 178, 154, 207, 133, 133, 113,  59, 186, 186},  // X
    {242, 223,  70, 213, 239, 255,  98, 120, 122, 187, 186, 121,  12, 197,   2, 235, 155, 198, 217, 237, 185,  88, 108,  44,  44,  77, 160},  // Y
    { 28,   8, 103,  69, 140,  16, 198, 180, 166,   2,  69, 107, 139, 144, 144,  28,  49,  49,  95, 172, 172,  96,  57, 188, 188, 124,  14},  // Z
};

struct SuffixRule {
  const char* suffix;
  int length;
  const char* replacement;
  int next;  // 27 ends the conflation
};

constexpr int kRuleEnd = 27;
// The order matters. next is greater than the rule's own index, so a conflation must end. The two
// empty suffixes match any word of three letters or more and stop it; without them a word that
// fits none of the first rules would run on into rules meant for the jumps. SS maps to itself so
// that the S rule cannot shorten GLASS.
constexpr SuffixRule kSuffixRules[kRuleEnd] = {
    {"ABLY", 4, "", 24},    {"IBLY", 4, "", 27},  {"ILY", 3, "", 3},     {"SS", 2, "SS", 27},
    {"OUS", 3, "", 27},     {"IES", 3, "Y", 14},  {"S", 1, "", 10},      {"IED", 3, "Y", 14},
    {"ED", 2, "", 20},      {"ING", 3, "", 20},   {"E", 1, "", 20},      {"AL", 2, "", 12},
    {"ION", 3, "", 23},     {"", 0, "", 27},      {"ARY", 3, "", 27},    {"ABILITY", 7, "", 24},
    {"IBILITY", 7, "", 27}, {"ITY", 3, "", 22},   {"IFY", 3, "", 27},    {"", 0, "", 27},
    {"ABL", 3, "", 24},     {"IBL", 3, "", 27},   {"IV", 2, "", 23},     {"AT", 2, "", 24},
    {"IS", 2, "", 27},      {"IFIC", 4, "", 27},  {"OLV", 3, "OLUT", 27},
};

// 2 to the 40th, just above the largest twelve-digit number, 999,999,999,999, so the digits of a
// seed never run into the first character's part. The sum stays below 2 to the 47th and is exact
// in a double.
constexpr double kTwo40 = 1099511627776.0;

bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
int letter_index(unsigned char c) { return std::toupper(c) - 'A'; }
bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

double digits_value(const char (&b)[12]) {
  int64_t value = 0;
  for (char d : b) value = value * 10 + (d - '0');
  return double(value);
}

// The important-word list, in insertion order (number = position + 1).
std::mutex g_important_mutex;
std::vector<std::string> g_important;

}  // namespace

// A match rewrites the word and jumps to the rule's next; a miss tries the following rule.
// RELATIONS loses S, then ION at rule 12, then AT at rule 23, and ends as REL; RELATED loses ED
// and AT and ends there too. Suffixes are upper case, so a lower-case word passes unchanged.
void conflate_word(std::string& word) {
  int rule = 0;
  while (rule < kRuleEnd) {
    const SuffixRule& r = kSuffixRules[rule];
    const size_t n = word.size();
    // At least three characters must remain in front of the suffix: STRING becomes STR, but THING
    // stays. The length test comes first so that n - r.length cannot wrap below zero.
    if (n > size_t(r.length) + 2 && word.compare(n - r.length, r.length, r.suffix) == 0) {
      word.replace(n - r.length, r.length, r.replacement);
      rule = r.next;
    } else {
      ++rule;
    }
  }
}

// The seed is the first character's code times 2 to the 40th plus twelve digits: the last digit of
// the length, then up to eleven letter classes. LETTER gives 76 for L, then E 1, T 7, E 1 and R 4;
// the second T is dropped and the length falls from 6 to 5, so the digits are 517140000000. An
// empty text gives 0.
double word_seed(const SearchToken& token) {
  const auto* t = reinterpret_cast<const unsigned char*>(token.text);
  char b[12];
  std::memset(b, '0', sizeof b);
  double x = 0;
  int n = int(std::strlen(token.text));
  int pos = 1;
  int previous = -1;  // the first character is never a previous letter
  for (int k = 0; t[k] != 0 && !is_space(t[k]) && pos < 12; ++k) {
    const unsigned char c = t[k];
    const bool letter = is_letter(c);
    if (k == 0) {
      x = double(letter || is_digit(c) ? c : '8') * kTwo40;
      continue;
    }
    if (letter) {
      const int up = std::toupper(c);
      // A doubled letter counts once, both in the digits and in the length, which is why b[0] is
      // set only after the loop.
      if (up == previous) {
        --n;
        continue;
      }
      b[pos++] = kLetterClass[letter_index(c)];
      previous = up;
    } else {
      b[pos++] = is_digit(c) ? char(c) : '8';
    }
  }
  b[0] = char('0' + n % 10);
  return digits_value(b) + x;
}

// Like word_seed, but with sound classes, no length digit, and the first letter as 1 to 26 in
// either case. SMITH and SMYTHE both give 19 for S and the digits 593900000000, since the final E
// repeats the 9 of the H before it and is dropped.
double sound_seed(const SearchToken& token) {
  const auto* t = reinterpret_cast<const unsigned char*>(token.text);
  char b[12];
  std::memset(b, '0', sizeof b);
  double x = 0;
  int pos = 0;
  char previous = 0;
  for (int k = 0; t[k] != 0 && !is_space(t[k]) && pos < 12; ++k) {
    const unsigned char c = t[k];
    if (k == 0) {
      const int v = is_letter(c) ? letter_index(c) + 1 : is_digit(c) ? c : '8';
      x = double(v) * kTwo40;
      continue;
    }
    char code;
    if (is_letter(c))
      code = (std::toupper(c) == 'H' && k == 1) ? '7' : std::toupper(c) == 'H' ? '9' : kSoundClass[letter_index(c)];
    else
      code = is_digit(c) ? char(c) : '8';
    if (code == previous) continue;
    b[pos++] = code;
    previous = code;
  }
  return digits_value(b) + x;
}

// Packs up to twelve characters, two to a byte, into 48 bits. The word CAT gives 232 for C with A
// and 246 for the lone T, and the other four bytes stay 0.
double code_seed(const SearchToken& token) {
  const auto* t = reinterpret_cast<const unsigned char*>(token.text);
  uint8_t p[6] = {};
  int k = 0;
  for (int pos = 0; pos < 6 && t[k] != 0; ++pos) {
    if (token.kind == kTokenWord) {
      const unsigned char l1 = t[k];
      const unsigned char l2 = t[k + 1];
      // Words hold letters only; anything else would have no table row.
      const int row = is_letter(l1) ? letter_index(l1) : 0;
      if (l2 != 0) {
        p[pos] = kLetterPairs[row][is_letter(l2) ? letter_index(l2) + 1 : 0];
        k += 2;
      } else {
        p[pos] = kLetterPairs[row][0];
        k += 1;
      }
    } else {
      auto value = [](unsigned char c) {
        if (is_digit(c)) return c - '0' + 1;
        if (is_letter(c)) return letter_index(c) + 11;
        return 0;
      };
      const int v1 = value(t[k]);
      int v2;
      if (t[k + 1] == 0) {
        v2 = 37;
        k += 1;
      } else {
        v2 = value(t[k + 1]);
        k += 2;
      }
      // The result is 1 to 255, so a used place differs from an empty one, which is 0. The code A1
      // gives 38 * 11 + 2 = 420, then 420 % 254 + 1 = 167. A lone last character is paired with
      // 37, a value no real character has.
      p[pos] = uint8_t(((38 * v1 + v2) % 254) + 1);
    }
  }
  uint64_t value = 0;
  for (uint8_t byte : p) value = (value << 8) | byte;
  // Halving brings the 48 bits below 2 to the 47th, the modulus of the recurrence. The lowest bit
  // is lost, so sixth bytes 100 and 101 give the same seed.
  return double(value / 2);
}

// Runs the recurrence from second_seed, adding first_seed at each step, and takes a number at the
// three steps in the row. With both seeds 0, step 1 has y = 29741096258473; divided by 99989 that
// is about 297443681.39, whose remainder by 6163 is 4975.39, so out[0] is 4976. Each row starts
// with step 1, so a term's first number is the same in all field groups.
void hash_vector_numbers(int16_t out[4], int field_group, int32_t kind, double first_seed,
                         double second_seed) {
  out[0] = out[1] = out[2] = out[3] = 0;
  const int* steps = kStepTable[(field_group & 3) + (kind == kTokenWord ? 0 : 4)];
  double y = second_seed;
  int next = 0;
  for (int i = 0; i <= 8; ++i) {
    const double q = y / 99989.0;
    const double x = y + std::floor(q);
    if (i == steps[next]) {
      out[next] = int16_t(std::trunc(std::fmod(q, double(kHashedVectors)) + 1.0));
      if (++next == 3) return;
    }
    // The product passes 2 to the 53rd for large x and is rounded, so multiply, add and remainder
    // must stay in this order, or terms would hash to numbers other than those in the index.
    y = first_seed + std::fmod(513.0 * x + 29741096258473.0, 140737488355328.0);
  }
}

// Works on a copy, so the caller's token keeps its text. With sound_alike a word uses one value
// for both seeds, so SMITH and SMYTHE share all three numbers, while a code keeps its character
// pairs as the second seed. Kinds other than word and code hash with both seeds 0.
void token_vector_numbers(const SearchToken& token, int16_t out[4], int field_group,
                          bool conflate, bool sound_alike) {
  SearchToken copy = token;
  double first = 0, second = 0;
  if (copy.kind == kTokenWord || copy.kind == kTokenCode) {
    if (conflate && copy.kind == kTokenWord) {
      std::string word = copy.text;
      conflate_word(word);
      std::snprintf(copy.text, sizeof copy.text, "%s", word.c_str());
    }
    if (sound_alike) {
      first = sound_seed(copy);
      second = copy.kind == kTokenCode ? code_seed(copy) : first;
    } else {
      first = word_seed(copy);
      second = code_seed(copy);
    }
  }
  hash_vector_numbers(out, field_group, copy.kind, first, second);
}

}  // namespace brev::indexlib

using namespace brev::indexlib;

// Adds a word and returns its number; null returns the count and adds nothing. The caller's buffer
// is cut at the first space. Here and in clear_important the library lock is taken before the list
// lock, so the two cannot block each other.
extern "C" short index_important(char* word) {
  std::lock_guard guard(library_lock());
  if (word == nullptr) return short(g_important.size());
  char* end = word;
  while (*end != 0 && !is_space(static_cast<unsigned char>(*end))) ++end;
  *end = 0;
  std::lock_guard list_guard(g_important_mutex);
  g_important.emplace_back(word);
  return short(g_important.size());
}

// Takes only the list lock. The match is exact, case included, and the search runs from the end,
// so a word added twice gives its later number; 0 means not found, as numbers start at 1.
extern "C" short find_important(const char* word) {
  if (word == nullptr) return 0;
  std::lock_guard list_guard(g_important_mutex);
  for (size_t k = g_important.size(); k > 0; --k)
    if (g_important[k - 1] == word) return short(k);
  return 0;
}

extern "C" short clear_important(void) {
  std::lock_guard guard(library_lock());
  std::lock_guard list_guard(g_important_mutex);
  g_important.clear();
  return 0;
}
