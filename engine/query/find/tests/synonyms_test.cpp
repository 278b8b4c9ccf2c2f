// Synonym rings and WordNet: the ring walk of a term, the patterns of ring
// entries, the SYN exports and the rings they save, and finds that widen a
// term by its synonyms over an index built by CREATE and UPDATE.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "browse_test_support.h"
#include "engine/api/synonym_exports.h"
#include "engine/frame/host_path.h"
#include "engine/query/browse/found_document_list.h"
#include "engine/query/find/find.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/synonyms.h"
#include "testsupport/fresh_process.h"
#include "testsupport/outside_needs.h"

namespace brev::engine {
namespace {

class SynonymTest : public testing::BrowseFixture {
 protected:
  void TearDown() override {
    Free_Synonym_Store();
    // The store forgets its rings but not its file or an unsaved change,
    // which a case that edits the rings leaves behind.
    Synonyms().file_name.clear();
    Synonyms().changed = false;
    Find() = FindState{};
    State().engine_folder.clear();
    BrowseFixture::TearDown();
  }

  void Load(const std::string& rings) {
    Write("IDX/RINGS.SYN", rings);
    Load_Synonym_File("D:\\IDX\\RINGS.SYN");
    ASSERT_EQ(Message_Area_Text(), "");
  }

  // Every synonym of the term, in the order of the lookup.
  std::vector<std::string> Words_Of(const std::string& term) {
    std::vector<std::string> words;
    std::string word;
    if (!Find_Synonyms(term, word)) return words;
    do words.push_back(word);
    while (Next_Synonym(word));
    return words;
  }

  std::string Read(const std::string& relative) {
    std::ifstream in(root_ / relative, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // The names of the documents the query finds.
  std::set<std::string> Found(const std::string& query) {
    Perform_Find_Query(query);
    EXPECT_EQ(Message_Area_Text(), "") << query;
    std::set<std::string> names;
    const std::int32_t count = Found_Document_Count();
    for (std::int32_t n = 1; n <= count; ++n) {
      const std::string name = Get_Found_Document_Entry(n, true).name;
      names.insert(name.substr(name.rfind('\\') + 1));
    }
    return names;
  }

  void Use_WordNet_Data(bool with_data) {
    std::filesystem::create_directories(root_ / "ENGINE");
#ifdef TARQWNET_FILE
    std::filesystem::create_symlink(TARQWNET_FILE, root_ / "ENGINE" / "libtarqwnet.so");
#endif
    if (with_data) {
      std::filesystem::create_directories(root_ / "ENGINE" / "wordnet");
      std::filesystem::create_directory_symlink("/usr/share/wordnet", root_ / "ENGINE" / "wordnet" / "dict");
    }
    State().engine_folder = "D:\\ENGINE\\";
  }

  // A WordNet data folder of a few noun synsets, in the files' own format: a
  // data line begins with its byte offset, index lines (sorted) name the
  // offsets of a lemma's synsets. The other parts of speech are empty.
  void Use_Small_WordNet() {
    Use_WordNet_Data(false);
    const std::filesystem::path dict = root_ / "ENGINE" / "wordnet" / "dict";
    std::filesystem::create_directories(dict);
    const std::vector<std::vector<std::string>> synsets = {
        {"car", "auto", "automobile", "machine", "motorcar"},
        {"car", "railcar", "railway_car", "railroad_car"},
        {"lighthouse", "beacon", "pharos"},
    };
    std::string data;
    std::map<std::string, std::vector<std::size_t>> index;
    for (const auto& words : synsets) {
      char head[32];
      std::snprintf(head, sizeof head, "%08zu 06 n %02zx", data.size(), words.size());
      std::string line = head;
      for (const std::string& word : words) {
        line += " " + word + " 0";
        index[word].push_back(data.size());
      }
      data += line + " 000 | a gloss  \n";
    }
    std::string lemmas;
    for (const auto& [lemma, offsets] : index) {
      lemmas += lemma + " n " + std::to_string(offsets.size()) + " 0 " + std::to_string(offsets.size()) + " 0";
      for (std::size_t offset : offsets) {
        char text[16];
        std::snprintf(text, sizeof text, " %08zu", offset);
        lemmas += text;
      }
      lemmas += "  \n";
    }
    std::ofstream(dict / "data.noun", std::ios::binary) << data;
    std::ofstream(dict / "index.noun", std::ios::binary) << lemmas;
    for (const char* part : {"verb", "adj", "adv"}) {
      std::ofstream(dict / (std::string("data.") + part));
      std::ofstream(dict / (std::string("index.") + part));
    }
    for (const char* part : {"noun", "verb", "adj", "adv"}) std::ofstream(dict / (std::string(part) + ".exc"));
  }
};

TEST_F(SynonymTest, ATermYieldsEveryWordOfEveryRingThatHoldsIt) {
  Load("CAR\r\nAUTOMOBILE\r\nMOTORCAR\r\n\r\nBOAT\r\nSHIP\r\n\r\n\r\nVESSEL\r\nSHIP\r\nCRAFT\r\n");
  Find().ring_synonyms = true;
  EXPECT_EQ(Words_Of("car"), (std::vector<std::string>{"CAR", "MOTORCAR", "AUTOMOBILE"}));
  EXPECT_EQ(Words_Of("SHIP"), (std::vector<std::string>{"SHIP", "BOAT", "VESSEL", "CRAFT"}));
  EXPECT_TRUE(Words_Of("TRAIN").empty());
  // The store's links: the head is the last ring's first word, and each ring
  // links to the one loaded before it.
  const Synonym_Store& store = Synonyms();
  ASSERT_EQ(store.items.size(), 8u);
  EXPECT_EQ(Get_Synonym_Entry(store.head)->word, "VESSEL");
  EXPECT_EQ(Get_Synonym_Entry(Get_Synonym_Entry(store.head)->next_ring)->word, "BOAT");
  EXPECT_EQ(Synonym_Position(28), 2 | (1 << 16));

  // Pattern, stem and phrase entries between plain ones: every ring holding
  // the term, in store order (the matched word of a later ring is the term).
  Load("COLOR*\r\nHUE\r\n\r\nCOLORS\r\nTINT\r\n\r\nCOLOURED~\r\nSHADE\r\n\r\nCOLORS OF\r\nPAINT\r\n");
  EXPECT_EQ(Words_Of("colors"), (std::vector<std::string>{"COLOR*", "HUE", "TINT"}));
  EXPECT_EQ(Words_Of("COLOURING"), (std::vector<std::string>{"COLOURED~", "SHADE"}));
}

// Many rings over a vocabulary larger than a lookup's buckets: every word's
// lookup gives, ring by ring in file order, its ring backwards from it,
// whatever the case of the file's words.
TEST_F(SynonymTest, EveryRingOfAWordAmongManyRings) {
  const auto word = [](unsigned n) {
    std::string text;
    for (n += 1; n > 0; n /= 26) text += static_cast<char>('A' + n % 26);
    return text + "X";
  };
  std::vector<std::vector<std::string>> rings;
  std::string file;
  unsigned seed = 7;
  for (int r = 0; r < 600; ++r) {
    std::vector<std::string> ring;
    const int size = 2 + r % 4;
    while (static_cast<int>(ring.size()) < size) {
      seed = seed * 1103515245u + 12345u;
      std::string w = word((seed >> 8) % 500);
      if (std::find(ring.begin(), ring.end(), w) != ring.end()) continue;
      ring.push_back(w);
      for (char& c : w)
        if ((seed >> 20) % 3 == 0) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      file += w + "\r\n";
    }
    rings.push_back(ring);
    file += "\r\n";
  }
  Load(file);
  Find().ring_synonyms = true;
  for (unsigned n = 0; n < 520; ++n) {
    const std::string term = word(n);
    std::vector<std::string> expected;
    for (const auto& ring : rings) {
      const auto at = std::find(ring.begin(), ring.end(), term);
      if (at == ring.end()) continue;
      const auto m = static_cast<std::size_t>(at - ring.begin());
      // The term itself comes once, from its first ring.
      for (std::size_t k = expected.empty() ? 0 : 1; k < ring.size(); ++k)
        expected.push_back(ring[(m + ring.size() - k) % ring.size()]);
    }
    std::vector<std::string> found = Words_Of(term);
    for (std::string& w : found) std::transform(w.begin(), w.end(), w.begin(), [](char c) { return std::toupper(c); });
    EXPECT_EQ(found, expected) << term;
  }
}

TEST_F(SynonymTest, PatternsOfRingEntries) {
  const struct {
    const char* entry;
    const char* term;
    bool match;
    bool multi_word;
  } cases[] = {
      {"COLOR*", "COLORS", true, false},   {"COLOR*", "COLORED", true, false}, {"COLOR*", "COLOURED", false, false},
      {"LEASE-", "LEASE", false, false},   {"NEW YORK", "NEW", false, true},   {"new york", "New York", true, false},
      {"RUNNING~", "RUNS", true, false},   {"C.A.R", "CAR", true, false},      {"*ING", "RUNNING", true, false},
      {"CAR", "CA*", false, false},        {"COLOR", "COLORFUL*", true, false},
  };
  for (const auto& c : cases) {
    bool multi = false;
    EXPECT_EQ(Synonym_Entry_Matches(c.entry, c.term, multi), c.match) << c.entry << " / " << c.term;
    EXPECT_EQ(multi, c.multi_word) << c.entry << " / " << c.term;
  }
}

TEST_F(SynonymTest, EditsThroughTheExportsAreSavedAsRings) {
  Load("CAR\r\nAUTO\r\n\r\nLONE\r\n\r\nBOAT\r\nSHIP\r\n");
  char file[256] = {};
  const std::int32_t head = SYN_Get_Head(file, buffer_);
  EXPECT_EQ(std::string(file), "D:\\IDX\\RINGS.SYN");
  Synonym_Entry_Record entry{};
  SYN_Get_Entry(head, &entry, buffer_);
  EXPECT_EQ(std::string(entry.word, 4), "BOAT");
  EXPECT_EQ(entry.word[63], ' ');
  // Nothing changed: nothing is written.
  Write("IDX/RINGS.SYN", "untouched");
  SYN_Save(buffer_);
  EXPECT_EQ(Read("IDX/RINGS.SYN"), "untouched");

  // The one-word ring goes; a new ring comes first; a word joins CAR's ring.
  std::int32_t lone = 0, car = 0;
  for (std::size_t i = 0; i < Synonyms().items.size(); ++i) {
    if (Synonyms().items[i].word == "LONE") lone = Synonym_Position(i);
    if (Synonyms().items[i].word == "CAR") car = Synonym_Position(i);
  }
  Find().ring_synonyms = true;
  EXPECT_EQ(Words_Of("CAR"), (std::vector<std::string>{"CAR", "AUTO"}));
  SYN_Delete_Entry(lone, buffer_);
  SYN_Add_Word_To_Ring(0, "PLANE", buffer_);
  SYN_Add_Word_To_Ring(car, "MOTORCAR", buffer_);
  SYN_Replace_Word(car, "  CARRIAGE  ", buffer_);
  EXPECT_STREQ(buffer_, "");
  // Lookups see the edits at once.
  EXPECT_TRUE(Words_Of("CAR").empty());
  EXPECT_TRUE(Words_Of("LONE").empty());
  EXPECT_EQ(Words_Of("carriage"), (std::vector<std::string>{"CARRIAGE", "MOTORCAR", "AUTO"}));
  EXPECT_EQ(Words_Of("PLANE"), (std::vector<std::string>{"PLANE"}));
  SYN_Save(buffer_);
  EXPECT_STREQ(buffer_, "");
  EXPECT_EQ(Read("IDX/RINGS.SYN"),
            "PLANE\r\n\r\nBOAT\r\nSHIP\r\n\r\nCARRIAGE\r\nMOTORCAR\r\nAUTO\r\n\r\n");

  // Read back, the same rings.
  SYN_Undo(buffer_);
  Find().ring_synonyms = true;
  EXPECT_EQ(Words_Of("AUTO"), (std::vector<std::string>{"AUTO", "MOTORCAR", "CARRIAGE"}));
  EXPECT_TRUE(Words_Of("LONE").empty());
}

TEST_F(SynonymTest, PositionsFromTheHostAreCheckedAndAFailedSaveKeepsTheChange) {
  Load("CAR\r\nAUTO\r\n");
  const std::int32_t bad[] = {0, 3 | (1 << 16), 1 | (29 << 16), 2 | (1 << 16)};
  for (std::int32_t position : bad) {
    SYN_Replace_Word(position, "X", buffer_);
    EXPECT_NE(std::string(buffer_).find("Invalid synonym position " + std::to_string(position)), std::string::npos);
  }
  EXPECT_FALSE(Synonyms().changed);
  SYN_Add_Word_To_Ring(0, "TRUCK", buffer_);
  Synonyms().file_name = "D:\\NO SUCH FOLDER\\RINGS.SYN";
  SYN_Save(buffer_);
  EXPECT_NE(std::string(buffer_).find("Error writing D:\\NO SUCH FOLDER\\RINGS.SYN"), std::string::npos) << buffer_;
  EXPECT_TRUE(Synonyms().changed);
}

TEST_F(SynonymTest, FindsWidenTermsByTheirRings) {
  Write("DOCS/A.TXT", "my car is red\n");
  Write("IDX/TARQ.SYN", "CAR\r\nAUTOMOBILE\r\n\r\nNEW YORK\r\nBIG APPLE\r\n");
  Command("CREATE");
  Write("DOCS/B.TXT", "an automobile of the big apple\n");
  Command("UPDATE");
  Open_Database_Worker("D:\\IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");
  ASSERT_TRUE(Synonyms().loaded);
  EXPECT_EQ(Found("car"), (std::set<std::string>{"A.TXT"}));
  EXPECT_EQ(Found("car+"), (std::set<std::string>{"A.TXT", "B.TXT"}));
  Find().ring_synonyms = true;
  EXPECT_EQ(Found("car"), (std::set<std::string>{"A.TXT", "B.TXT"}));
  EXPECT_EQ(Found("car+"), (std::set<std::string>{"A.TXT"}));
  EXPECT_EQ(Found("new york"), (std::set<std::string>{"B.TXT"}));
  // A stem term matches the ring by its stem.
  EXPECT_EQ(Found("cars~"), (std::set<std::string>{"A.TXT", "B.TXT"}));
  // The English find evaluates each word as a term, with its rings.
  Perform_English_Query("red automobile");
  EXPECT_GE(Found_Document_Count(), 1) << Message_Area_Text();
  EXPECT_NE(Get_Found_Document_Entry(1, true).name.find("A.TXT"), std::string::npos);
  Close_Database_Worker();
  EXPECT_FALSE(Synonyms().loaded);
}

// The WordNet library is bound once for the life of the engine, to the data
// it first found: each case that binds it runs in a fresh process of its own.
TEST_F(SynonymTest, WithoutWordNetDataThereAreNoWordNetSynonyms) {
  if (!testsupport::InFreshProcess()) return;
  Use_WordNet_Data(false);
  EXPECT_TRUE(WordNet_Synonyms("car").empty());
  Find().wordnet_synonyms = true;
  EXPECT_TRUE(Words_Of("car").empty());
  EXPECT_EQ(Message_Area_Text(), "");
}

TEST_F(SynonymTest, WordNetSynonymsFromASmallDataFolder) {
  if (!testsupport::InFreshProcess()) return;
  Use_Small_WordNet();
  // The word, then every sense's words of its base form, once each, sorted,
  // compound words with blanks.
  EXPECT_EQ(WordNet_Synonyms("cars"),
            (std::vector<std::string>{"auto", "automobile", "car", "cars", "machine", "motorcar", "railcar",
                                      "railroad car", "railway car"}));
  EXPECT_EQ(WordNet_Synonyms("PHAROS"), (std::vector<std::string>{"beacon", "lighthouse", "pharos"}));
  EXPECT_EQ(WordNet_Synonyms("harbour"), std::vector<std::string>{"harbour"});

  Write("DOCS/A.TXT", "the old lighthouse\n");
  Write("DOCS/B.TXT", "a beacon on the hill\n");
  Write("DOCS/C.TXT", "a harbour wall\n");
  Command("CREATE");
  Open_Database_Worker("D:\\IDX", false);
  EXPECT_EQ(Found("lighthouse"), (std::set<std::string>{"A.TXT"}));
  Find().wordnet_synonyms = true;
  EXPECT_EQ(Found("lighthouse"), (std::set<std::string>{"A.TXT", "B.TXT"}));
}

TEST_F(SynonymTest, WordNetSynonymsFromTheDebianData) {
  if (!std::filesystem::exists("/usr/share/wordnet/index.noun"))
    BREV_SKIP_MISSING("no WordNet data (/usr/share/wordnet/index.noun)");
  if (!testsupport::InFreshProcess()) return;
  Use_WordNet_Data(true);
  const std::vector<std::string> words = WordNet_Synonyms("cars");
  const std::set<std::string> set(words.begin(), words.end());
  EXPECT_TRUE(set.count("automobile")) << ::testing::PrintToString(words);
  EXPECT_TRUE(set.count("motorcar"));
  EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));

  // The SYN command lists them.
  const std::vector<std::string> lines = Command("SYN MOTOR CAR");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  automobile"), lines.end()) << ::testing::PrintToString(lines);

  Write("DOCS/A.TXT", "my car is red\n");
  Write("DOCS/B.TXT", "an automobile\n");
  Command("CREATE");
  Open_Database_Worker("D:\\IDX", false);
  EXPECT_EQ(Found("car"), (std::set<std::string>{"A.TXT"}));
  Find().wordnet_synonyms = true;
  EXPECT_EQ(Found("car"), (std::set<std::string>{"A.TXT", "B.TXT"}));
}

}  // namespace
}  // namespace brev::engine
