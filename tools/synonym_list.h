// The synonym list the word index tool turns into the thesaurus: one group
// of words that mean the same per line, the words separated by blanks. Every
// word of a group gets a thesaurus record listing the other words of every
// group it is in, so a search for any one of them finds the others.
#pragma once

#include <istream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brev::indexbuild {

// The words of one group as the searches look them up: upper case, cleaned
// and cut the way the query tokenizer cuts them.
using SynonymGroup = std::vector<std::string>;

// Thesaurus term -> its equivalent words, blank separated, at most 60
// characters; in key order.
using Thesaurus = std::map<std::string, std::string>;

inline constexpr size_t kThesaurusTermWidth = 15;
inline constexpr size_t kThesaurusWordsWidth = 60;

class SynonymListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One line of a synonym list. A blank line is an empty group. Throws
// SynonymListError for a group of one word, a word that is not one search
// word (a prefix, "*ALL", or a text the tokenizer splits), or a word longer
// than a thesaurus term.
SynonymGroup ParseSynonymGroup(std::string_view line);

// Every group of a list, blank lines skipped; errors name the line.
std::vector<SynonymGroup> ReadSynonymGroups(std::istream& in);

// The thesaurus of the groups. Throws SynonymListError when a word's
// equivalents do not fit the thesaurus record.
Thesaurus ThesaurusOf(const std::vector<SynonymGroup>& groups);

}  // namespace brev::indexbuild
