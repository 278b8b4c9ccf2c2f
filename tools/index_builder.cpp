// The word index of record texts, built the way the index library reads it.
#include "index_builder.h"

#include <algorithm>
#include <cstring>

#include "hashing.h"
#include "word_search.h"

namespace brev::indexbuild {

using namespace brev::indexlib;

// Words past the 30th are dropped. A word's position decides its vector number, and only texts
// added afterwards are matched against the list.
void IndexBuilder::set_important_words(std::vector<std::string> words) {
  if (words.size() > 30) words.resize(30);
  important_ = std::move(words);
}

// A vector is created, zeroed, by the first record entered in it, so a number missing from the map
// has no records.
void IndexBuilder::enter(int number, int32_t record) {
  auto [it, fresh] = vectors_.try_emplace(number);
  if (fresh) it->second.fill(0);
  vector_set_member(it->second, record);
}

void IndexBuilder::add_text(int32_t record, int field_group, const std::string& text) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(0);
  TokenCursor cursor;
  SearchToken token;
  while (next_search_token(buffer.data(), token, 0, false, cursor)) {
    if (token.kind != kTokenWord && token.kind != kTokenCode) continue;
    // Words alike in their first 20 characters share one entry here, while the vector numbers come
    // from the whole token.
    words_.insert(std::string(token.text).substr(0, 20));
    int16_t numbers[4];
    token_vector_numbers(token, numbers, field_group, options_.conflate, options_.sound_alike);
    for (int k = 0; k < 3; ++k) enter(numbers[k], record);
    auto important = std::find(important_.begin(), important_.end(), token.text);
    // Positions count from 1, so the first important word passes 1, not 0.
    if (important != important_.end())
      enter(important_vector_number(field_group, int(important - important_.begin()) + 1), record);
  }
}

// A later term with the same first 15 characters replaces the earlier entry.
void IndexBuilder::add_synonyms(const std::string& term, const std::string& equivalents) {
  thesaurus_[term.substr(0, 15)] = equivalents.substr(0, 60);
}

std::vector<MatrixRecord> IndexBuilder::matrix_records() const {
  std::vector<MatrixRecord> out;
  TermVector empty;
  empty.fill(0);
  // Vectors without records are written too, as empty ones, and counting upwards gives the key
  // order.
  for (int number = 1; number <= kMatrVectorCount; ++number) {
    auto it = vectors_.find(number);
    const TermVector& v = it == vectors_.end() ? empty : it->second;
    auto parts = options_.raw ? matrix_records_raw(number, v) : matrix_records_for(number, v);
    out.insert(out.end(), parts.begin(), parts.end());
  }
  return out;
}

std::vector<std::string> IndexBuilder::word_records() const {
  std::vector<std::string> out;
  for (const std::string& w : words_) {
    std::string rec = w;
    rec.resize(20, ' ');
    out.push_back(rec);
  }
  return out;
}

std::vector<std::string> IndexBuilder::thesaurus_records() const {
  std::vector<std::string> out;
  for (const auto& [term, words] : thesaurus_) {
    std::string rec = term;
    // Padding the term first puts the words at offset 15: a 3-character term gets 12 blanks.
    rec.resize(15, ' ');
    rec += words;
    rec.resize(75, ' ');
    out.push_back(rec);
  }
  return out;
}

// Null when no record was entered under the number. The pointer stays valid while the builder
// lives, since map entries do not move, and later texts can change what it shows.
const TermVector* IndexBuilder::vector(int number) const {
  auto it = vectors_.find(number);
  return it == vectors_.end() ? nullptr : &it->second;
}

}  // namespace brev::indexbuild
