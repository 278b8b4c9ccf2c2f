// Deterministic texts for the sample records database: a seeded generator
// (the same seed gives the same texts on every machine and compiler) and a
// vocabulary of a public body's file titles, letters and people.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brev::sample {

// splitmix64: small, fast and fully specified, unlike the standard
// distributions whose results differ between library implementations.
class SampleRandom {
 public:
  explicit SampleRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // A whole number in [low, high].
  int Between(int low, int high);
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  template <typename T>
  const T& Pick(std::span<const T> items) {
    return items[static_cast<size_t>(Between(0, static_cast<int>(items.size()) - 1))];
  }

 private:
  uint64_t state_;
};

class SampleText {
 public:
  explicit SampleText(uint64_t seed) : random_(seed) {}
  SampleRandom& random() { return random_; }

  // A file folder's four title levels (subject, topic, detail, aspect), each
  // at most 50 characters, upper case as registries keep them.
  struct FolderTitle {
    std::string level[4];
  };
  FolderTitle Title();
  // One or two sentences describing a file folder, at most `width` characters.
  std::string Description(size_t width);
  // A document abstract of a few sentences, at most `width` characters.
  std::string Abstract(size_t width);
  // "SURNAME, Initials" of a person.
  std::string PersonName();
  // A box's description of its contents.
  std::string BoxDescription(size_t width);

 private:
  std::string Sentence();
  SampleRandom random_;
};

// The words every generated title draws its subject from; the tests search
// the word index for them.
std::span<const std::string_view> TitleSubjects();

// Groups of words from the vocabulary that the word indexes treat as
// synonyms, one group per text, words separated by blanks.
std::span<const std::string_view> SynonymGroups();

// Cuts a text at the last blank before `width` characters.
std::string FitWords(std::string text, size_t width);

}  // namespace brev::sample
