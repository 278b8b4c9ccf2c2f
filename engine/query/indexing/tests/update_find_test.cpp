// What UPDATE writes, seen by the find: Perform_Find over an updated index
// finds what the files hold, and after edits and removals exactly what a
// fresh index of the remaining files finds; the merged posting chains are the
// test-support writer's chains of the same documents, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/api/find_exports.h"
#include "engine/query/find/find.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/testing/fixture_index.h"
#include "indexing_test_support.h"

namespace brev::engine {
namespace {

using testing::Fixture_Document;
using testing::Fixture_Index;
using testing::IndexingFixture;

// Document name -> its hits (paragraph, word) in the order of the result.
using Found = std::map<std::string, std::vector<std::pair<int, int>>>;

const char* const kQueries[] = {"quick",          "brown AND dog", "lazy OR bread", "brown dog",
                                "quick /2/ fox",  "fox*",          "dog NOT quick", "filler",
                                "(bread OR lazy) AND brown"};

std::string Filler(int words) {
  std::string text;
  for (int i = 1; i <= words; ++i) text += i % 2 == 0 ? "filler " : "stuffing ";
  return text + "\n";
}

class UpdateFindTest : public IndexingFixture {
 protected:
  void TearDown() override {
    Close_Find_Results();
    Find() = FindState{};
    Close_Index();
    State().language = 0;
    IndexingFixture::TearDown();
  }

  void Open_Index(const std::string& folder) {
    Begin_Export_Call();
    Open_Database_Worker("D:\\" + folder, false);
    ASSERT_EQ(Message_Area_Text(), "");
  }

  // Index commands then run on the index of the current folder.
  void Close_Index() {
    Close_Database_Worker();
    Database().database_folder.clear();
  }

  // Runs a find as a host does; its documents and hits by document name.
  Found Find_Documents(const char* query) {
    char message[240] = {};
    QRB_Record summary{};
    ::Perform_Find(query, 0, 0, &summary, message);
    Found found;
    const auto names = Catalogue();
    const Rlist& result = Find().current_result;
    for (std::int32_t n = 1; n <= result.Live_Count(); ++n) {
      const Hit_Reference r = result.At(n);
      found[names.at(r.document)].emplace_back(r.paragraph, r.word);
    }
    EXPECT_EQ(summary.documents, static_cast<std::int32_t>(found.size())) << query;
    EXPECT_EQ(summary.references, result.Live_Count()) << query;
    EXPECT_EQ(found.empty(), std::strstr(message, "No references satisfied") != nullptr) << query << ": " << message;
    return found;
  }

  std::map<std::string, Found> Find_All() {
    std::map<std::string, Found> out;
    for (const char* query : kQueries) out[query] = Find_Documents(query);
    return out;
  }

  // A word's chain as stored, newest block first, each block cut to its
  // nybbles and its link given as the older block's place counted from 1.
  std::vector<std::vector<std::uint8_t>> Stored_Chain(const std::string& word) {
    IndexStore& store = *Database().store;
    std::int32_t block = 0, field = 0;
    store.trees.Tree_Find(store.vocabulary, word, block, field);
    std::vector<std::vector<std::uint8_t>> chain;
    while (store.trees.tree_found && block > 0 && chain.size() < 100) {
      const BlockRef ref = store.blocks.Get_Block(block);
      if (ref.data == nullptr) break;
      std::uint16_t header = 0;
      std::memcpy(&header, ref.data, 2);
      const bool first = (header & kFirstBlockBit) != 0;
      const std::size_t used = (first ? 2u : 6u) + ((header & 0x7FFFu) + 1) / 2;
      chain.emplace_back(ref.data, ref.data + std::min<std::size_t>(used, static_cast<std::size_t>(ref.length)));
      const std::int32_t read = block;
      if (!first) std::memcpy(&block, ref.data + 2, 4);
      store.blocks.Release_Block_Buffer(read);
      if (first) break;
    }
    for (std::size_t i = 0; i < chain.size(); ++i) {
      if (chain[i].size() < 6 || i + 1 == chain.size()) continue;
      const std::int32_t place = static_cast<std::int32_t>(chain.size() - 1 - i);
      std::memcpy(chain[i].data() + 2, &place, 4);
    }
    return chain;
  }
};

TEST_F(UpdateFindTest, FindsWhatTheFilesHoldAndAfterRemovalsWhatAFreshIndexFinds) {
  Write("DOCS/A.TXT", "The quick brown fox\njumps over the lazy dog.\n\nA second paragraph about foxes.\n");
  Write("DOCS/B.TXT", "Quick thinking saves the day.\n\nBrown bread and butter.\n");
  Write("DOCS/C.TXT", "Lazy afternoons with a brown dog\n");
  Write("DOCS/E.TXT", Filler(1200));
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");

  Open_Index("IDX");
  EXPECT_EQ(Find_Documents("quick"), (Found{{"D:\\DOCS\\A.TXT", {{1, 2}}}, {"D:\\DOCS\\B.TXT", {{1, 1}}}}));
  const Found brown_dog = Find_Documents("brown dog");
  ASSERT_EQ(brown_dog.size(), 1u);
  EXPECT_EQ(brown_dog.begin()->first, "D:\\DOCS\\C.TXT");
  EXPECT_EQ(Find_Documents("dog NOT quick").size(), 1u);
  EXPECT_EQ(Find_Documents("fox*").begin()->second.size(), 2u) << "fox and foxes";
  EXPECT_TRUE(Find_Documents("zebra").empty());
  EXPECT_EQ(Find_Documents("filler").begin()->second.size(), 600u);
  Close_Index();

  // A deleted, B edited, D new: a second run merges into existing chains.
  std::filesystem::remove(root_ / "DOCS/A.TXT");
  Write("DOCS/B.TXT", "Quick thinking saves the lazy fox.\n\nBrown bread and butter, no dog.\n", 5);
  Write("DOCS/D.TXT", "A brown dog and a quick fox\n\n" + Filler(900));
  Command("UPDATE");
  ASSERT_EQ(Message_Area_Text(), "");
  Open_Index("IDX");
  const std::map<std::string, Found> updated = Find_All();
  EXPECT_EQ(updated.at("quick").size(), 2u);
  EXPECT_EQ(updated.at("filler").size(), 2u);
  Close_Index();

  std::filesystem::create_directories(root_ / "FRESH");
  std::filesystem::copy_file(root_ / "IDX/TARQ.CFG", root_ / "FRESH/TARQ.CFG");
  std::filesystem::copy_file(root_ / "IDX/TARQ.CWD", root_ / "FRESH/TARQ.CWD");
  std::filesystem::current_path(root_ / "FRESH");
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  Open_Index("FRESH");
  const std::map<std::string, Found> fresh = Find_All();
  for (const char* query : kQueries) EXPECT_EQ(updated.at(query), fresh.at(query)) << query;
}

TEST_F(UpdateFindTest, MergedChainsAreTheTestWritersChainsByteForByte) {
  const std::map<std::string, std::string> texts = {
      {"A.TXT", "alpha beta gamma\nbeta delta\n\nsecond paragraph beta\n"},
      {"B.TXT", "beta " + Filler(1000)},
      {"C.TXT", "gamma\n\n\n\nalpha after empty lines\n"}};
  for (const auto& [name, text] : texts) Write("DOCS/" + name, text);
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  // A second run adds a document whose references join the long chains.
  Write("DOCS/F.TXT", Filler(1100) + "\n\nbeta alpha\n");
  Command("UPDATE");
  ASSERT_EQ(Message_Area_Text(), "");

  Open_Index("IDX");
  Fixture_Index expected;
  for (const auto& [number, name] : Catalogue()) {
    const std::string file = name.substr(name.rfind('\\') + 1);
    const std::string text = file == "F.TXT" ? Filler(1100) + "\n\nbeta alpha\n" : texts.at(file);
    ASSERT_EQ(expected.Add_Document(Fixture_Document{name, "", 0, text}), number);
  }
  int multi_block_chains = 0;
  for (const auto& [word, references] : expected.Words()) {
    if (word == "THE" || word == "AND" || word == "OF" || word == "A") continue;  // common words
    const auto wanted = Fixture_Index::Chain_Blocks(references);
    EXPECT_EQ(Stored_Chain(word), wanted) << word;
    if (wanted.size() > 1) ++multi_block_chains;
  }
  EXPECT_GE(multi_block_chains, 2) << "the long chains span linked blocks";
}

// A word of each language as the documents hold it (the code page of that
// language), and the query that finds it.
struct Language_Case {
  const char* name;
  const char* text;
  const char* query;
};

const Language_Case kLanguages[] = {
    {"European", "caf\xE9 soci\xE9t\xE9", "caf\xE9"},
    {"InsignifAccents", "caf\xE9 soci\xE9t\xE9", "cafe"},   // accents do not count
    {"Korean", "\xC7\xD1\xB1\xB9 \xBE\xEE", "\xC7\xD1\xB1\xB9"},  // code page 949
    {"Chinese", "\xD6\xD0\xCE\xC4", "\xD6\xD0"},                  // 936: one word a character
    {"ChineseHK", "\xA4\xA4\xA4\xE5", "\xA4\xE5"},                // 950
    {"Japanese", "\x93\xFA\x96\x7B\x8C\xEA", "\x96\x7B"},         // 932: a trail byte below 128
    {"Arabic", "\xD3\xE1\xC7\xE3 \xDA\xE1\xED\xC3", "\xD3\xE1\xC7\xE3"},  // 1256
};

std::string Config_In(const char* language) {
  return "VERSION 6\r\nLANGUAGE " + std::string(language) + "\r\nUNDER D:\\\r\nASCII DOCS\\*.TXT\r\n";
}

TEST_F(UpdateFindTest, AnIndexInEveryLanguageIsMadeCheckedKeptAndFound) {
  Write("DOCS/PLAIN.TXT", "plain words only\n");
  for (std::size_t i = 0; i < std::size(kLanguages); ++i) {
    const Language_Case& language = kLanguages[i];
    SCOPED_TRACE(language.name);
    Write("DOCS/WORDS.TXT", std::string(language.text) + "\n");
    Write("IDX/TARQ.CFG", Config_In(language.name));
    State().language = 0;  // as in a fresh index command
    for (const char* command : {"CREATE", "REINDEX"}) {
      SCOPED_TRACE(command);
      const auto made = Command(command);
      ASSERT_EQ(Message_Area_Text(), "") << ::testing::PrintToString(made);
      const auto check = Command("SUPPORT CHECK");
      EXPECT_EQ(Message_Area_Text(), "");
      for (const std::string& line : check) EXPECT_EQ(line.find("FAILED"), std::string::npos) << line;
      EXPECT_TRUE(Has(Command("UPDATE"), "Indexes are up to date"));
      EXPECT_EQ(Message_Area_Text(), "");

      Open_Index("IDX");
      const Found found = Find_Documents(language.query);
      EXPECT_EQ(found.size(), 1u);
      EXPECT_EQ(found.count("D:\\DOCS\\WORDS.TXT"), 1u);
      EXPECT_EQ(Find_Documents("plain").size(), 1u);
      Close_Index();
    }
    // A language changed afterwards still asks for a REINDEX, and the index stays.
    Write("IDX/TARQ.CFG", Config_In(kLanguages[(i + 1) % std::size(kLanguages)].name));
    Command("UPDATE");
    EXPECT_NE(Message_Area_Text().find("Perform a REINDEX for changed database options"), std::string::npos)
        << Message_Area_Text();
    Write("IDX/TARQ.CFG", Config_In(language.name));
    EXPECT_TRUE(Has(Command("UPDATE"), "Indexes are up to date"));
  }
}

}  // namespace
}  // namespace brev::engine
