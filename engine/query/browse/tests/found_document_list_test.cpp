// The found-document list: scores and relevance of hand-made results, entries
// built lazily, and the list behind the host's records after a real find.
#include <gtest/gtest.h>

#include "../../find/tests/find_fixture.h"
#include "engine/api/document_exports.h"
#include "engine/query/browse/document_information.h"
#include "engine/query/browse/found_document_list.h"
#include "engine/query/browse/result_restrictions.h"
#include "engine/query/find/find.h"
#include "engine/query/find/posting_cache.h"
#include "engine/query/find/rlist_operators.h"
#include "engine/query/find/sorting.h"

#include <dlfcn.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "engine/frame/engine_state.h"
#include "engine/frame/host_path.h"

namespace brev::engine {
namespace {

using testing::FindTest;
using testing::Fixture_Index;

Rlist List_Of(const std::vector<Hit_Reference>& references) {
  Rlist list;
  list.Init_Rlist();
  for (const Hit_Reference& r : references) list.Push(r);
  return list;
}

TEST(FoundDocumentScoreTest, DistancesRunsAndBasis) {
  struct Case {
    const char* what;
    std::vector<Hit_Reference> references;  // one document, latest first
    std::int32_t hits, runs, basis;
  };
  const Case cases[] = {
      // From (0,0): 100 x 5 paragraphs, then 100 for the adjacent paragraph.
      {"adjacent paragraphs", {{1, 6, 3}, {1, 5, 3}}, 2, 2, (600 + 100) / 2},
      // 70 words apart in one paragraph add the cap of 50.
      {"far in one paragraph", {{1, 0, 80}, {1, 0, 10}}, 2, 2, (50 + 50) / 2},
      // A phrase read from its end: w+2, w+1, w is one run.
      {"phrase", {{1, 2, 12}, {1, 2, 11}, {1, 2, 10}}, 3, 1, (200 + 1 + 1) / 3},
      {"two words apart", {{1, 2, 12}, {1, 2, 10}}, 2, 2, (200 + 2) / 2},
      {"single hit at the start", {{1, 0, 0}}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rlist list = List_Of(c.references);
    std::int32_t index = 1;
    const Scored_Document scored = Score_Document_Hits(list, index);
    EXPECT_EQ(scored.document, 1);
    EXPECT_EQ(scored.hit_count, c.hits);
    EXPECT_EQ(scored.hit_runs, c.runs);
    EXPECT_EQ(scored.basis, c.basis);
    EXPECT_EQ(index, static_cast<std::int32_t>(c.references.size()) + 1);
  }
}

TEST(FoundDocumentScoreTest, RelevanceSpansTwentyToHundred) {
  struct Case {
    std::int32_t basis, maximum, minimum, relevance;
  };
  const Case cases[] = {
      {7, 7, 7, 20},      // one basis for every document
      {10, 50, 10, 100},  // smallest
      {50, 50, 10, 20},   // largest
      {30, 50, 10, 60},   // halfway
      {49, 50, 10, 22},   // truncated toward zero
  };
  for (const Case& c : cases)
    EXPECT_EQ(Relevance(c.basis, c.maximum, c.minimum), c.relevance) << c.basis << " in " << c.minimum << ".." << c.maximum;

  Rlist list = List_Of({{1, 0, 5}, {2, 3, 0}, {3, 1, 0}});
  Compute_Rlist_Score_Range(list);
  EXPECT_EQ(list.score_maximum, 300);
  EXPECT_EQ(list.score_minimum, 5);
  Rlist empty = List_Of({});
  Compute_Rlist_Score_Range(empty);
  EXPECT_EQ(empty.score_maximum, -1);
  EXPECT_EQ(empty.score_minimum, INT32_MAX);
}

class FoundListTest : public FindTest {};

TEST_F(FoundListTest, EntriesAreBuiltInOrderUpToTheOneAskedFor) {
  std::vector<Hit_Reference> references;
  for (std::int32_t d = 1; d <= 12; ++d) {
    references.push_back({d, static_cast<std::uint16_t>(d), 4});
    references.push_back({d, static_cast<std::uint16_t>(d), 2});
  }
  Find().current_result = List_Of(references);
  Compute_Rlist_Score_Range(Find().current_result);
  Reset_Found_Document_List();
  EXPECT_EQ(Found_Document_Count(), 12);

  const Found_Document_Entry tenth = Get_Found_Document_Entry(10, false);
  EXPECT_EQ(Built_Found_Document_Count(), 10);
  EXPECT_EQ(tenth.document_number, 10);
  EXPECT_EQ(tenth.first_reference, 19);
  EXPECT_EQ(tenth.last_reference, 20);
  EXPECT_EQ(tenth.hit_count, 2);
  EXPECT_EQ(tenth.hit_runs, 2);
  EXPECT_EQ(Get_Found_Document_Entry(1, false).relevance, 100);
  EXPECT_EQ(Get_Found_Document_Entry(12, false).relevance, 20);
  EXPECT_EQ(Get_Found_Document_Entry(3, false).document_number, 3);
  EXPECT_EQ(Built_Found_Document_Count(), 12);

  for (std::int32_t n : {0, -1, 13}) {
    const Found_Document_Entry zero = Get_Found_Document_Entry(n, true);
    EXPECT_EQ(zero.document_number, 0);
    EXPECT_EQ(zero.hit_count, 0);
    EXPECT_TRUE(zero.name.empty());
  }
}

// The entries a result's references give when every document is scored
// afresh, with the score range the result holds.
std::vector<Found_Document_Entry> Scored_Afresh(const Rlist& result) {
  std::vector<Found_Document_Entry> entries;
  for (std::int32_t index = 1; index <= result.Live_Count();) {
    Found_Document_Entry entry;
    entry.first_reference = index;
    const Scored_Document scored = Score_Document_Hits(result, index);
    entry.last_reference = index - 1;
    entry.document_number = scored.document;
    entry.hit_count = scored.hit_count;
    entry.hit_runs = scored.hit_runs;
    entry.relevance = Relevance(scored.basis, result.score_maximum, result.score_minimum);
    entries.push_back(entry);
  }
  return entries;
}

// The scores kept from the score range give the entries scoring gives, and
// stand aside once the references changed: pushed, cut and pushed again,
// swapped for another list's or edited in place and sorted again.
TEST_F(FoundListTest, KeptScoresGiveTheEntriesOfTheReferencesAsTheyAre) {
  const std::vector<Hit_Reference> references = {
      {9, 3, 7}, {9, 3, 6}, {9, 3, 5}, {9, 0, 2},  // a phrase read from its end, then paragraph 0
      {7, 40, 1}, {7, 2, 90}, {7, 2, 10},          // far paragraphs, far words
      {5, 0, 0},                                   // one hit at the very start
      {3, 1, 1}, {3, 1, 0}};
  struct Case {
    const char* what;
    std::function<void(Rlist&)> change;  // after the score range, before the entries
  };
  const Case cases[] = {
      {"unchanged", [](Rlist&) {}},
      {"a hit pushed onto the last document", [](Rlist& r) { r.Push({3, 0, 4}); }},
      {"cut and pushed back to the same count", [](Rlist& r) {
         r.Truncate(r.Live_Count() - 1);
         r.Push({3, 0, 9});
       }},
      {"swapped for another list", [](Rlist& r) {
         Rlist other = List_Of({{9, 1, 1}, {7, 5, 5}, {7, 5, 4}, {5, 2, 2}, {3, 0, 0}});
         Exchange_Rlists(r, other);
       }},
      {"edited in place and sorted again", [](Rlist& r) {
         r.At(2) = {9, 3, 1};
         Sort_Rlist_Tail(r, 1);
       }},
      {"edited in place and sorted whole", [](Rlist& r) {
         r.At(4) = {9, 3, 4};
         Sort_Rlist(r);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Find().current_result = List_Of(references);
    Compute_Rlist_Score_Range(Find().current_result);
    Reset_Found_Document_List();
    c.change(Find().current_result);
    const std::vector<Found_Document_Entry> expected = Scored_Afresh(Find().current_result);
    ASSERT_EQ(Found_Document_Count(), 4);
    for (std::int32_t n = 1; n <= 4; ++n) {
      const Found_Document_Entry entry = Get_Found_Document_Entry(n, false);
      const Found_Document_Entry& want = expected[static_cast<std::size_t>(n - 1)];
      EXPECT_EQ(entry.document_number, want.document_number) << n;
      EXPECT_EQ(entry.hit_count, want.hit_count) << n;
      EXPECT_EQ(entry.hit_runs, want.hit_runs) << n;
      EXPECT_EQ(entry.first_reference, want.first_reference) << n;
      EXPECT_EQ(entry.last_reference, want.last_reference) << n;
      EXPECT_EQ(entry.relevance, want.relevance) << n;
    }
  }
}

TEST_F(FoundListTest, AskingLateEntryFirstBuildsNothingAfterwards) {
  Find().current_result = List_Of({{1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}});
  Reset_Found_Document_List();
  Get_Found_Document_Entry(3, false);
  EXPECT_EQ(Built_Found_Document_Count(), 3);
  Get_Found_Document_Entry(2, false);
  EXPECT_EQ(Built_Found_Document_Count(), 3);
}

TEST_F(FoundListTest, AFindFillsTheHostRecordsAndNamesFindTheirDocuments) {
  Open(Sample());
  Perform_Find_Query("car");
  ASSERT_EQ(Message_Area_Text(), "");
  const std::int32_t count = Found_Document_Count();
  ASSERT_EQ(count, 3);
  std::set<std::string> names;
  for (std::int32_t n = 1; n <= count; ++n) {
    const Found_Document_Entry entry = Get_Found_Document_Entry(n, true);
    EXPECT_TRUE(entry.details_loaded);
    EXPECT_GE(entry.relevance, 20);
    EXPECT_LE(entry.relevance, 100);
    const THostDocumentRecord host = Get_Document_Record_Worker(n);
    EXPECT_EQ(host.document_number, entry.document_number);
    EXPECT_EQ(host.hit_count, entry.hit_count);
    EXPECT_EQ(host.relevance, entry.relevance);
    EXPECT_EQ(std::string(host.name, entry.name.size()), entry.name);
    names.insert(entry.name);
    EXPECT_EQ(Find_Document_By_Name(entry.name), entry.document_number);
  }
  EXPECT_TRUE(names.count("C:\\DOCS\\FRUIT.TXT"));
  EXPECT_EQ(Get_Document_Record_Worker(count + 1).document_number, 0);
  // A word of the vocabulary is no document name.
  EXPECT_EQ(Find_Document_By_Name("CAR"), 0);
  EXPECT_EQ(Find_Document_By_Name("C:\\DOCS\\NONE.TXT"), 0);
}

// The sorts' view of the entries: those asked one by one, in place, with the
// records of entries built earlier without them loaded too.
TEST_F(FoundListTest, AllEntriesAtOnceAreTheEntriesAskedOneByOne) {
  Open(Sample());
  Perform_Find_Query("car");
  ASSERT_EQ(Found_Document_Count(), 3);
  std::vector<Found_Document_Entry> one_by_one;
  for (std::int32_t n = 1; n <= 3; ++n) one_by_one.push_back(Get_Found_Document_Entry(n, true));

  Perform_Find_Query("car");
  Get_Found_Document_Entry(1, false);  // built without its record
  const std::span<Found_Document_Entry> all = Found_Document_Entries(5, true);
  ASSERT_EQ(all.size(), 3u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_TRUE(all[i].details_loaded) << i;
    EXPECT_EQ(all[i].document_number, one_by_one[i].document_number) << i;
    EXPECT_EQ(all[i].name, one_by_one[i].name) << i;
    EXPECT_EQ(all[i].relevance, one_by_one[i].relevance) << i;
    EXPECT_EQ(all[i].time_stamp, one_by_one[i].time_stamp) << i;
  }
  all[0].relevance = 7;  // the entries themselves, not copies
  EXPECT_EQ(Get_Found_Document_Entry(1, false).relevance, 7);
  EXPECT_TRUE(Found_Document_Entries(0, true).empty());
}

// What the entries read: every field the sorts and the host records take
// from an entry (its record aside), for entries 0..count + 1.
std::vector<std::vector<std::int64_t>> Entries_Read() {
  std::vector<std::vector<std::int64_t>> read;
  for (std::int32_t n = 0; n <= Found_Document_Count() + 1; ++n) {
    const Found_Document_Entry e = Get_Found_Document_Entry(n, false);
    read.push_back({e.document_number, e.hit_count, e.first_reference, e.last_reference, e.hit_runs, e.relevance,
                    e.details_loaded});
  }
  return read;
}

// A relevance sort over entries still in list order orders the kept scores
// and builds each entry when asked; it must give what building every entry
// and moving it gives (the path an entry put back forces), then and after
// later sorts, whatever happened to the list before or after the sort.
TEST_F(FoundListTest, RelevanceOrderWithoutBuildingGivesTheEntriesBuildingGives) {
  // Many equal scores (ties broken by document), a few documents of several hits.
  std::vector<Hit_Reference> references;
  for (std::int32_t d = 600; d >= 1; --d) {
    const auto paragraph = static_cast<std::uint16_t>(d % 5 == 0 ? 1 + d % 3 : 0);
    for (int k = d % 7 == 0 ? 3 : 1; k > 0; --k) references.push_back({d, paragraph, static_cast<std::uint16_t>(k * 9)});
  }
  Rlist pushed;
  for (const Hit_Reference& r : references) pushed.Push(r);
  const auto kept = std::make_shared<const std::vector<Hit_Reference>>(references);
  struct Case {
    const char* what;
    bool shared;
    std::int32_t key;
    std::function<void()> before, after;  // around the sort
    bool ordered_unbuilt;                 // the sort leaves entries to build
  };
  Rlist& result = Find().current_result;
  const auto nothing = [] {};
  const Case cases[] = {
      {"shared references", true, 8, nothing, nothing, true},
      {"shared references, reversed", true, -8, nothing, nothing, true},
      {"own references", false, 8, nothing, nothing, true},
      {"own references, reversed", false, -8, nothing, nothing, true},
      {"entries asked before", true, 8, [] { Get_Found_Document_Entry(7, false); }, nothing, true},
      {"fewer documents listed", false, 8, [] { Found_Documents().Set_Found_Document_Count(590); }, nothing, true},
      {"the result changed after the sort", true, 8, nothing, [&] {
         result.Truncate(40);
         result.Push({1, 1, 1});
         Compute_Rlist_Score_Range(result);
       }, true},
      {"the result rewritten after the sort", false, -8, nothing, [&] { result.At(1) = {700, 0, 0}; }, true},
      {"a document's first reference rewritten in place", false, 8, [&] { result.At(4).document = 599; }, nothing,
       false},
      {"shared references written", true, 8, [&] { result.At(2).word = 3; }, nothing, false},
      {"an entry put", true, 8, [] {
         Get_Found_Document_Entry(2, false);
         Found_Documents().Put_Found_Document_Entry(2, Get_Found_Document_Entry(2, false));
       }, nothing, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<std::vector<std::int64_t>>> reads[2];
    for (const bool built : {false, true}) {
      result.Init_Rlist();
      if (c.shared) ASSERT_TRUE(result.Share_References(kept, pushed.distinct_documents, pushed.hit_runs));
      else result = pushed;
      Compute_Rlist_Score_Range(result);
      Reset_Found_Document_List();
      c.before();
      if (built && Found_Document_Count() > 0) {
        Get_Found_Document_Entry(1, false);
        Found_Documents().Put_Found_Document_Entry(1, Get_Found_Document_Entry(1, false));
      }
      Sort_Found_Documents(c.key);
      EXPECT_EQ(Pending_Found_Document_Count() > 0, c.ordered_unbuilt && !built);
      c.after();
      auto& read = reads[built];
      read.push_back(Entries_Read());
      for (const std::int32_t key : {13, 2, 8, -8}) {
        Sort_Found_Documents(key);
        read.push_back(Entries_Read());
      }
    }
    ASSERT_EQ(reads[0].size(), reads[1].size());
    for (std::size_t step = 0; step < reads[0].size(); ++step) EXPECT_EQ(reads[0][step], reads[1][step]) << step;
  }
}

// A result made by merging a few documents' references into a kept
// chain's is scored from the chain's kept scores with those documents
// scored again: its score range, its entries and its relevance orders are
// those of the same references held plainly. The short list has documents
// of the chain (equal references among them) and documents it lacks, the
// first and the last among them.
TEST_F(FoundListTest, AChainWithAFewDocumentsMergedInIsScoredAsItsReferences) {
  auto chain = std::make_shared<Cached_Chain>();
  for (std::int32_t d = 400; d >= 2; d -= 2) {
    // One document of the highest basis and one of the lowest.
    if (d == 200 || d == 100) {
      chain->references.push_back({d, static_cast<std::uint16_t>(d == 200 ? 9 : 0), 0});
      continue;
    }
    for (int k = 1 + d % 3; k > 0; --k)
      chain->references.push_back({d, static_cast<std::uint16_t>(d % 4), static_cast<std::uint16_t>(10 * k + d % 7)});
  }
  Rlist pushed_chain = List_Of(chain->references);
  chain->documents = pushed_chain.distinct_documents;
  chain->hit_runs = pushed_chain.hit_runs;
  Posting_Chains().Keep("merged-chain-test", 1, chain, std::nullopt);
  const std::vector<Hit_Reference> short_lists[] = {
      {{401, 1, 1},                              // before the chain's first
       {300, 0, 30}, {300, 0, 12}, {300, 0, 1},  // of the chain, one met in both
       {151, 5, 5},                              // between two of the chain's
       {2, 3, 3}, {1, 0, 9}},                    // the chain's last, and after it
      // The documents holding the ends of the chain's score range.
      {{200, 0, 2}, {100, 0, 5}},
  };
  Rlist& result = Find().current_result;
  const auto read = [&] {
    std::vector<std::vector<std::vector<std::int64_t>>> reads;
    Compute_Rlist_Score_Range(result);
    reads.push_back({{result.score_maximum, result.score_minimum}});
    Reset_Found_Document_List();
    for (const std::int32_t key : {8, -8, 13, 1}) {
      Sort_Found_Documents(key);
      reads.push_back(Entries_Read());
    }
    return reads;
  };
  for (const std::vector<Hit_Reference>& short_list : short_lists) {
    result.Init_Rlist();
    ASSERT_TRUE(result.Share_References(std::shared_ptr<const std::vector<Hit_Reference>>(chain, &chain->references),
                                        chain->documents, chain->hit_runs));
    Rlist other = List_Of(short_list);
    Or_Rlists(result, other);
    ASSERT_NE(result.Patched_From(), nullptr);
    const auto merged = read();
    const std::vector<Hit_Reference> references(result.References().begin(), result.References().end());
    result = List_Of(references);
    EXPECT_EQ(result.Patched_From(), nullptr);
    EXPECT_EQ(read(), merged);
  }
  Posting_Chains().Clear();
}

// The same after a real find (its result shares the kept chain), with an
// entry's record loaded before the sort: the host's records and the entries
// after the relevance sort and a sort by name are those of building them.
TEST_F(FoundListTest, RelevanceOrderOfARealFindGivesTheRecordsBuildingGives) {
  Fixture_Index index;
  for (int d = 1; d <= 40; ++d) {
    std::string text = "Some words before.\n\n";
    for (int k = 0; k < d % 6; ++k) text += "other words here and ";
    text += d % 4 == 0 ? "car car park" : "car";
    index.Add_Document({"C:\\DOCS\\D" + std::to_string(d) + ".TXT", "Document", 0x2A210000, text});
  }
  Open(index);
  for (const std::int32_t key : {8, -8}) {
    for (const bool record_first : {false, true}) {
      SCOPED_TRACE(std::to_string(key) + (record_first ? " after a record" : ""));
      std::vector<std::vector<std::int64_t>> reads[2];
      std::vector<std::string> records[2];
      for (const bool built : {false, true}) {
        Perform_Find_Query("car");
        ASSERT_EQ(Found_Document_Count(), 40);
        if (record_first) Get_Found_Document_Entry(2, true);
        if (built) Found_Documents().Put_Found_Document_Entry(1, Get_Found_Document_Entry(1, false));
        Sort_Found_Documents(key);
        EXPECT_EQ(Pending_Found_Document_Count() > 0, !built);
        for (const std::int32_t then : {0, 4}) {
          if (then != 0) Sort_Found_Documents(then);
          for (auto& entry : Entries_Read()) reads[built].push_back(std::move(entry));
          for (std::int32_t n = 0; n <= 41; ++n) {
            const THostDocumentRecord host = Get_Document_Record_Worker(n);
            records[built].emplace_back(reinterpret_cast<const char*>(&host), sizeof host);
          }
        }
      }
      EXPECT_EQ(reads[0], reads[1]);
      EXPECT_EQ(records[0], records[1]);
    }
  }
}

TEST(ResultLimitTest, KeepsTheFirstDocumentsWithAllTheirReferences) {
  // Starts as every call into the engine does: an abort an earlier error left
  // set would stop the limit at once.
  Begin_Export_Call();
  std::vector<Hit_Reference> references;
  for (std::int32_t d = 8; d >= 1; --d) {
    references.push_back({d, 2, 1});
    references.push_back({d, 1, 1});
  }
  Rlist list = List_Of(references);
  Limit_Result_Documents(list, 8);
  EXPECT_EQ(list.Live_Count(), 16);
  Limit_Result_Documents(list, 5);
  ASSERT_EQ(list.Live_Count(), 10);
  EXPECT_EQ(list.distinct_documents, 5);
  EXPECT_EQ(list.At(1).document, 8);
  EXPECT_EQ(list.At(10).document, 4);
  EXPECT_EQ(list.At(10).paragraph, 1);
}

// Two chained databases: names are found in the database that holds them
// and numbered after the databases before it; catalogue records by name are
// read from that database (a chain opens read-only, so writes are refused).
TEST_F(FoundListTest, NamesAndRecordsOverChainedDatabases) {
  Sample().Write("CHAIN/FIRST");
  testing::Fixture_Index second;
  for (const testing::Fixture_Document& d : testing::Second_Documents()) second.Add_Document(d);
  second.Write("CHAIN/SECOND");
  std::ofstream("CHAIN/TARQ.CFG", std::ios::binary) << "INCLUDE FIRST\r\nINCLUDE SECOND\r\n";
  Open_Database_Worker("CHAIN", false);
  ASSERT_EQ(Message_Area_Text(), "");
  Perform_Find_Query("red");
  ASSERT_EQ(Found_Document_Count(), 4);
  std::map<std::string, std::int32_t> numbers;
  for (std::int32_t n = 1; n <= 4; ++n) {
    const Found_Document_Entry entry = Get_Found_Document_Entry(n, true);
    numbers[entry.name] = entry.document_number;
  }
  for (const auto& [name, number] : numbers) EXPECT_EQ(Find_Document_By_Name(name), number) << name;
  EXPECT_NE(numbers.at("D:\\MORE\\BIKES.TXT"), numbers.at("C:\\DOCS\\CARS.TXT"));
  EXPECT_EQ(Find_Document_By_Name("D:\\MORE\\NONE.TXT"), 0);

  TDocumentRecord record{};
  ASSERT_EQ(Direct_IXC_Read_Worker("D:\\MORE\\BOATS.TXT", record), 0);
  EXPECT_EQ(Record_Title(record), "Boats");
  ASSERT_EQ(Direct_IXC_Read_Worker("C:\\DOCS\\FRUIT.TXT", record), 0);
  EXPECT_EQ(Record_Title(record), "Fruit");
  Set_Record_Title(record, "Orchard");
  EXPECT_EQ(Direct_IXC_Write_Worker("C:\\DOCS\\FRUIT.TXT", record), -2);
  TDocumentRecord again{};
  ASSERT_EQ(Direct_IXC_Read_Worker("C:\\DOCS\\FRUIT.TXT", again), 0);
  EXPECT_EQ(Record_Title(again), "Fruit");
  ASSERT_EQ(Direct_IXC_Read_Worker("D:\\MORE\\BOATS.TXT", again), 0);  // back in the other link
  EXPECT_EQ(Record_Name(again), "D:\\MORE\\BOATS.TXT");
}

class AuthorisationTest : public FindTest {
 protected:
  void TearDown() override {
    Unload_Authorisation_Module();
    State().engine_folder.clear();
    FindTest::TearDown();
  }
};

TEST_F(AuthorisationTest, WithoutTheLibraryNoDocumentPasses) {
  Open(Sample());
  State().engine_folder = Windows_Path(temp_.path().string()) + "\\";
  Database().security_visibility = true;
  Perform_Find_Query("car");
  EXPECT_NE(Message_Area_Text().find("Authorisation library TARQauth.dll is not available"), std::string::npos)
      << Message_Area_Text();
  EXPECT_EQ(Found_Document_Count(), 0);
  EXPECT_EQ(Find().current_result.Live_Count(), 0);
}

TEST_F(AuthorisationTest, TheLibraryIsAskedAboutEachDocumentOnce) {
  Open(Sample());
  State().engine_folder = Windows_Path(AUTHORISATION_LIBRARY_FOLDER) + "\\";
  Database().security_visibility = true;
  Perform_Find_Query("car");
  ASSERT_EQ(Message_Area_Text(), "");
  std::set<std::string> names;
  for (std::int32_t n = 1; n <= Found_Document_Count(); ++n) names.insert(Get_Found_Document_Entry(n, true).name);
  EXPECT_EQ(names, (std::set<std::string>{"C:\\DOCS\\CARS.TXT", "C:\\ARCHIVE\\RUNNING.TXT"}));

  void* library = dlopen((std::string(AUTHORISATION_LIBRARY_FOLDER) + "/libtarqauth.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  auto calls = reinterpret_cast<const char* (*)()>(dlsym(library, "Recorded_Authorisation_Calls"));
  const std::string recorded = calls();
  EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\n'), 3) << recorded;
  EXPECT_NE(recorded.find("FRUIT.TXT|0|0"), std::string::npos) << recorded;
  Unload_Authorisation_Module();
  EXPECT_EQ(std::string(calls()).substr(recorded.size()), "WEP\n");
  reinterpret_cast<void (*)()>(dlsym(library, "Clear_Authorisation_Calls"))();
  dlclose(library);
}

TEST_F(AuthorisationTest, AnArchiveMemberIsAskedAboutByItsArchive) {
  testing::Fixture_Index index = Sample();
  index.Add_Document({"C:\\ARCHIVE\\PACK.ZIP (NOTES\\CAR.TXT)", "Member", 0x2A210000, "A car in the archive."});
  Open(index);
  State().engine_folder = Windows_Path(AUTHORISATION_LIBRARY_FOLDER) + "\\";
  Database().security_visibility = true;
  Perform_Find_Query("car");
  ASSERT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(Found_Document_Count(), 3);
  void* library = dlopen((std::string(AUTHORISATION_LIBRARY_FOLDER) + "/libtarqauth.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  const std::string recorded = reinterpret_cast<const char* (*)()>(dlsym(library, "Recorded_Authorisation_Calls"))();
  EXPECT_NE(recorded.find("|C:\\ARCHIVE\\PACK.ZIP|0|"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("CAR.TXT)"), std::string::npos) << recorded;
  reinterpret_cast<void (*)()>(dlsym(library, "Clear_Authorisation_Calls"))();
  dlclose(library);
}

}  // namespace
}  // namespace brev::engine
