// Builds the word index of a set of record texts in memory: the matrix
// records of all 6,283 vectors, the word file and the thesaurus, with the
// same tokenizer, conflation and term coding that the queries use.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vectors.h"

namespace brev::indexbuild {

struct BuildOptions {
  bool conflate = false;
  bool sound_alike = false;
  bool raw = false;  // store every vector raw instead of compressed
};

class IndexBuilder {
 public:
  explicit IndexBuilder(BuildOptions options) : options_(options) {}

  // Important words (upper case), numbered 1 to 30 in the order given.
  void set_important_words(std::vector<std::string> words);
  // Indexes the words and codes of one field of a record.
  void add_text(int32_t record, int field_group, const std::string& text);
  // A thesaurus entry: the term and its equivalent words separated by blanks.
  void add_synonyms(const std::string& term, const std::string& equivalents);

  // Record areas, in key order.
  std::vector<indexlib::MatrixRecord> matrix_records() const;
  std::vector<std::string> word_records() const;       // 20-byte word key, blank padded
  std::vector<std::string> thesaurus_records() const;  // 15-byte term + 60 bytes of words

  const indexlib::TermVector* vector(int number) const;

 private:
  void enter(int number, int32_t record);

  BuildOptions options_;
  std::vector<std::string> important_;
  std::map<int, indexlib::TermVector> vectors_;
  std::set<std::string> words_;
  std::map<std::string, std::string> thesaurus_;
};

}  // namespace brev::indexbuild
