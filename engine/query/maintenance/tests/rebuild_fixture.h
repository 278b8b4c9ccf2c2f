// Fixtures of the maintenance tests: readers of what a rebuild leaves and of
// what a search finds; and an index built by UPDATE with a removed document,
// a word of 3,003 references and a document of over 90 checkpoints.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/frame/index_swap.h"
#include "engine/query/find/find.h"
#include "engine/query/find/find_state.h"
#include "indexing_test_support.h"

namespace brev::engine::testing {

// Postings of each word by document name, so that indexes whose documents
// are numbered differently compare equal.
using Named_Postings = std::map<std::string, std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t>>>;

// Per query: the documents found, by name, with their number of hits.
using Query_Answers = std::vector<std::map<std::string, int>>;

class MaintenanceFixture : public IndexingFixture {
 protected:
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

  // What a search of the index finds for each query.
  Query_Answers Ask(const std::vector<std::string>& queries) {
    Query_Answers answers;
    Begin_Export_Call();
    Open_Database_Worker("D:\\IDX", false);
    EXPECT_EQ(Message_Area_Text(), "");
    const auto names = Catalogue();
    for (const std::string& query : queries) {
      Begin_Export_Call();
      Close_Find_Results();
      Perform_Find_Query(query);
      const std::string message = Message_Area_Text();
      EXPECT_TRUE(message.empty() || message.find("No references") != std::string::npos) << query << ": " << message;
      std::map<std::string, int> found;
      const Rlist& result = Find().current_result;
      for (std::int32_t n = 1; n <= result.Live_Count(); ++n) ++found[names.at(result.At(n).document)];
      answers.push_back(found);
    }
    Close_Find_Results();
    Close_Database_Worker();
    Find() = FindState{};
    return answers;
  }

  // SUPPORT CHECK's lines; a line of a failed check, or the end line
  // missing, fails the test.
  void Expect_Check_Passes() {
    const auto lines = Command("SUPPORT CHECK");
    EXPECT_EQ(Message_Area_Text(), "");
    for (const std::string& line : lines)
      for (const char* failure : {"FAILED", "FAILS", "Error:", "OVERWRITES", "outside"})
        EXPECT_EQ(line.find(failure), std::string::npos) << line;
    EXPECT_TRUE(Has(lines, "End of Check - All linkages OK.")) << ::testing::PrintToString(lines);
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

class RebuildTest : public MaintenanceFixture {
 protected:
  void SetUp() override {
    MaintenanceFixture::SetUp();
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
