// Queries over a fixture index: the documents each finds, its message lines
// and the errors of malformed queries.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/api/find_exports.h"
#include "engine/query/find/find.h"
#include "engine/query/find/find_messages.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/found_documents.h"
#include "find_fixture.h"

namespace brev::engine {
namespace {

using testing::FindTest;

// Runs query texts against small indexes written for each test and checks the documents found, the
// message lines and the text left in the message area. The results are read from the shared state
// behind Find(), which stays in place between queries, so the tables of cases close the old result
// before each new query. FieldTest also replaces the engine's table of field operations with one
// over a vector. Limits such as the curfew and the common word threshold are set directly in the
// find state before the query that meets them.
struct QueryCase {
  const char* query;
  std::set<std::int32_t> documents;
  int error;  // 0: none; else the code whose text starts the message
};

// Holds only the start of each message, as the engine may go on to name a token. A new code in the
// cases needs its own line here, because the empty default is a prefix of any message.
const char* Error_Text(int code) {
  switch (code) {
    case 200: return " Too many wild cards in C*T*";
    case 304: return " Expected closing bracket, not";
    case 306: return " Not enough closing brackets";
    case 307: return " Too many closing brackets";
    case 313: return " No references satisfied your search terms";
    case 315: return " Incomplete NEAR-BY (\"//\") operator";
    case 316: return " Non-numeric quantity in NEAR-BY (\"//\") operator";
    case 317: return " Reserved Symbol";
    case 319: return " Your search expression is incomplete";
    case 320: return " Word or Phrase was expected, not";
    case 321: return " Please enter a search expression, or press ESC";
    default: return "";
  }
}

TEST_F(FindTest, QueriesFindTheirDocumentsOrReportTheirError) {
  Open(Sample());
  // The same two words show the operators apart: as a phrase, red car finds document 1, red /3/
  // car also finds 3, and red AND car finds 2 as well. Cases with an error expect an empty result.
  const QueryCase cases[] = {
      {"red car", {1}, 0},
      {"red AND car", {1, 2, 3}, 0},
      {"red OR house", {1, 2, 3}, 0},
      {"car NOT apples", {1, 3}, 0},
      {"red XOR apples", {1, 3}, 0},
      {"red /3/ car", {1, 3}, 0},
      {"red /1,2/ car", {1}, 0},
      {"red // apples", {2}, 0},
      {"apples \\\\ car", {2}, 0},
      {"house .. red", {1}, 0},
      {"apples .. red", {}, 313},
      {"red .. car", {1, 2}, 0},
      {"red ... car", {1, 2}, 0},
      {"red ... car ... apples", {2}, 0},
      {"summary EXCEPT red", {}, 313},
      {"apples EXCEPT car", {2}, 0},
      {"comput*", {3}, 0},
      {"comp!", {3}, 0},
      {"*UNNIN*", {3}, 0},
      {"c*r", {1, 2, 3}, 0},
      {"run~", {3}, 0},
      {"~like", {4}, 0},
      {"1990 TO 2000", {4}, 0},
      {"LABEL summary", {1}, 0},
      {"LABEL car", {}, 313},
      {"FIELD 2 car", {1, 2}, 0},
      {"(red OR apples) AND (house OR full)", {1, 2}, 0},
      {"*", {1, 2, 3, 4}, 0},
      {"zebra", {}, 313},
      {"zebra AND red", {}, 313},
      {"", {}, 321},
      {"(red", {}, 306},
      {"red)", {}, 307},
      {"AND red", {}, 320},
      {"c*t*", {}, 200},
      {"red /x/ car", {}, 316},
      {"red /", {}, 315},
      {"A TO BB", {}, 317},
      {"red (car", {}, 306},
      {"red ) (", {}, 319},
  };
  for (const QueryCase& c : cases) {
    // Each case begins as a separate host call with the last result closed, so a failed query
    // cannot colour the next one.
    Begin_Export_Call();
    Close_Find_Results();
    Perform_Find_Query(c.query);
    const std::string message = Message_Area_Text();
    if (c.error == 0) {
      EXPECT_EQ(message, "") << c.query;
    } else {
      // Searching backwards from position 0 can match only at the start, so 0 means that the
      // message begins with the expected text.
      EXPECT_EQ(message.rfind(Error_Text(c.error), 0), 0u) << c.query << ": " << message;
    }
    EXPECT_EQ(Documents(Find().current_result), c.documents) << c.query;
  }
}

TEST_F(FindTest, MessageLinesNameEachTermWithItsHitRuns) {
  Open(Sample());
  Perform_Find_Query("red car");
  ASSERT_EQ(Message_Area_Text(), "");
  const auto& lines = Find().messages;
  // One line for each of the two terms, in query order, and one for the final result.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "RED");
  EXPECT_EQ(lines[0].count, 4);
  EXPECT_EQ(lines[1].text, "CAR");
  EXPECT_EQ(lines[2].text, "Final Result:");
  EXPECT_EQ(lines[2].count, 2);
  // The count fills six characters after the tab: 4 gets five blanks before it, None gets two, and
  // Common needs none. Zero reads as None and -1 as Common.
  EXPECT_EQ(Find_Record_Text("RED", 4), "RED\t     4");
  EXPECT_EQ(Find_Record_Text("ZEBRA", 0), "ZEBRA\t  None");
  EXPECT_EQ(Find_Record_Text("THE", -1), "THE\tCommon");
}

TEST_F(FindTest, FailedFindKeepsItsTermLinesAndClosesCleanly) {
  Open(Sample());
  Perform_Find_Query("zebra");
  // This refers to the live find state and is no copy, so it is read before the result is closed
  // below.
  const auto& lines = Find().messages;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].count, 0);
  EXPECT_EQ(lines[1].text, "Final Result:");
  Close_Find_Results();
  // A second close must be harmless, as a host may close a find that is already closed.
  Close_Find_Results();
  EXPECT_TRUE(Find().current_result.Freed());
}

TEST_F(FindTest, CommonWordsDoNotRestrictAnAnd) {
  testing::Fixture_Index index = Sample();
  // The common word has to be in the index before Open, which writes it to disk.
  index.Add_Common_Word("THE");
  Open(index);
  Perform_Find_Query("THE AND apples");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(Documents(Find().current_result), (std::set<std::int32_t>{2}));
  // The count of -1 marks THE as common, so apples alone decides the result.
  EXPECT_EQ(Find().messages[0].count, -1);
  // Above the threshold a word counts as common too.
  Find().common_word_threshold = 3;
  // RED has 4 hits in the sample, above the threshold of 3, and is treated like THE.
  Perform_Find_Query("red AND apples");
  EXPECT_EQ(Documents(Find().current_result), (std::set<std::int32_t>{2}));
}

TEST_F(FindTest, HiddenWordGivesOnePseudoReference) {
  Open(Sample());
  Perform_Find_Query("  braftome ");
  ASSERT_EQ(Find().current_result.Live_Count(), 1);
  EXPECT_EQ(Find().current_result.At(1), (Hit_Reference{1, 1, 1}));
  // The word gets no term line of its own, so the final line is the only one.
  ASSERT_EQ(Find().messages.size(), 1u);
  EXPECT_EQ(Find().messages[0].text, "Final Result:");
}

// The relevances keep the order of the found list, so comparing two of these vectors checks the
// order as well as the values.
std::vector<std::int32_t> Listed_Relevances() {
  std::vector<std::int32_t> relevances;
  for (const Found_Document_Entry& entry : Found_Documents().Found_Document_Entries(Found_Document_Count(), false))
    relevances.push_back(entry.relevance);
  return relevances;
}

// A find leaves its score range until something reads it, so a caller that
// reads only the counts never scores the documents. Read later, after a host
// list operation changed the current result, the range and the documents'
// relevance are the ones scoring right after the find gives.
TEST_F(FindTest, TheScoreRangeIsTheFindsWhenFirstReadLater) {
  Open(Sample());
  const Hit_Reference far_away{1, 9000, 1};  // raises document 1's score basis above every other
  // A reference to the member itself, so it shows the state after the close and the second find
  // too.
  Rlist& result = Find().current_result;
  Perform_Find_Query("red OR car");
  ASSERT_TRUE(result.score_range_pending);
  // The first round settles the range before the extra reference arrives, which gives the values
  // that the second round must match.
  Settle_Score_Range(result);
  // The pair holds copies, so later changes to the result leave these two values as they were.
  const std::pair scored_after_find{result.score_maximum, result.score_minimum};
  Rlist_Append_Entry(kCurrentResultHandle, &far_away);
  const std::vector<std::int32_t> relevances = Listed_Relevances();
  Close_Find_Results();

  Perform_Find_Query("red OR car");
  EXPECT_TRUE(result.score_range_pending);
  Rlist_Append_Entry(kCurrentResultHandle, &far_away);
  // The append had to settle the range first, while the list still held only the find's own
  // references. Scoring after the append would have let far_away move the range.
  EXPECT_FALSE(result.score_range_pending);
  EXPECT_EQ(std::pair(result.score_maximum, result.score_minimum), scored_after_find);
  EXPECT_EQ(Listed_Relevances(), relevances);
  // Scored afresh, the changed references give another range.
  Rlist changed = result;
  // Scoring works on a copy here, so the current result keeps the range checked above.
  Found_Documents().Compute_Rlist_Score_Range(changed);
  EXPECT_NE(std::pair(changed.score_maximum, changed.score_minimum), scored_after_find);
}

TEST_F(FindTest, CurfewStopsAChainRead) {
  testing::Fixture_Index index;
  // Fifty documents with two hits each make 100 references, well past the curfew of 30.
  for (int d = 1; d <= 50; ++d) index.Add_Document({"D" + std::to_string(d), "", 0, "alpha alpha"});
  Open(index);
  Find().curfew = 30;
  Perform_Find_Query("alpha");
  // The curfew reports its message but does not empty the result: the references read up to the
  // limit stay.
  EXPECT_EQ(Message_Area_Text(), " OEM defined retrieve list curfew");
  EXPECT_EQ(Find().current_result.Live_Count(), 30);
}

}  // namespace
}  // namespace brev::engine

namespace brev::engine {
namespace {

// An index that recognised dates and numbers: their keys stand beside the words.
TEST_F(FindTest, DateAndNumberRangesWalkTheirKeys) {
  testing::Fixture_Index index = Sample();
  // Year, month and day stand in falling weight and fixed width, so the text order of these keys
  // is also their date order.
  index.Add_Reference("1995-03-04", {1, 1, 1});
  index.Add_Reference("2001-01-05", {2, 1, 1});
  index.Add_Reference("2199-12-31", {3, 1, 1});
  index.Add_Reference("#0000001995.000", {4, 1, 3});
  index.Add_Reference("#0000019950.000", {4, 1, 5});
  // This is the key of -5: its digits are 1000000000 - 5. That makes -10, with 999999990, sort
  // below -5, and the minus sign sorts before the digits, so negative keys come before zero.
  index.Add_Reference("#-999999995.000", {3, 1, 1});
  testing::Fixture_Options options;
  options.date_recognition = true;
  options.number_recognition = true;
  Open(index, "IDX", options);
  // Bare years are numbers here, not dates: 1990 TO 2000 finds document 4 by its number 1995,
  // while the range of full dates finds document 1 by 1995-03-04.
  const QueryCase cases[] = {
      {"AFTER 1/1/2000", {2, 3}, 0},
      {"BEFORE 1/1/2000", {1}, 0},
      {"January 5, 2001", {2}, 0},
      {"1/1/1990 TO 12/31/1999", {1}, 0},
      {"1990 TO 2000", {4}, 0},
      {"-10 TO 0", {3}, 0},
      {"GE 19950", {4}, 0},
      {"LE 0", {3}, 0},
  };
  for (const QueryCase& c : cases) {
    Begin_Export_Call();
    Close_Find_Results();
    Perform_Find_Query(c.query);
    EXPECT_EQ(Message_Area_Text(), "") << c.query;
    EXPECT_EQ(Documents(Find().current_result), c.documents) << c.query;
  }
  Perform_Find_Query("1990 TO 2000");
  ASSERT_FALSE(Find().messages.empty());
  // The line shows the range in short form, without the padding of the keys, and its count is 1
  // because only 1995 lies inside.
  EXPECT_EQ(Find().messages[0].text, "#1990 TO #2000");
  EXPECT_EQ(Find().messages[0].count, 1);
}

}  // namespace
}  // namespace brev::engine

#include "engine/api/find_exports.h"
#include "engine/query/find/field_definitions.h"

namespace brev::engine {
namespace {

// A double of the field store: definitions in a vector.
class FieldTest : public FindTest {
 protected:
  void SetUp() override {
    FindTest::SetUp();
    Field_Definition_Operations& fields = Field_Definitions();
    // The copy must be taken before the first operation is replaced, as fields refers to the
    // engine's own table.
    saved_ = fields;
    fields.Count = [this] { return static_cast<std::int32_t>(store_.size()); };
    // Fields are numbered from 1 and the vector from 0. There is no range check, so the caller
    // must keep n between 1 and Count.
    fields.Get = [this](std::int32_t n) { return store_[static_cast<std::size_t>(n - 1)]; };
    fields.Set = [this](std::int32_t n, const Field_Definition& d) { store_[static_cast<std::size_t>(n - 1)] = d; };
    fields.Add = [this](const Field_Definition& d) {
      store_.push_back(d);
      return static_cast<std::int32_t>(store_.size());
    };
    fields.Delete = [this](std::int32_t n) { store_.erase(store_.begin() + (n - 1)); };
  }
  void TearDown() override {
    // The replaced operations capture this object, so the engine gets its own back while the
    // fixture still exists.
    Field_Definitions() = saved_;
    FindTest::TearDown();
  }
  std::vector<Field_Definition> store_;
  Field_Definition_Operations saved_;
};

TEST_F(FieldTest, FieldsAreSetByTheExportsAndRestrictIn) {
  char buffer[240];
  ::Field_Set(0, "part", "computer", "the", buffer);
  ::Field_Set(0, "", "x", "y", buffer);  // added and deleted at once
  ASSERT_EQ(store_.size(), 1u);
  EXPECT_EQ(store_[0].name, "PART");
  EXPECT_EQ(store_[0].start_label, "COMPUTER");
  ::Field_Set(5, "other", "a", "b", buffer);  // above the count: refused
  EXPECT_EQ(store_.size(), 1u);
  char name[32] = "x", line1[48] = "", line2[48] = "";
  ::Field_Get(1, name, line1, line2, buffer);
  EXPECT_EQ(std::string(name) + "/" + line1 + "/" + line2, "PART/COMPUTER/THE");
  ::Field_Get(2, name, line1, line2, buffer);
  EXPECT_EQ(std::string(name), "");
  // A number past the last field clears the name only, so the lines still hold what the read of
  // field 1 put there.
  EXPECT_EQ(std::string(line1), "COMPUTER");  // lines unchanged

  Open(Sample());
  Begin_Export_Call();
  // The field runs from COMPUTER to THE, and only document 3 has COMPUTE between them.
  Perform_Find_Query("compute IN part");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(Documents(Find().current_result), (std::set<std::int32_t>{3}));
  Close_Find_Results();
  // CAR occurs in documents 1, 2 and 3, but in none of them inside the field, so IN leaves
  // nothing.
  Perform_Find_Query("car IN part");
  EXPECT_EQ(Message_Area_Text(), " No references satisfied your search terms");
}

}  // namespace
}  // namespace brev::engine

namespace brev::engine {
namespace {

TEST_F(FindTest, EnglishQueriesKeepTenWordsWithinTheirLength) {
  Open(Sample());
  const std::string query = Make_Query_From_Text(
      "red car drove fast past blue house summary trip long road green apples full computer running");
  // Sixteen words go in, so both the length and the word limit have to cut the query.
  EXPECT_LT(query.size(), 56u + 12u);
  // Words are counted by the separators between them, one more than there are separators.
  std::size_t words = 1;
  for (std::size_t at = query.find(" \\\\ "); at != std::string::npos; at = query.find(" \\\\ ", at + 1)) ++words;
  EXPECT_LE(words, 10u);
  EXPECT_EQ(query.rfind("RED~ \\\\ CAR~ \\\\ DROVE~", 0), 0u) << query;
  // Words in neighbouring paragraphs are found by the second mode.
  Begin_Export_Call();
  Perform_English_Query("green full");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(Documents(Find().current_result), (std::set<std::int32_t>{2}));
}

}  // namespace
}  // namespace brev::engine
