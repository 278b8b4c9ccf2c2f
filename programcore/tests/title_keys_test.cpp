/*
 * Checks the fixed-length keys made from titles, and the steps to a key above or below a given
 * one. Both tests run a table of cases through a loop, with the case's input added to a failure
 * report. Results are compared byte for byte, blanks and control codes included.
 */
#include "core/title_keys.h"

#include <gtest/gtest.h>

#include "core/texts.h"

namespace brev::core {
namespace {

using namespace std::string_literals;

// Sixteen characters is the first length at which a prefix loses something: EXACTLY SI and TEEN!
// leave out the X between them.
TEST(TitleKeys, NormalisedTitleAndPrefix) {
  struct Case {
    std::string title, normalised, prefix;
  } cases[] = {
      {"Staff, Leave;  Annual. Requests", "STAFF LEAVE ANNUAL REQUESTS", "STAFF LEAVUESTS"},
      {"STAFF LEAVE ANNUAL REQUESTS", "STAFF LEAVE ANNUAL REQUESTS", "STAFF LEAVUESTS"},
      {"   Minutes", " MINUTES", " MINUTES"},       // leading blanks shrink to one
      {"a,b;c.d", "ABCD", "ABCD"},
      {"Exactly fifteen", "EXACTLY FIFTEEN", "EXACTLY FIFTEEN"},  // its own prefix
      {"Exactly sixteen!", "EXACTLY SIXTEEN!", "EXACTLY SITEEN!"},
      {"\xe9t\xe9 reports", "\xc9T\xc9 REPORTS", "\xc9T\xc9 REPORTS"},  // 8-bit letters upper-cased
      {"tab\there", "TAB\tHERE", "TAB\tHERE"},  // control characters are kept
      {"", "", ""},
      // Only the first 50 characters count.
      {std::string(47, 'x') + "  yz", std::string(47, 'X') + " Y", std::string(10, 'X') + "XXX Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const TitleKeys keys = MakeTitleKeys(c.title);
    // The table lists keys without their padding, while the real ones fill 50 and 15 characters.
    EXPECT_EQ(keys.normalised, PadToLength(c.normalised, 50));
    EXPECT_EQ(keys.prefix, PadToLength(c.prefix, 15));
  }
}

TEST(TitleKeys, KeysAboveAndBelowAListedKey) {
  const std::string full(50, 'M');
  const std::string top = std::string(49, 'M') + "\xff";
  struct Case {
    std::string key;
    int length;
    std::string after, before;
    bool stuck;
  } cases[] = {
      {"ABC", 50, "ABC" + std::string(46, ' ') + "!", "ABB", false},
      {full, 50, std::string(49, 'M') + "N", std::string(49, 'M') + "L", false},
      {top, 50, top, std::string(49, 'M') + "\xfe", true},  // cannot be raised
      {"", 49, std::string(48, ' ') + "!", std::string(48, ' ') + "\x1f", false},
      {"\0\0"s, 15, "\0\0"s + std::string(12, ' ') + "!", std::string(14, ' ') + "\x1f", false},
      {"AB\0"s, 3, "AB\x01", "AB\0"s, false},  // code 0 cannot go lower
      {"LONGER THAN IT", 5, "LONG!", "LONGER THAN IS", false},
  };
  for (const Case& c : cases) {
    // Keys with zero bytes or codes above 127 are printed escaped, to stay readable.
    SCOPED_TRACE(testing::PrintToString(c.key));
    EXPECT_EQ(NextKeyAfter(c.key, c.length), c.after);
    // Not padded here: KeyBefore keeps the length of a non-blank key, so ABC gives just ABB.
    EXPECT_EQ(KeyBefore(c.key, c.length), c.before);
    EXPECT_EQ(KeyCannotBeRaised(c.key, c.length), c.stuck);
  }
}

}  // namespace
}  // namespace brev::core
