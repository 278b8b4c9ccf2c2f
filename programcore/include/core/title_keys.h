// The stored keys of a file folder title. FILE holds, besides each title as
// entered, a normalised form of the title (upper case, without commas,
// semicolons and full stops, runs of blanks as one) and a 15-character prefix
// of it; the title lookups find titles through these fields only, so
// whatever writes FILE must build them with MakeTitleKeys.
//
// Keys order by unsigned bytes; NextKeyAfter and KeyBefore give start keys
// just beyond a listed key for the scans that skip from title to title.
#pragma once

#include <string>
#include <string_view>

namespace brev::core {

inline constexpr int kNormalisedTitleLength = 50;
inline constexpr int kTitlePrefixLength = 15;

struct TitleKeys {
  std::string prefix;      // kTitlePrefixLength characters
  std::string normalised;  // kNormalisedTitleLength characters
};

// Only the first 50 characters of the title count. A normalised title of 15
// characters or fewer is its own prefix; a longer one gives its first 10 and
// its last 5 characters.
TitleKeys MakeTitleKeys(std::string_view title);

// The smallest key of `length` characters above `key` (a right-trimmed key
// text): a full-length key gets its last character one code higher, any
// other is padded with blanks and ends in "!". A full-length key ending in
// code 255 cannot be raised and comes back unchanged.
std::string NextKeyAfter(std::string_view key, int length);
// A key just below `key`: its last non-blank character one code lower (code
// 0 stays 0); for a blank key, `length` blanks ending in code 31.
std::string KeyBefore(std::string_view key, int length);
// True when NextKeyAfter cannot give a key above `key`: the scan must then
// start after the exact key instead.
bool KeyCannotBeRaised(std::string_view key, int length);

}  // namespace brev::core
