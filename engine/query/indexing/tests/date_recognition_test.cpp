#include "engine/query/indexing/date_recognition.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace brev::engine {
namespace {

struct DateCase {
  const char* words;  // blank-separated
  int order;
  const char* key;    // "" when no date is completed
  int span;
};

// Feeds the words and returns the first completed key and span.
std::pair<std::string, int> Feed(const char* words, int order) {
  Date_Recogniser recogniser(static_cast<std::uint8_t>(order));
  recogniser.Reset_Date_Recogniser();
  std::istringstream in(words);
  std::string word;
  while (in >> word)
    if (recogniser.Recognise_Date_Word(word)) return {recogniser.Date_Key(), recogniser.Date_Span()};
  return {"", 0};
}

TEST(DateRecogniser, RecognisesDatesUnderBothOrders) {
  const DateCase cases[] = {
      {"January 5, 2001", 0, "2001-01-05", 3},
      {"5 January 2001", 0, "2001-01-05", 3},
      {"5th Jan 2001", 0, "2001-01-05", 3},
      {"20010105", 0, "2001-01-05", 1},
      {"12/25/2001", 0, "2001-12-25", 1},
      {"12/25/2001", 1, "2001-12-25", 1},   // day above 12: no swap
      {"05/01/2001", 0, "2001-05-01", 1},
      {"05/01/2001", 1, "2001-01-05", 1},
      {"2001-05-01", 1, "2001-01-05", 1},   // its month is not certain
      {"2001-05-01", 0, "2001-05-01", 1},
      {"Sept 3 99", 0, "1999-09-03", 3},
      {"3 Jan 10AM 2001", 0, "", 0},        // 10AM ends the date in progress
      {"5 January TO 2001", 0, "", 0},
      {"2001", 0, "", 0},                   // a year alone never completes
      {"January cats dogs birds 5 2001", 0, "", 0},  // three words without a date part
      {"January 2001", 0, "", 0},
      {"13/13/2001", 0, "", 0},
  };
  for (const DateCase& c : cases) {
    const auto [key, span] = Feed(c.words, c.order);
    EXPECT_EQ(key, c.key) << c.words << " order " << c.order;
    if (*c.key) {
      EXPECT_EQ(span, c.span) << c.words;
    }
  }
}

TEST(DateRecogniser, StartsOverAfterACompletedDate) {
  Date_Recogniser recogniser;
  std::vector<std::string> keys;
  for (const char* word : {"1", "2", "2001", "March", "4", "1999"})
    if (recogniser.Recognise_Date_Word(word)) keys.push_back(recogniser.Date_Key());
  EXPECT_EQ(keys, (std::vector<std::string>{"2001-01-02", "1999-03-04"}));
}

}  // namespace
}  // namespace brev::engine
