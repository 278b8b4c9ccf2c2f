/*
 * Checks how a search token is turned into vector numbers: suffix stripping, the large numeric
 * seeds taken from the letters, and the three numbers derived from them per field group and kind.
 * Tokens are built in memory and handed straight to the functions, so no index is opened. Expected
 * results are fixed numbers, so a change in the arithmetic, which would no longer match vectors
 * already stored, fails here. The important-word list keeps its state between calls, so its test
 * clears it first and last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "brantel32/brantel32.h"
#include "hashing.h"

using namespace brev::indexlib;

namespace {

// Text too long for the token is cut and still ends in a zero byte.
SearchToken token(const char* text, int32_t kind) {
  SearchToken t;
  t.kind = kind;
  std::snprintf(t.text, sizeof t.text, "%s", text);
  return t;
}

// Takes a copy because conflate_word changes its argument in place.
std::string conflated(std::string word) {
  conflate_word(word);
  return word;
}

}  // namespace

TEST(Conflation, SuffixRuleTable) {
  struct Case { const char* word; const char* expected; };
  // IES and IED become Y, while GLASS keeps its double S and BED, ABILITY and STABILITY stay
  // whole. A result need not be a real word: RESOLVE gives RESOLUT.
  const Case cases[] = {
      {"BOOKS", "BOOK"},       {"GLASS", "GLASS"},       {"COUNTRIES", "COUNTRY"}, {"WALKED", "WALK"},
      {"CREATION", "CRE"},     {"RESOLVE", "RESOLUT"},   {"ICES", "ICE"},          {"BED", "BED"},
      {"STABILITY", "STABILITY"}, {"DESTRUCTION", "DESTRUCT"}, {"COUNCILS", "COUNCIL"},
      {"PROBABLY", "PROB"},    {"CARRIED", "CARRY"},     {"FAMOUS", "FAM"},        {"ABILITY", "ABILITY"},
  };
  for (const Case& c : cases) EXPECT_EQ(conflated(c.word), c.expected) << c.word;
}

TEST(Seeds, WordSoundAndCodeSeeds) {
  // Values worked out by hand from the digit rules (see the seed functions).
  // COUNCIL: 67 x 2^40 = 73,667,279,060,992 for the C, then the length 7 and
  // the letter classes of O, U, N, C, I, L: 755,683,900,000.
  EXPECT_EQ(word_seed(token("COUNCIL", kTokenWord)), 74422962960992.0);
  // Every letter class once: 65 x 2^40 for the A, the length mod 10, then the
  // classes of the letters that follow.
  EXPECT_EQ(word_seed(token("ABCDEFGHIJKL", kTokenWord)), 71468255805440.0 + 248917603209.0);
  // Twelve letters give the leading 2; M to W then add 0, 6, 5, 3, 7, 4, 8, 7, 5, 9 and 2.
  EXPECT_EQ(word_seed(token("AMNOPQRSTUVW", kTokenWord)), 71468255805440.0 + 206537487592.0);
  // 4 for the length, then 9, 0 and 6 for X, Y and Z; zeros fill the twelve digits.
  EXPECT_EQ(word_seed(token("AXYZ", kTokenWord)), 71468255805440.0 + 490600000000.0);
  EXPECT_EQ(code_seed(token("COUNCIL", kTokenWord)), 4201408233472.0);
  EXPECT_EQ(sound_seed(token("COUNCIL", kTokenWord)), 4251474883328.0);
  EXPECT_EQ(code_seed(token("12345", kTokenCode)), 44319868190720.0);
  // The character 1 is 49, and 49 x 2^40 = 53,876,069,761,024. The remaining 382,000,000,000 is
  // the length 3, then 8 for the slash and 2 for the digit 2.
  EXPECT_EQ(word_seed(token("1/2", kTokenCode)), 54258069761024.0);

  // A doubled letter counts once.
  EXPECT_EQ(word_seed(token("ACCOUNT", kTokenWord)), word_seed(token("ACOUNT", kTokenWord)));
  // The final S still counts here; only conflation joins plurals.
  EXPECT_NE(word_seed(token("ACCOUNTS", kTokenWord)), word_seed(token("ACCOUNT", kTokenWord)));
  // Sound-alike spellings.
  EXPECT_EQ(sound_seed(token("SMITH", kTokenWord)), sound_seed(token("SMYTH", kTokenWord)));
}

TEST(Hash, VectorNumbersPerFieldGroupAndKind) {
  struct Case {
    const char* text;
    int32_t kind;
    int field;
    bool sound;
    int16_t expected[3];
  };
  // COUNCIL keeps 3045 as its first number in groups 0 to 3 while the others vary; the sound form
  // changes all three.
  const Case cases[] = {
      {"COUNCIL", kTokenWord, 0, false, {3045, 2489, 6151}},
      {"COUNCIL", kTokenWord, 1, false, {3045, 3987, 1432}},
      {"COUNCIL", kTokenWord, 2, false, {3045, 4195, 1432}},
      {"COUNCIL", kTokenWord, 3, false, {3045, 2489, 1432}},
      {"COUNCIL", kTokenWord, 1, true, {3002, 5291, 3675}},
      {"ACCOUNT", kTokenWord, 0, false, {1056, 2150, 4958}},
      {"A", kTokenWord, 1, false, {3640, 2817, 1304}},
      {"12345", kTokenCode, 0, false, {1620, 4985, 3287}},
      {"12345", kTokenCode, 3, false, {1620, 3287, 3765}},
      {"12345", kTokenCode, 1, true, {2249, 2914, 5326}},
      {"1/2", kTokenCode, 2, false, {1895, 2822, 1009}},
      {"AB12.5", kTokenCode, 1, true, {5617, 2397, 929}},
      {"SMITH", kTokenWord, 2, false, {3175, 2009, 5023}},
      {"HHHHHHHHHHHHHHHHHHHH", kTokenWord, 0, false, {4990, 4430, 2777}},
  };
  for (const Case& c : cases) {
    // Starting at -1 shows that the closing 0 in the fourth slot is written by the call.
    int16_t out[4] = {-1, -1, -1, -1};
    token_vector_numbers(token(c.text, c.kind), out, c.field, false, c.sound);
    EXPECT_EQ(out[0], c.expected[0]) << c.text << " group " << c.field;
    EXPECT_EQ(out[1], c.expected[1]) << c.text << " group " << c.field;
    EXPECT_EQ(out[2], c.expected[2]) << c.text << " group " << c.field;
    EXPECT_EQ(out[3], 0);
  }
}

TEST(Hash, ConflationHashesTheStrippedWord) {
  int16_t plain[4], stripped[4];
  token_vector_numbers(token("COUNCIL", kTokenWord), plain, 1, false, false);
  token_vector_numbers(token("COUNCILS", kTokenWord), stripped, 1, true, false);
  EXPECT_EQ(std::memcmp(plain, stripped, sizeof plain), 0);
  // With conflation off the plural must differ, so the match above comes from stripping.
  token_vector_numbers(token("COUNCILS", kTokenWord), stripped, 1, false, false);
  EXPECT_NE(std::memcmp(plain, stripped, sizeof plain), 0);
}

TEST(ImportantWords, NumberedInInsertionOrder) {
  clear_important();
  // Writable arrays, because index_important may cut the text it is given.
  char alpha[] = "ALPHA", beta[] = "BETA", gamma[] = "GAMMA";
  EXPECT_EQ(index_important(alpha), 1);
  EXPECT_EQ(index_important(beta), 2);
  EXPECT_EQ(index_important(gamma), 3);
  EXPECT_EQ(find_important("ALPHA"), 1);
  EXPECT_EQ(find_important("GAMMA"), 3);
  EXPECT_EQ(find_important("DELTA"), 0);
  EXPECT_EQ(find_important("alpha"), 0) << "compared byte for byte";

  char two_words[] = "DELTA EPSILON";
  EXPECT_EQ(index_important(two_words), 4);
  EXPECT_STREQ(two_words, "DELTA") << "cut at the first blank";
  EXPECT_EQ(find_important("DELTA"), 4);
  EXPECT_EQ(find_important("EPSILON"), 0);

  // A repeated word takes a new number instead of keeping its old one.
  char again[] = "ALPHA";
  EXPECT_EQ(index_important(again), 5);
  EXPECT_EQ(find_important("ALPHA"), 5) << "the later number wins";

  clear_important();
  for (const char* w : {"ALPHA", "BETA", "GAMMA", "DELTA"}) EXPECT_EQ(find_important(w), 0);
}
