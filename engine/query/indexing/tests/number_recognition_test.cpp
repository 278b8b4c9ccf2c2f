/*
 * Feeds token lists to the number recogniser and compares the sort keys it completes, then checks
 * that key text orders as the values do. Digits, signs, fractions and number words all end in the
 * same fixed-width key.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/query/indexing/date_recognition.h"

namespace brev::engine {
namespace {

// In these cases kind 0 marks a word or digits and kind 1 the blank or punctuation between them.
// Kinds 2 to 4 come with empty text and close the list.
struct Tok {
  const char* text;
  int kind;
};

struct NumberCase {
  std::vector<Tok> tokens;
  std::vector<std::string> keys;
};

// A number is reported only when a later token shows that it has ended, so the key is read right
// after each call that returns true. A list may give several keys or none.
std::vector<std::string> Feed(const std::vector<Tok>& tokens) {
  Number_Recogniser recogniser;
  recogniser.Reset_Number_Recogniser();
  std::vector<std::string> keys;
  for (const Tok& t : tokens)
    if (recogniser.Recognise_Number_Token(t.text, t.kind)) keys.push_back(recogniser.Number_Key());
  return keys;
}

// A group of three digits after a blank continues the number, so 12 and 345 give 12345, while 12
// and 34 stay two numbers.
TEST(NumberRecogniser, RecognisesDigitsAndNumberWords) {
  const NumberCase cases[] = {
      {{{"42", 0}, {"", 3}}, {"#0000000042.000"}},
      {{{"-5", 0}, {"", 3}}, {"#-999999995.000"}},
      {{{"1,234,567", 0}, {"", 3}}, {"#0001234567.000"}},
      {{{"ONE", 0}, {" ", 1}, {"HUNDRED", 0}, {" ", 1}, {"AND", 0}, {" ", 1}, {"TWENTY", 0}, {"", 4}},
       {"#0000000120.000"}},
      {{{"FIVE", 0}, {" ", 1}, {"FIVE", 0}, {"", 3}}, {"#0000000055.000"}},
      {{{"TWO", 0}, {" ", 1}, {"THOUSAND", 0}, {" ", 1}, {"THREE", 0}, {" ", 1}, {"HUNDRED", 0}, {"", 2}},
       {"#0000002300.000"}},
      {{{"3", 0}, {".", 1}, {"25", 0}, {"", 3}}, {"#0000000003.250"}},
      {{{"-", 1}, {"7", 0}, {"", 3}}, {"#-999999993.000"}},
      {{{"12", 0}, {" ", 1}, {"345", 0}, {"", 3}}, {"#0000012345.000"}},     // a digit group after a blank
      {{{"12", 0}, {" ", 1}, {"34", 0}, {"", 3}}, {"#0000000012.000", "#0000000034.000"}},
      {{{"7", 0}, {" ", 1}, {"cats", 0}}, {"#0000000007.000"}},
      {{{"cats", 0}, {"", 3}}, {}},
  };
  for (const NumberCase& c : cases) {
    std::string shown;
    for (const Tok& t : c.tokens) shown += std::string(t.text) + "|";
    EXPECT_EQ(Feed(c.tokens), c.keys) << shown;
  }
}

// Keys are compared as text. A negative value is written as its distance above -1000000000, so -7
// gives 999999993 and sorts before -5 with 999999995, and the minus sign sorts before any digit.
TEST(NumberRecogniser, KeysSortInValueOrder) {
  const long double values[] = {-1000, -5, -0.5, 0, 0.25, 7, 42, 1990, 19950, 9999999999.0L};
  for (std::size_t i = 1; i < std::size(values); ++i)
    EXPECT_LT(Number_Key_Text(values[i - 1]), Number_Key_Text(values[i])) << static_cast<double>(values[i]);
}

}  // namespace
}  // namespace brev::engine
