// The query tokenizer, the stemmer, the document filter and the sorts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "engine/api/find_exports.h"
#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/index_config.h"
#include "engine/query/find/document_filter.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/found_documents.h"
#include "engine/query/find/query_tokenizer.h"
#include "engine/query/find/sorting.h"
#include "engine/query/find/stemmer.h"

namespace brev::engine {
namespace {

// Checks the query tokenizer, the stemmer, the document filter and the sorts without an index on
// disk. The filter gets its documents through a reader function, here over a map. For the sorts,
// SortTest puts lambdas over its entries_ vector into the engine's table of found-document
// operations, so a sort reads and rewrites that vector. The sorts also keep their last key in the
// shared current result, which is why SetUp initialises it and TearDown resets the find state and
// puts the saved operations back.
Query_Options Options(bool dates = false, bool numbers = false, std::uint8_t order = 0) {
  Query_Options options;
  options.rules.classes = Default_Character_Classes();
  options.date_recognition = dates;
  options.number_recognition = numbers;
  options.day_month_order = order;
  return options;
}

std::vector<std::string> Texts(const std::vector<Query_Token>& tokens) {
  std::vector<std::string> out;
  for (const Query_Token& t : tokens) out.push_back(t.text);
  return out;
}

struct TokenCase {
  const char* text;
  Query_Options options;
  std::vector<std::string> tokens;
};

TEST(QueryTokenizer, CutsQueriesIntoTokens) {
  // A single quoted word keeps its case, but of a quoted phrase only the last word is put in
  // capitals. The alphabet is cut to 20 letters, ending at T. ABC-DEF splits at its hyphen, while
  // a hyphen at the end stays. With day order 1, 05/01/2001 is 5 January. The 3 after FIELD stays
  // a plain number, but the -5 after it becomes a number key.
  const TokenCase cases[] = {
      {"cats AND (dogs OR birds)", Options(), {"CATS", "AND", "(", "DOGS", "OR", "BIRDS", ")"}},
      {"\"Smith\"", Options(), {"Smith"}},
      {"\"red car\"", Options(), {"red", "CAR"}},
      {"word1 /3/ word2", Options(), {"WORD1", "/3/", "WORD2"}},
      {"word1 /3", Options(), {"WORD1", "/3"}},
      {"ABC-DEF", Options(), {"ABC", "DEF"}},
      {"ABC-", Options(), {"ABC-"}},
      {"a....b", Options(), {"A", "B"}},
      {"a .. b ... c", Options(), {"A", "..", "B", "...", "C"}},
      {"W/5 x", Options(), {"W/5", "X"}},
      {"comp* run~ car+ !x", Options(), {"COMP*", "RUN~", "CAR+", "X"}},
      {"abcdefghijklmnopqrstuvwxyz", Options(), {"ABCDEFGHIJKLMNOPQRST"}},
      {"\tred\tcar", Options(), {"RED", "CAR"}},
      {"met on January 5, 2001 here", Options(true), {"MET", "ON", "\"2001-01-05\"", "HERE"}},
      {"05/01/2001", Options(true, false, 1), {"\"2001-01-05\""}},
      {"1990 TO 2000", Options(false, true), {"\"#0000001990.000\"", "TO", "\"#0000002000.000\""}},
      {"FIELD 3 -5", Options(false, true), {"FIELD", "3", "\"#-999999995.000\""}},
  };
  for (const TokenCase& c : cases) {
    Begin_Export_Call();
    EXPECT_EQ(Texts(Tokenize_Query_Text(c.text, true, c.options)), c.tokens) << c.text;
    EXPECT_EQ(Message_Area_Text(), "") << c.text;
  }
  // Only the single word carries the quoted mark; the two words of the quoted phrase come out
  // unmarked.
  const auto quoted = Tokenize_Query_Text("\"Smith\" \"red car\"", true, Options());
  EXPECT_TRUE(quoted[0].quoted);
  EXPECT_FALSE(quoted[1].quoted);
  EXPECT_FALSE(quoted[2].quoted);
}

TEST(QueryTokenizer, The801stTokenIsAnError) {
  Begin_Export_Call();
  std::string text;
  for (int i = 0; i < 801; ++i) text += "w ";
  const auto tokens = Tokenize_Query_Text(text, true, Options());
  // The first 800 tokens are kept, and the message ends with the one that did not fit.
  EXPECT_EQ(tokens.size(), 800u);
  EXPECT_EQ(Message_Area_Text(), " Parameter Limit Exceeded - Please simplify: W");
}

TEST(Stemmer, StemsInEachMode) {
  struct Case {
    const char* word;
    std::uint8_t mode;
    const char* stem;
  };
  // Mode 0 strips the most: CONNECTIONS becomes CONNECT, where mode 1 takes off only the plural
  // and stops at CONNECTION. In the same way WALKINGS gives WALKING in mode 1. Short words such as
  // BUS and ITS keep their S, and mode 7 leaves the word as it is.
  const Case cases[] = {
      {"RUNNING", 0, "RUN"},      {"RUNS", 0, "RUN"},         {"CONNECTIONS", 0, "CONNECT"},
      {"GOVERNMENT", 0, "GOVERN"}, {"COMPUTERS", 0, "COMPUT"}, {"RESOLUTION", 0, "RESOLUT"},
      {"VARIOUS", 0, "VARIOU"},   {"RUN~", 0, "RUN"},         {"WALKING", 1, "WALK"},
      {"CARRIES", 1, "CAR"},      {"PASSES", 1, "PAS"},       {"BOXES", 1, "BOX"},
      {"CONNECTIONS", 1, "CONNECTION"}, {"WALKINGS", 1, "WALKING"}, {"CATS", 2, "CAT"},
      {"BUS", 2, "BUS"},          {"BUS", 0, "BUS"},          {"ITS", 1, "ITS"},
      {"RUNNING", 7, "RUNNING"},
  };
  for (const Case& c : cases) EXPECT_EQ(Stem_Word(c.word, c.mode), c.stem) << c.word << " mode " << int(c.mode);
}

TEST(DocumentFilter, TestsPathsNamesAndDates) {
  // Each stamp is 0x10000, one day, after the one before. Document 3 is an archive member, whose
  // own name stands inside the brackets.
  const std::map<std::int32_t, Filter_Document> catalogue = {
      {1, {"C:\\DOCS\\A.TXT", 0x2A210000}},
      {2, {"C:\\MAIL\\B.DOC", 0x2A220000}},
      {3, {"C:\\ARC (1)\\PACK.ZIP (SUB\\F.TXT)", 0x2A230000}},
      {4, {"C:\\OTHER\\C.TXT", 0x2A240000}},
  };
  int reads = 0;
  // An unknown number makes at() throw, so a filter that asks for a wrong document fails the test.
  const Document_Reader read = [&](std::int32_t n) {
    ++reads;
    return catalogue.at(n);
  };
  // An empty text or a zero date sets no condition, so each case below tests one kind of condition
  // by itself.
  struct Case {
    const char *contains, *omits, *like, *unlike;
    std::int32_t after, before;
    std::vector<std::int32_t> passing;
  };
  // A semicolon separates alternatives, and matching one is enough, to pass or to be left out.
  // Case does not matter, and both date limits include their own day.
  const Case cases[] = {
      {"\\docs\\;\\mail\\", "", "", "", 0, 0, {1, 2}},
      {"", "\\docs\\", "", "", 0, 0, {2, 3, 4}},
      {"", "", "*.txt", "", 0, 0, {1, 3, 4}},
      {"", "", "F.*", "", 0, 0, {3}},  // the archive member's own name
      {"", "", "", "c.*;a.*", 0, 0, {2, 3}},
      {"", "", "", "", 0x2A220000, 0x2A220000, {2}},  // one day
      {"", "", "", "", 0x2A230000, 0, {3, 4}},
  };
  for (const Case& c : cases) {
    Document_Filter filter;
    Set_Document_Filter(filter, c.contains, c.omits, c.like, c.unlike, c.after, c.before);
    EXPECT_TRUE(filter.active);
    std::vector<std::int32_t> passing;
    for (std::int32_t n = 1; n <= 4; ++n)
      if (Test_Document_Filter(n, filter, read)) passing.push_back(n);
    EXPECT_EQ(passing, c.passing) << c.contains << c.omits << c.like << c.unlike;
  }
  Document_Filter filter;
  Set_Document_Filter(filter, "DOCS", "", "", "", 0, 0);
  // The cases above used the same counter, so it starts again from zero here.
  reads = 0;
  Test_Document_Filter(1, filter, read);
  Test_Document_Filter(1, filter, read);
  EXPECT_EQ(reads, 1);  // the same document twice is read once
  Set_Document_Filter(filter, "", "", "", "", 0, 0);
  EXPECT_FALSE(filter.active);
  // Document 2 has no DOCS in its path, so it passes only because the emptied filter no longer
  // tests anything.
  EXPECT_TRUE(Test_Document_Filter(2, filter, read));
}

// A double of the found-document list: entries kept in a vector.
class SortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Begin_Export_Call();
    Found_Document_Operations& found = Found_Documents();
    saved_ = found;
    found.Found_Document_Count = [this] { return static_cast<std::int32_t>(entries_.size()); };
    found.Get_Found_Document_Entry = [this](std::int32_t n, bool details) {
      // Counts the calls that ask for details, not the entries, so a test can tell whether a sort
      // did any loading.
      if (details) ++detail_loads_;
      return entries_[static_cast<std::size_t>(n - 1)];
    };
    found.Put_Found_Document_Entry = [this](std::int32_t n, const Found_Document_Entry& e) {
      entries_[static_cast<std::size_t>(n - 1)] = e;
    };
    found.Found_Document_Entries = [this](std::int32_t n, bool details) {
      if (details) ++detail_loads_;
      // The span looks straight into entries_, so writing through it changes the list in place. It
      // stops being valid once the vector is resized or assigned a longer list.
      return std::span<Found_Document_Entry>(entries_.data(), static_cast<std::size_t>(n));
    };
    auto entry = [](std::int32_t document, const char* name, std::int32_t hits, std::int32_t relevance,
                    const char* title, std::uint32_t time_stamp) {
      Found_Document_Entry e;
      e.document_number = document;
      e.name = name;
      e.hit_count = hits;
      e.relevance = relevance;
      e.title = title;
      e.time_stamp = time_stamp;
      return e;
    };
    // Document numbers fall, as a find lists them. The names differ in case and two time stamps
    // are equal, to bring out the rules for case and ties.
    entries_ = {entry(4, "c:\\b.txt", 3, 60, "zeta", 25), entry(3, "C:\\A.TXT", 9, 90, "Alpha", 30),
                entry(2, "c:\\d.doc", 1, 20, "beta", 20), entry(1, "C:\\C.TXT", 5, 70, "Gamma", 20)};
    Find().current_result.Init_Rlist();
  }
  void TearDown() override {
    Found_Documents() = saved_;
    Find() = FindState{};
  }
  std::vector<std::int32_t> Order() const {
    std::vector<std::int32_t> out;
    for (const auto& e : entries_) out.push_back(e.document_number);
    return out;
  }
  std::vector<Found_Document_Entry> entries_;
  int detail_loads_ = 0;
  Found_Document_Operations saved_;
};

TEST_F(SortTest, KeysOrderTheFoundDocuments) {
  struct Case {
    std::int32_t key;
    std::vector<std::int32_t> order;
  };
  // Key 4 ignores case: A.TXT, b.txt, C.TXT, d.doc gives 3, 4, 1, 2. Key 8 goes by relevance, 90,
  // 70, 60, 20, giving 3, 1, 4, 2, and keys 0 and 20 give that order too. A negative key gives the
  // exact reverse.
  const Case cases[] = {
      {4, {3, 4, 1, 2}}, {-4, {2, 1, 4, 3}}, {13, {3, 1, 4, 2}}, {-13, {2, 4, 1, 3}},
      {8, {3, 1, 4, 2}}, {0, {3, 1, 4, 2}},  {20, {3, 1, 4, 2}}, {1, {4, 3, 2, 1}},
      {36, {3, 4, 1, 2}},  // no chain: the name order of key 4
      {5, {2, 3, 4, 1}},   {-5, {1, 4, 3, 2}}, {6, {3, 4, 1, 2}}, {12, {3, 2, 1, 4}}, {-12, {4, 1, 2, 3}},
      {7, {3, 4, 2, 1}},   {-7, {1, 2, 4, 3}},  // equal time stamps: the higher document number first
  };
  for (const Case& c : cases) {
    // Each case sorts the list as the previous case left it, so the order may not depend on the
    // starting one.
    Sort_Found_Documents(c.key);
    EXPECT_EQ(Order(), c.order) << c.key;
  }
}

// Numeric keys over many documents, listed as a find lists them (descending
// document numbers: values in a narrow range are ordered by counting) and
// shuffled (the comparison sort), give the rule's order: by value, equal
// values by document number, both descending, or both ascending reversed.
TEST_F(SortTest, NumericKeysOrderManyDocumentsByTheRule) {
  // The fixed seed gives the same documents on each run with the same library, so a failure can be
  // repeated.
  std::mt19937 random(5);
  std::vector<Found_Document_Entry> listed;
  for (std::int32_t document = 400; document >= 1; document -= 1 + static_cast<std::int32_t>(random() % 3)) {
    Found_Document_Entry e;
    e.document_number = document;
    e.relevance = 20 + static_cast<std::int32_t>(random() % 81);
    // Only four values over this many documents force ties, so the document number has to decide
    // many places.
    e.hit_count = 1 + static_cast<std::int32_t>(random() % 4);
    e.hit_runs = static_cast<std::int32_t>(random() % 100000);  // too wide to count
    e.time_stamp = static_cast<std::uint32_t>(random());
    listed.push_back(e);
  }
  // The wide result keeps a time stamp above the signed 32-bit range positive; narrowed, it would
  // sort below the small ones.
  const auto value = [](std::int32_t key, const Found_Document_Entry& e) -> std::int64_t {
    switch (std::abs(key)) {
      case 8: return e.relevance;
      case 13: return e.hit_count;
      case 2: return e.hit_runs;
      case 7: return e.time_stamp;
      default: return e.document_number;
    }
  };
  // A few entries too (counting places them in quarters side by side).
  const std::vector<Found_Document_Entry> all = listed;
  for (const std::size_t size : {std::size_t{2}, std::size_t{3}, std::size_t{7}, all.size()}) {
    listed.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(size));
    std::vector<Found_Document_Entry> shuffled = listed;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (const std::int32_t key : {8, -8, 13, -13, 2, -2, 7, 1, -1}) {
      std::vector<Found_Document_Entry> expected = listed;
      std::sort(expected.begin(), expected.end(), [&](const Found_Document_Entry& a, const Found_Document_Entry& b) {
        // Pairs compare the value first and the document number on a tie. With equal hit counts,
        // key 13 puts document 7 before 5, and key -13 puts 5 before 7.
        const auto ka = std::pair(value(key, a), a.document_number), kb = std::pair(value(key, b), b.document_number);
        return key < 0 ? ka < kb : ka > kb;
      });
      std::vector<std::int32_t> expected_order;
      for (const auto& e : expected) expected_order.push_back(e.document_number);
      for (const auto* start : {&listed, &shuffled}) {
        entries_ = *start;
        // The entries have just been replaced without the sort knowing. With the last key still
        // stored, the second start would count as sorted already and stay shuffled.
        Find().current_result.sort_key = 0;
        Sort_Found_Documents(key);
        EXPECT_EQ(Order(), expected_order)
            << "key " << key << ", " << size << (start == &listed ? " as listed" : " shuffled");
      }
    }
  }
}

TEST_F(SortTest, TheSameKeyTwiceDoesNoWork) {
  Sort_Found_Documents(4);
  const int loads = detail_loads_;
  EXPECT_GT(loads, 0);
  Sort_Found_Documents(4);
  // No further load means that the second call stopped before reading the entries.
  EXPECT_EQ(detail_loads_, loads);
  Sort_Found_Documents(13);
  Sort_Found_Documents(8);  // relevance order again
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{3, 1, 4, 2}));
}

TEST_F(SortTest, GroupedKeysOrderTheChainedIndexesFirst) {
  // Link 1 numbers documents 3 and 4, link 2 documents 1 and 2.
  Database().links = {Chain_Link{"A\\", 2, 2, 3, 4}, Chain_Link{"B\\", 2, 0, 1, 2}};
  // Documents 1 and 2 stay together ahead of 3 and 4, with names ordered inside each group: C.TXT,
  // d.doc, then A.TXT, b.txt. Without links the same key mixed them as 3, 4, 1, 2.
  Sort_Found_Documents(36);
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 2, 3, 4}));
  Sort_Found_Documents(-36);
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{4, 3, 2, 1}));
  // The links belong to the shared database state, which TearDown does not reset, so they would
  // reach later tests.
  Database().links.clear();
}

TEST_F(SortTest, RemovingAFoundDocumentDropsItsReferences) {
  // Documents 9 (references 1-3), 7 (4-8) and 5 (9-10).
  Rlist& result = Find().current_result;
  for (const Hit_Reference& r : std::vector<Hit_Reference>{{9, 1, 3}, {9, 1, 2}, {9, 1, 1}, {7, 2, 5}, {7, 2, 4},
                                                           {7, 2, 3}, {7, 1, 2}, {7, 1, 1}, {5, 1, 2}, {5, 1, 1}})
    result.Push(r);
  auto entry = [](std::int32_t document, std::int32_t first, std::int32_t hits) {
    Found_Document_Entry e;
    e.document_number = document;
    e.first_reference = first;
    // Both ends are included: document 7 starts at 4 with 5 hits and ends at 4 + 5 - 1 = 8.
    e.last_reference = first + hits - 1;
    e.hit_count = hits;
    return e;
  };
  entries_ = {entry(9, 1, 3), entry(7, 4, 5), entry(5, 9, 2)};
  // Only removal needs to shorten the list, so this operation is replaced here; TearDown restores
  // it with the others.
  Found_Documents().Set_Found_Document_Count = [this](std::int32_t n) { entries_.resize(static_cast<std::size_t>(n)); };
  char buffer[240];
  ::Remove_Document_Record(4, buffer);  // outside the list: nothing
  ::Remove_Document_Record(0, buffer);
  EXPECT_EQ(entries_.size(), 3u);
  ::Remove_Document_Record(2, buffer);
  ASSERT_EQ(entries_.size(), 2u);
  EXPECT_EQ(entries_[1].document_number, 5);
  // Removing document 7 takes out its five references, so document 5 moves from 9-10 down to 4-5
  // and the result shrinks from ten references to five.
  EXPECT_EQ(entries_[1].first_reference, 4);
  EXPECT_EQ(entries_[1].last_reference, 5);
  EXPECT_EQ(result.count, 5);
  EXPECT_EQ(result.At(4), (Hit_Reference{5, 1, 2}));
  entries_.resize(1);
  ::Remove_Document_Record(1, buffer);  // a list of one document stays as it is
  EXPECT_EQ(entries_.size(), 1u);
}

TEST(SortRlist, SortsAndDropsDuplicatesOnlyWhenAsked) {
  Rlist list;
  for (const Hit_Reference& r : std::vector<Hit_Reference>{{1, 1, 1}, {5, 1, 1}, {3, 2, 2}, {5, 1, 1}}) list.Push(r);
  Sort_Rlist(list);
  // Sorting alone keeps both copies of {5, 1, 1}; they count once among the distinct documents 5,
  // 3 and 1.
  EXPECT_EQ(list.count, 4);
  EXPECT_EQ(list.At(1), (Hit_Reference{5, 1, 1}));
  EXPECT_EQ(list.At(4), (Hit_Reference{1, 1, 1}));
  EXPECT_EQ(list.distinct_documents, 3);
  Remove_Duplicate_References(list);
  EXPECT_EQ(list.count, 3);
  EXPECT_FALSE(list.growable);
}

}  // namespace
}  // namespace brev::engine
