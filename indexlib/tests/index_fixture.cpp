/*
 * Builds a small word index from a few test records, puts its matrix, word and thesaurus records
 * into the in-memory store and opens a workspace on them. SetUp empties the store and the noise
 * and important-word lists, so a test starts from nothing. The walk, estimate and search helpers
 * need a successful build first, and TearDown closes the index.
 */
#include "index_fixture.h"

#include <cstring>

#include "noise/noise.h"

void load_index(const brev::indexbuild::IndexBuilder& builder) {
  fake_records::define("MATR", 5);
  fake_records::define("WORD", 20);
  fake_records::define("THES", 15);
  for (const auto& rec : builder.matrix_records())
    fake_records::put("MATR", std::string(reinterpret_cast<const char*>(&rec), sizeof rec));
  for (const auto& rec : builder.word_records()) fake_records::put("WORD", rec);
  for (const auto& rec : builder.thesaurus_records()) fake_records::put("THES", rec);
}

void IndexTest::SetUp() {
  fake_records::reset();
  clear_noise();
  clear_important();
}

void IndexTest::TearDown() { index_close(); }

void IndexTest::build(const std::vector<FixtureRecord>& records, brev::indexbuild::BuildOptions options,
                      const std::vector<std::string>& important,
                      const std::vector<std::pair<std::string, std::string>>& synonyms) {
  brev::indexbuild::IndexBuilder builder(options);
  builder.set_important_words(important);
  for (const auto& r : records) builder.add_text(r.number, r.field_group, r.text);
  for (const auto& [term, words] : synonyms) builder.add_synonyms(term, words);
  load_index(builder);
  const FileControlBlock matr = fake_records::block("MATR"), word = fake_records::block("WORD"),
                         thes = fake_records::block("THES");
  ASSERT_EQ(index_open(&matr, &word, &thes), 0);
  clear_important();
  // Same order as given to the builder, because a word's number is its position. Each word is
  // copied since the call may cut it.
  for (std::string w : important) index_important(w.data());
}

std::vector<int32_t> IndexTest::walk() {
  std::vector<int32_t> out;
  int32_t r = 0;
  while (index_next(&r) == 0) out.push_back(r);
  return out;
}

int32_t IndexTest::estimate() {
  // An unlikely start value, so an unwritten result stands out.
  int32_t count = -99;
  EXPECT_EQ(index_estimate(&count), 0);
  return count;
}

short IndexTest::search(const std::string& line, short field, short phrase) {
  // A writable copy with its own ending zero, as index_search takes a non-const buffer.
  std::vector<char> text(line.begin(), line.end());
  text.push_back(0);
  return index_search(text.data(), field, phrase);
}
