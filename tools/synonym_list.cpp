// Synonym groups, checked against the query tokenizer, and the thesaurus
// records they make.
#include "synonym_list.h"

#include <algorithm>
#include <sstream>

#include "search_token.h"
#include "word_search.h"

namespace brev::indexbuild {

namespace {

// The single search token of `word`, or an error saying why it is none.
std::string SearchWord(const std::string& word) {
  using namespace brev::indexlib;
  std::vector<char> text(word.begin(), word.end());
  // The tokenizer gets a bare pointer and no length, so the copy has to end in a zero.
  text.push_back(0);
  TokenCursor cursor;
  SearchToken token, more;
  // Both calls share one cursor, so the second goes on where the first stopped: if it finds
  // another token, the word splits and is refused.
  if (!next_search_token(text.data(), token, 0, true, cursor) ||
      (token.kind != kTokenWord && token.kind != kTokenCode) ||
      next_search_token(text.data(), more, 0, true, cursor))
    throw SynonymListError("\"" + word + "\" is not one search word");
  const std::string out = token.text;
  if (out.size() > kThesaurusTermWidth)
    throw SynonymListError("\"" + word + "\" is longer than " + std::to_string(kThesaurusTermWidth) + " characters");
  return out;
}

}  // namespace

SynonymGroup ParseSynonymGroup(std::string_view line) {
  SynonymGroup group;
  std::istringstream words{std::string(line)};
  for (std::string word; words >> word;) {
    std::string searched = SearchWord(word);
    // Compared after tokenizing, so spellings that give the same token count once. A line "tide
    // tide" leaves one word and fails the size check below.
    if (std::find(group.begin(), group.end(), searched) == group.end()) group.push_back(std::move(searched));
  }
  if (group.size() == 1) throw SynonymListError("\"" + group.front() + "\" has no synonym in its group");
  return group;
}

std::vector<SynonymGroup> ReadSynonymGroups(std::istream& in) {
  std::vector<SynonymGroup> groups;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank lines count too, so the number in an error matches the line in the list.
    ++number;
    try {
      SynonymGroup group = ParseSynonymGroup(line);
      if (!group.empty()) groups.push_back(std::move(group));
    } catch (const SynonymListError& e) {
      throw SynonymListError("line " + std::to_string(number) + ": " + e.what());
    }
  }
  // getline ends the loop at a read error as it does at the end of the list; without this check a
  // list cut short would pass as complete.
  if (in.bad()) throw SynonymListError("the synonym list cannot be read");
  return groups;
}

// Groups sharing a word are not merged: {A, B} and {B, C} give A "B", B "A C" and C "B", so A does
// not lead to C.
Thesaurus ThesaurusOf(const std::vector<SynonymGroup>& groups) {
  std::map<std::string, std::vector<std::string>> equivalents;
  for (const SynonymGroup& group : groups)
    for (const std::string& term : group)
      for (const std::string& word : group) {
        // Looked up before the test, so a term with no other word still gets an entry, with empty
        // text.
        auto& list = equivalents[term];
        if (word != term && std::find(list.begin(), list.end(), word) == list.end()) list.push_back(word);
      }
  Thesaurus thesaurus;
  for (const auto& [term, words] : equivalents) {
    std::string text;
    // The blanks between words count towards the width: three words of 15 characters take 47, four
    // take 63 and are refused.
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    // A word cut off at the end of the record would be a different word.
    if (text.size() > kThesaurusWordsWidth)
      throw SynonymListError("the synonyms of " + term + " are longer than " +
                             std::to_string(kThesaurusWordsWidth) + " characters: " + text);
    thesaurus.emplace(term, std::move(text));
  }
  return thesaurus;
}

}  // namespace brev::indexbuild
