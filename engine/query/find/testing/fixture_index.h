// Test support: writes a small index of given documents and references with
// the engine's own store (block files, vocabulary and document-name trees,
// catalogue), the posting chains in the engine's block format. Tests of the
// find read it; tests of the indexing run compare their merge with it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/query/find/rlist.h"

namespace brev::engine::testing {

struct Fixture_Document {
  std::string name;
  std::string title;
  std::int32_t file_time = 0;  // DOS date-time
  // Words by the default character classes and Normalise_Word; an empty line
  // ends a paragraph.
  std::string text;
};

struct Fixture_Options {
  bool date_recognition = false;
  bool number_recognition = false;
  bool dot_handling = false;
  bool concurrent = false;  // written into TARQ.CFG
  // Each document's references of a word stored in the reverse of the order
  // they were added (they are read in the order added), as a damaged or
  // foreign index may hold them; otherwise in the order of the engine.
  bool places_as_added = false;
};

class Fixture_Index {
 public:
  // Documents are numbered from 1 in the order they are added.
  std::int32_t Add_Document(const Fixture_Document& document);
  void Add_Reference(const std::string& word, const Hit_Reference& reference);
  void Add_Common_Word(const std::string& word);

  // Writes the index into the folder (created when absent).
  void Write(const std::string& folder, const Fixture_Options& options = {}) const;

  // The posting chain of a word as blocks, newest first, in the stored format.
  static std::vector<std::vector<std::uint8_t>> Chain_Blocks(std::vector<Hit_Reference> references,
                                                              bool places_as_added = false);

  std::int32_t Document_Count() const { return static_cast<std::int32_t>(documents_.size()); }
  // Every word's references as added, by word.
  const std::map<std::string, std::vector<Hit_Reference>>& Words() const { return words_; }

 private:
  std::vector<Fixture_Document> documents_;
  std::map<std::string, std::vector<Hit_Reference>> words_;
  std::vector<std::string> common_;
  std::int32_t total_words_ = 0;
};

}  // namespace brev::engine::testing
