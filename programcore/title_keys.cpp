/*
 * Builds the normalised title and its short prefix, and steps from a key to one above or below it.
 * Both title keys are always padded to their full length, so they can be compared as fixed-length
 * fields. The stepping functions work on the last significant byte and treat a blank or all-zero
 * key apart.
 */
#include "core/title_keys.h"

#include <algorithm>

#include "codepage/codepage.h"
#include "core/texts.h"

namespace brev::core {

// STAFF LEAVE ANNUAL REQUESTS has 27 characters, so its prefix is STAFF LEAV plus characters 22 to
// 26, counted from 0: UESTS. Up to 15 characters, the copy starts at 10 and simply continues the
// first ten.
TitleKeys MakeTitleKeys(std::string_view title) {
  const std::string upper = codepage::ToUpper1252(PadToLength(title.substr(0, std::min<size_t>(title.size(), kNormalisedTitleLength)),
                                                              kNormalisedTitleLength));
  TitleKeys keys{std::string(kTitlePrefixLength, ' '), std::string(kNormalisedTitleLength, ' ')};
  size_t out = 0;
  size_t last_non_blank = 0;  // one past the last non-blank character taken
  char last_taken = '\0';     // a leading blank is taken, so leading blanks shrink to one
  for (char c : upper) {
    if (c == ',' || c == ';' || c == '.') continue;
    if (c == ' ' && last_taken == ' ') continue;
    keys.normalised[out++] = c;
    last_taken = c;
    if (c != ' ') last_non_blank = out;
  }
  std::copy_n(keys.normalised.begin(), 10, keys.prefix.begin());
  // The last five characters of a longer title follow its first ten.
  for (size_t from = std::max<size_t>(last_non_blank, 15) - 5, to = 10; from < last_non_blank; ++from, ++to)
    keys.prefix[to] = keys.normalised[from];
  return keys;
}

std::string NextKeyAfter(std::string_view key, int length) {
  const std::string trimmed = TrimRight(key);
  std::string next;
  // Only a key that fills the whole length has its last byte raised; a shorter one gets an
  // exclamation mark, the code after the blank, in its last place.
  if (!IsNulString(trimmed) && trimmed.size() == static_cast<size_t>(length)) {
    next = trimmed;
    auto& last = reinterpret_cast<unsigned char&>(next.back());
    if (last < 255) ++last;
  } else {
    next = PadToLength(trimmed, length);
    if (!next.empty()) next.back() = '!';
  }
  return next;
}

std::string KeyBefore(std::string_view key, int length) {
  if (IsNulString(key)) {
    std::string before(static_cast<size_t>(std::max(length, 0)), ' ');
    // Code 31 lies just below the blank, so this sorts before an all-blank key.
    if (!before.empty()) before.back() = '\x1f';
    return before;
  }
  std::string before(key);
  const size_t last = before.find_last_not_of(' ');
  auto& c = reinterpret_cast<unsigned char&>(before[last]);
  if (c > 0) --c;
  return before;
}

// Tells when NextKeyAfter would return a full-length key unchanged, its last byte being 255
// already.
bool KeyCannotBeRaised(std::string_view key, int length) {
  const std::string trimmed = TrimRight(key);
  return trimmed.size() == static_cast<size_t>(length) && static_cast<unsigned char>(trimmed.back()) == 255;
}

}  // namespace brev::core
