// A small rule-based suffix stripper for upper-case English words.
#pragma once

#include <cstdint>
#include <string>

namespace brev::engine {

enum Stem_Mode : std::uint8_t { kStemFull = 0, kStemLight = 1, kStemPlural = 2 };

// The stem of a word (at most 20 characters) in the mode; a mode outside
// 0..2 returns the word unchanged.
std::string Stem_Word(const std::string& word, std::uint8_t mode);
// In the stemming mode of the current instance.
std::string Stem_Word(const std::string& word);

}  // namespace brev::engine
