/*
 * Checks the cutting of a text stream into tokens and the turning of a word into its indexed form.
 * Stream_Tokenizer delivers words as they are written and Normalise_Word then changes them in
 * place, so each is tested alone and LongRunIsOneCutWord runs one after the other. Both take the
 * same Word_Rules, with or without dot handling.
 */
#include "engine/readers/frame/tokens.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/frame/index_config.h"

namespace brev::engine {
namespace {

// Dot handling takes two settings here, the flag and another class for the dot itself.
Word_Rules Default_Rules(bool dots = false) {
  Word_Rules rules;
  rules.classes = Default_Character_Classes();
  rules.dot_handling = dots;
  if (dots) rules.classes['.'] = 2;
  return rules;
}

struct NormaliseCase {
  const char* word;
  bool dots;
  int max_length;
  const char* expected;
};

// Without quotes a word is cut at 20 even if max_length is 80, while a quoted one keeps all 26
// letters. A smaller max_length cuts further, as 3 does with "hello".
TEST(NormaliseWord, GivesTheIndexedForm) {
  const NormaliseCase cases[] = {
      {"hello", false, 20, "HELLO"},
      {"don't", false, 20, "DONT"},                 // the apostrophe is no word character
      {"\"don't\"", false, 20, "DON'T"},            // a quoted word keeps it, the quotes go
      {"abcdefghijklmnopqrstuvwxyz", false, 80, "ABCDEFGHIJKLMNOPQRST"},
      {"\"abcdefghijklmnopqrstuvwxyz\"", false, 80, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {"..a.b..", true, 20, "A.B"},                 // outer dots go, inner dots stay
      {"...", true, 20, ""},
      {"hello", false, 3, "HEL"},
      {"\"\"", false, 20, ""},                      // two characters: not a quoted word
      {"caf\xe9", false, 20, "CAF\xc9"},
  };
  for (const NormaliseCase& c : cases) {
    std::string word = c.word;
    Normalise_Word(word, c.max_length, Default_Rules(c.dots));
    EXPECT_EQ(word, c.expected) << c.word;
  }
}

struct Token {
  Token_Kind kind;
  std::string text;
  std::uint16_t paragraph;
  std::uint16_t word;
};

// Unlike the kinds before it, kTokenEnd is not stored, so the size of the list is the number of
// real tokens. The counters are read after Next and so belong to the token just delivered.
std::vector<Token> Tokens(std::string_view stream, const Word_Rules& rules) {
  Stream_Tokenizer tokenizer(stream, rules);
  std::vector<Token> out;
  std::string text;
  for (;;) {
    const Token_Kind kind = tokenizer.Next(text);
    if (kind == kTokenEnd) break;
    out.push_back({kind, text, tokenizer.paragraph(), tokenizer.word()});
  }
  return out;
}

TEST(StreamTokenizer, CutsWordsOtherTextAndLayout) {
  const auto tokens = Tokens("It's 42, ok\x0D" "x", Default_Rules());
  // The seven are "It's", " ", "42", ", ", "ok", the line end and "x". The apostrophe is still
  // there, as only Normalise_Word takes it out.
  ASSERT_EQ(tokens.size(), 7u);
  EXPECT_EQ(tokens[0].kind, kTokenWord);
  EXPECT_EQ(tokens[0].text, "It's");
  EXPECT_EQ(tokens[1].kind, kTokenOtherText);
  EXPECT_EQ(tokens[1].text, " ");
  EXPECT_EQ(tokens[2].text, "42");
  EXPECT_EQ(tokens[2].word, 2);
  EXPECT_EQ(tokens[3].text, ", ");
  EXPECT_EQ(tokens[5].kind, kTokenLineEnd);
  EXPECT_EQ(tokens[6].kind, kTokenWord);
  // A line end does not restart the word count: "ok" was word 3, so "x" is word 4.
  EXPECT_EQ(tokens[6].word, 4);
}

TEST(StreamTokenizer, LongRunIsOneCutWord) {
  const std::string letters(100, 'q');
  const auto tokens = Tokens(letters, Default_Rules());
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].text.size(), 74u);
  std::string word = tokens[0].text;
  Normalise_Word(word, 80, Default_Rules());
  // Two cuts follow each other: the tokenizer keeps 74 of 100 letters, then Normalise_Word keeps
  // 20 of those.
  EXPECT_EQ(word.size(), 20u);
}

TEST(StreamTokenizer, EmptyParagraphDoesNotAdvanceTheNumber) {
  const auto tokens = Tokens("one\x0E\x0Etwo three", Default_Rules());
  // "one", two paragraph ends, "two", " " and "three". Both ends are delivered, but the number
  // goes from 1 to 2 only, and the word count starts again at 1.
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens[0].paragraph, 1);
  EXPECT_EQ(tokens[3].paragraph, 2);
  EXPECT_EQ(tokens[3].word, 1);
  EXPECT_EQ(tokens[5].word, 2);
}

TEST(StreamTokenizer, DotsAloneAreOtherTextUnderDotHandling) {
  const auto tokens = Tokens("a.b ...", Default_Rules(true));
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].kind, kTokenWord);
  EXPECT_EQ(tokens[0].text, "a.b");
  // Normalise_Word would turn "..." into an empty word, so it must not come out as a word at all.
  EXPECT_EQ(tokens[2].kind, kTokenOtherText);
  EXPECT_EQ(tokens[2].text, "...");
}

}  // namespace
}  // namespace brev::engine
