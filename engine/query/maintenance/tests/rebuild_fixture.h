// Fixture of the maintenance tests: an index built by UPDATE with a removed
// document, a word of 3,003 references and a document of over 90
// checkpoints, and readers of what a rebuild leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/frame/index_swap.h"
#include "indexing_test_support.h"

namespace brev::engine::testing {

// Postings of each word by document name, so that indexes whose documents
// are numbered differently compare equal.
using Named_Postings = std::map<std::string, std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t>>>;

class RebuildTest : public IndexingFixture {
 protected:
  void SetUp() override {
    IndexingFixture::SetUp();
    std::string many;
    for (int i = 0; i < 3000; ++i) many += "water ";
    Write("DOCS/A.TXT", "water waterfall watch\n");
    Write("DOCS/B.TXT", "gone soon water\n");
    Write("DOCS/C.TXT", many + "\n" + Lines(6000));
    Write("DOCS/D.TXT", "water and more water\n");
    Command("UPDATE");
    ASSERT_EQ(Message_Area_Text(), "");
    std::filesystem::remove(root_ / "DOCS/B.TXT");
    const auto lines = Command("UPDATE");
    ASSERT_EQ(Message_Area_Text(), "");
    ASSERT_TRUE(Has(lines, "1 files of 3 words removed.")) << ::testing::PrintToString(lines);
  }

  std::string Bytes(const std::string& relative) {
    std::ifstream in(root_ / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  Named_Postings Snapshot() {
    OpenForReading();
    const auto names = Catalogue();
    IndexStore& store = *Database().store;
    std::vector<std::string> words;
    for (auto e = store.trees.Tree_Find_Or_Next(store.vocabulary, ""); e; e = store.trees.Tree_Next(store.vocabulary))
      if (e->data_ref > 0) words.push_back(e->key);
    Named_Postings out;
    for (const std::string& word : words)
      for (const PostingTriple& t : Postings(word))
        out[word].emplace_back(names.at(static_cast<std::int32_t>(t.document)), t.paragraph, t.word);
    Close_Database_Files();
    return out;
  }

  // Number of checkpoints and blocks in a document's chain.
  std::pair<int, int> Checkpoints(const TDocumentRecord& record) {
    BlockManager& blocks = Database().store->blocks;
    int entries = 0, count = 0;
    for (std::int32_t b = record.first_checkpoint_block; b > 0 && count < 1000; ++count) {
      const BlockRef ref = blocks.Get_Block(b);
      std::int16_t n = 0;
      std::memcpy(&n, ref.data, 2);
      entries += n;
      std::memcpy(&b, ref.data + 2, 4);
    }
    return {entries, count};
  }

  bool Side_Files_Left() const {
    for (const char* name : {"TARQNEW.IXA", "TARQNEW.IXB", "TARQNEW.IXC", "TARQ.SWP", "TARQ.SW$"})
      if (std::filesystem::exists(root_ / "IDX" / name)) return true;
    return false;
  }
};

inline std::string Step(std::string title) {
  title.resize(48, '.');
  return title;
}

// The message lines of a rebuild up to its last step, then `tail`.
inline std::vector<std::string> Rebuild_Lines(const std::vector<std::string>& tail) {
  std::vector<std::string> lines = {
      "",
      "Optimizing Database...",
      "",
      Step("Extracting Words"),
      Step("Extracting Documents"),
      "",
      "Database reinitialised",
      "",
      Step("Reloading References"),
      Step("Reloading Words"),
      Step("Reloading Document Names"),
      Step("Reloading Document Details"),
  };
  lines.insert(lines.end(), tail.begin(), tail.end());
  return lines;
}

}  // namespace brev::engine::testing
