// Queries over a small index built by the index builder: tokens, word,
// phrase, prefix, synonym, noise and important-word searches, the set
// operations with estimate and walk, the re-check, and the workspace frame.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstring>
#include <optional>
#include <thread>

#include "hashing.h"
#include "index_fixture.h"
#include "noise/noise.h"
#include "testsupport/trace_capture.h"
#include "word_search.h"

using namespace brev::indexlib;

namespace {

// Runs the tokenizer over a private copy of the line and gathers each token as a pair of kind and
// text. The vector has no terminator of its own, so the NUL is pushed by hand. One cursor is
// carried through the calls and holds the position in the line.
std::vector<std::pair<int, std::string>> tokens(std::string line, bool prefix = true, int min_length = 0) {
  std::vector<char> text(line.begin(), line.end());
  text.push_back(0);
  std::vector<std::pair<int, std::string>> out;
  TokenCursor cursor;
  SearchToken t;
  while (next_search_token(text.data(), t, min_length, prefix, cursor)) out.emplace_back(t.kind, t.text);
  // The loop ends on a zero return; the last token must then say so too through its kind.
  EXPECT_EQ(t.kind, kTokenEnd);
  return out;
}

// The text is cleaned in place, and going through c_str() rebuilds the string up to the first NUL.
// "1,000" shrinks to "1000" in a string that still counts five characters, so returning it as it
// stands would fail the comparison.
std::string cleaned(std::string text) {
  clean_query_text(text.data());
  return text.c_str();
}

// A buffer of 1000 holds the longest text that is kept, 999 characters, and its NUL.
std::string last_error() {
  char text[1000];
  GetError(text, sizeof text);
  return text;
}

}  // namespace

// What becomes of a mark depends on its neighbours. A slash stays between digits (1/2) but goes,
// joining its sides, in A/B and 1/A. A point stays in 12.5 but turns into a blank in "1.A" and "3
// .5". A comma vanishes inside 1,000, yet the one in "SMITH, J." becomes a blank, which with the
// blank already there gives two.
TEST(Tokenizer, CleanerTable) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"1,000", "1000"},     {"12.5", "12.5"},       {"1/2", "1/2"},         {"A-B", "AB"},
      {"SMITH, J.", "SMITH  J "}, {"12-345", "12345"}, {"A/B", "AB"},      {"1/A", "1A"},
      {"(ABC)", " ABC "},    {"3 .5", "3  5"},       {"X#Y", "XY"},          {"CAF\xc9", "CAF"},
      {"1.A", "1 A"},        {"\"Q\"", " Q "},       {"2;3", "23"},          {"A*", "A*"},
  };
  for (const Case& c : cases) EXPECT_EQ(cleaned(c.in), c.out) << c.in;
}

TEST(Tokenizer, TokenTable) {
  using T = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(tokens("green house"), (T{{kTokenWord, "GREEN"}, {kTokenWord, "HOUSE"}}));
  EXPECT_EQ(tokens("12-345 1/2 A/B"), (T{{kTokenCode, "12345"}, {kTokenCode, "1/2"}, {kTokenWord, "AB"}}));
  EXPECT_EQ(tokens("AB12 X1.5/6"), (T{{kTokenCode, "AB12"}, {kTokenCode, "X1.5/6"}}));
  // The character right after the star is swallowed with it: COMP*X yields the prefix alone, while
  // COMP*XY loses the X and leaves Y as a word of its own.
  EXPECT_EQ(tokens("COMP*X"), (T{{kTokenPrefix, "COMP"}}));
  EXPECT_EQ(tokens("COMP*XY"), (T{{kTokenPrefix, "COMP"}, {kTokenWord, "Y"}}));
  EXPECT_EQ(tokens("12* COMP*"), (T{{kTokenPrefix, "12"}, {kTokenPrefix, "COMP"}}));
  // *ALL counts when it stands as a whole word, in either case. *ALLOW is an ordinary word whose
  // leading star is dropped.
  EXPECT_EQ(tokens("*ALL"), (T{{kTokenAll, "*ALL"}}));
  EXPECT_EQ(tokens("*all green"), (T{{kTokenAll, "*ALL"}, {kTokenWord, "GREEN"}}));
  EXPECT_EQ(tokens("*ALLOW"), (T{{kTokenWord, "ALLOW"}}));
  // With prefixes switched off the star is lost and the same text becomes a plain word.
  EXPECT_EQ(tokens("COMP*", false), (T{{kTokenWord, "COMP"}}));
  EXPECT_EQ(tokens("  "), T{});
  // A star with no word in front of it yields no token at all.
  EXPECT_EQ(tokens("A *"), (T{{kTokenWord, "A"}}));
  EXPECT_EQ(tokens(std::string(70, 'Q')), (T{{kTokenWord, std::string(60, 'Q')}}));
}

// The minimum length is 3, so OF and X are ignorable by length and THE by the noise list. The code
// 12 is just as short and still ordinary: the length rule spares it. COUNCIL gets its class from
// the list of important words. Both lists outlive a single call, so they are emptied before and
// after.
TEST(Tokenizer, ClassesWordsByLengthNoiseAndImportance) {
  clear_noise();
  clear_important();
  index_noise("THE");
  char important[] = "COUNCIL";
  index_important(important);
  char text[] = "the city council of x 12";
  TokenCursor cursor;
  SearchToken t;
  struct Want { const char* text; int16_t cls; int16_t important; };
  for (Want w : {Want{"THE", kClassIgnorable, 0}, Want{"CITY", kClassOrdinary, 0},
                 Want{"COUNCIL", kClassImportant, 1}, Want{"OF", kClassIgnorable, 0},
                 Want{"X", kClassIgnorable, 0}, Want{"12", kClassOrdinary, 0}}) {
    ASSERT_EQ(next_search_token(text, t, 3, true, cursor), 1);
    EXPECT_STREQ(t.text, w.text);
    EXPECT_EQ(t.cls, w.cls) << w.text;
    EXPECT_EQ(t.important, w.important) << w.text;
  }
  EXPECT_EQ(next_search_token(text, t, 3, true, cursor), 0);
  clear_noise();
  clear_important();
}

// --- searches on a fixture index -------------------------------------------------------

namespace {

// Each entry is record number, group and text. The group is matched against the second argument of
// a search: COUNCIL finds 1 and 2 in group 1 but 10 in group 0, and 11 lies in group 3. COUNCILS
// in 7 and the pair COMPANY and COMPUTER are near misses for the conflation and prefix tests.
// Expected lists below name these numbers, so renumbering a record changes many tests.
const std::vector<FixtureRecord> kRecords = {
    {1, 1, "City council minutes"},
    {2, 1, "Council of the city"},
    {3, 1, "Green house gases"},
    {4, 1, "The green field and the house"},
    {5, 1, "Company accounts 2026"},
    {6, 1, "Computer systems"},
    {7, 1, "Councils and committees"},
    {8, 2, "Smith J"},
    {9, 1, "Automobile registration"},
    {10, 0, "Council folder"},
    {11, 3, "Council box"},
    {12, 1, "Invoice 12-345"},
};

}  // namespace

class Searches : public IndexTest {};

// index_start empties the stack and sets the highest record number; a search then pushes one
// vector for its whole line, however many words it has. GREEN and HOUSE are both in 3 and 4, so
// these remain.
TEST_F(Searches, WordLineIsTheIntersectionOfItsTerms) {
  build(kRecords);
  index_option(0, 0, 0, 0);
  index_start(100);
  ASSERT_EQ(search("green house", 1), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(estimate(), 2);

  index_start(100);
  ASSERT_EQ(search("council", 1), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{1, 2})) << "group 1 only; COUNCILS differs without conflation";
  index_start(100);
  ASSERT_EQ(search("council", 0), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{10}));
  index_start(100);
  ASSERT_EQ(search("12-345", 1), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{12}));
  index_start(100);
  // A word found in no record is no error: the search returns 0 and pushes a vector without
  // members.
  ASSERT_EQ(search("nothing", 1), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{}));
  EXPECT_EQ(estimate(), 0);
}

// The options at search time must match the way the index was built, since both sides turn a word
// into its vectors by the same coding. With conflation COUNCIL and COUNCILS fall together, so
// record 7 joins 1 and 2. With sound-alike SMYTH reaches SMITH in group 2.
TEST_F(Searches, ConflationAndSoundAlikeUseTheBuildersCoding) {
  build(kRecords, {.conflate = true});
  index_option(0, 1, 0, 0);
  index_start(100);
  ASSERT_EQ(search("councils", 1), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{1, 2, 7}));

  // The first index is closed and its records dropped before the second build, or vectors made
  // with the other coding would be left among the new ones.
  index_close();
  fake_records::reset();
  build(kRecords, {.sound_alike = true});
  index_option(1, 0, 0, 0);
  index_start(100);
  ASSERT_EQ(search("smyth", 2), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{8}));
}

// The words that match a prefix are joined by OR into one term, and that term then meets the rest
// of the line by AND. COMP* gives 5 and 6; ACCOUNTS, in 5 alone, narrows it to 5. A prefix that
// matches no word gives an empty vector and still returns 0.
TEST_F(Searches, PrefixTermsOrEveryMatchingWord) {
  build(kRecords);
  index_option(0, 0, 0, 0);
  index_start(100);
  ASSERT_EQ(search("comp*", 1), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{5, 6}));
  index_start(100);
  ASSERT_EQ(search("COMP*X accounts", 1), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{5}));
  index_start(100);
  ASSERT_EQ(search("zz*", 1), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{}));
}

TEST_F(Searches, CancelDuringAPrefixScanStopsTheSearch) {
  build(kRecords);
  index_option(0, 0, 0, 0);
  index_start(100);
  ASSERT_EQ(search("green", 1), 0);
  // The stop window's Cancel arrives while the word file is being scanned.
  fake_records::on_next([] { DLLBaseWnd(0, 0x0111, 2, 0); });
  // A stopped search answers -2, which keeps it apart from the -1 of a failure.
  EXPECT_EQ(search("comp*", 1), -2);
  fake_records::on_next(nullptr);
  // GREEN is still the one vector on the stack, so AND lacks its second operand; the refusal
  // leaves GREEN in place, as the walk shows.
  EXPECT_EQ(index_and(), -1) << "nothing was pushed";
  EXPECT_EQ(walk(), (std::vector<int32_t>{3, 4}));
  ASSERT_EQ(search("comp*", 1), 0) << "the next scan starts with the flag cleared";
  ASSERT_EQ(index_or(), 0);
  // The program is now GREEN, COMP*, OR, and "Company" satisfies it through the prefix. An element
  // left by the stopped line would make three operands for one OR, and the check would answer -2
  // for the surplus.
  char text[] = "\x02" "Company";
  EXPECT_EQ(index_check(text), 1) << "the stopped line left no element behind";
}

TEST_F(Searches, NoiseWordsAndShortWordsAreIgnorable) {
  build(kRecords);
  index_noise("THE");
  index_noise("AND");
  // The third option is the minimum word length. OF is not on the noise list here and drops out
  // because it has two letters.
  index_option(0, 0, 3, 0);
  index_start(100);
  ASSERT_EQ(search("the green of house", 1), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{3, 4}));

  index_start(100);
  // Starts at a value that no count can have, so that the 0 below is seen to be written by the
  // failing call.
  int32_t count = -5;
  ASSERT_EQ(search("the and", 1), 0);
  EXPECT_EQ(index_estimate(&count), -1) << "no term vector was read";
  EXPECT_EQ(count, 0);
  EXPECT_EQ(walk().size(), 100u) << "an all-ones vector was pushed";
}

TEST_F(Searches, AllTermAndImportantWords) {
  build(kRecords, {}, {"HOUSE", "GREEN", "CITY"});
  index_option(0, 0, 0, 0);
  index_start(20);
  // *ALL is a term in its own right, so unlike a line of noise words it can be estimated. Its
  // count is the highest record number given to index_start.
  ASSERT_EQ(search("*ALL", 1), 0);
  EXPECT_EQ(estimate(), 20);

  // An important word reads its own vector: drop the hashed vectors of
  // GREEN so that only the important vector can answer.
  int16_t numbers[4];
  // The token is filled in by hand, as the tokenizer would leave it, to learn which hashed vectors
  // the word uses. Their numbers, as four digits followed by a 1, form the keys that are erased.
  SearchToken green;
  green.kind = kTokenWord;
  std::strcpy(green.text, "GREEN");
  token_vector_numbers(green, numbers, 1, false, false);
  for (int k = 0; k < 3; ++k) {
    char key[8];
    std::snprintf(key, sizeof key, "%04d1", numbers[k]);
    fake_records::erase("MATR", key);
  }
  index_start(100);
  ASSERT_EQ(search("green", 1), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{3, 4}));
  // Once GREEN is no longer important the same search has to read its hashed vectors, and a
  // missing one fails the search where an empty result would hide the loss.
  clear_important();
  index_start(100);
  EXPECT_EQ(search("green", 1), -1) << "the hashed vectors are gone";
  EXPECT_EQ(last_error(), "Decompression failure on search item");
}

// The thesaurus entry offers CAR and COMPUTER. No record holds CAR, so it adds nothing; COMPUTER
// adds 6 to the 9 that AUTOMOBILE finds itself.
TEST_F(Searches, SynonymsWidenTheTerm) {
  build(kRecords, {}, {}, {{"AUTOMOBILE", "CAR COMPUTER"}});
  index_option(0, 0, 0, 1);
  index_start(100);
  ASSERT_EQ(search("automobile", 1), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{6, 9}));
  char text[] = "\x02" "COMPUTER SYSTEMS";
  EXPECT_EQ(index_check(text), 1) << "a synonym stands in for the term";
  // The index was built without conflation, so after this change just the re-check is asked, not
  // the walk.
  index_option(0, 1, 0, 1);
  index_start(100);
  ASSERT_EQ(search("automobile", 1), 0);
  char again[] = "\x02" "COMPUTER SYSTEMS";
  EXPECT_EQ(index_check(again), 1) << "with conflation on as well, a synonym still stands in";
  index_option(0, 0, 0, 1);
  index_start(100);
  ASSERT_EQ(search("council", 1), 0) << "no thesaurus entry: no synonyms, no error";
  EXPECT_EQ(walk(), (std::vector<int32_t>{1, 2}));
}

// Operations are written after their operands: each takes two vectors off the stack and leaves
// one, and the same steps form the program that index_check runs over a record's text.
TEST_F(Searches, SetOperationsWithEstimateAndWalk) {
  build(kRecords);
  index_option(0, 0, 0, 0);
  index_start(100);
  ASSERT_EQ(search("council", 1), 0);
  ASSERT_EQ(search("city", 1), 0);
  ASSERT_EQ(index_and(), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{1, 2}));

  index_start(100);
  ASSERT_EQ(search("green", 1), 0);
  ASSERT_EQ(search("field", 1), 0);
  ASSERT_EQ(index_or(), 0);
  EXPECT_EQ(estimate(), 2);
  ASSERT_EQ(search("house", 1), 0);
  ASSERT_EQ(search("gases", 1), 0);
  ASSERT_EQ(index_or(), 0);
  // Records 3 and 4 both hold HOUSE, so a true difference would be empty. A hashed vector can also
  // name records that lack the word, and removing its members could lose real answers. The bits of
  // the first operand therefore stay, and index_check turns both records down.
  ASSERT_EQ(index_not(), 0);  // (green OR field) AND NOT (house OR gases)
  EXPECT_EQ(walk(), (std::vector<int32_t>{3, 4})) << "the re-check, not the bits, decides the NOT";
  for (std::string text : {"\x02Green house gases", "\x02The green field and the house"})
    EXPECT_EQ(index_check(text.data()), 0) << text;

  index_start(100);
  ASSERT_EQ(search("green", 1), 0);
  EXPECT_EQ(index_and(), -1) << "one vector on the stack";
  EXPECT_EQ(walk(), (std::vector<int32_t>{3, 4}));

  index_start(3);  // members above the highest record are never reported
  ASSERT_EQ(search("green", 1), 0);
  // index_next reads the number to go on from and writes the next member above it, so 0 starts the
  // walk. GREEN also has 4, but with a highest record of 3 the second call ends and sets the
  // number to 0.
  int32_t r = 0;
  EXPECT_EQ(index_next(&r), 0);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(index_next(&r), -1);
  EXPECT_EQ(r, 0);

  index_start(100);
  // On an empty stack the estimate fails and still clears the count, whereas index_next fails and
  // leaves its number alone.
  int32_t count = 7;
  EXPECT_EQ(index_estimate(&count), -1);
  EXPECT_EQ(count, 0);
  r = 42;
  EXPECT_EQ(index_next(&r), -1);
  EXPECT_EQ(r, 42) << "empty stack leaves the number";
}

TEST_F(Searches, RecheckTable) {
  build(kRecords);
  index_noise("THE");
  index_noise("OF");
  // The marker stands in a literal of its own because a hexadecimal escape takes in every hex
  // digit that follows: written as one literal, "\x02City" would start with the escape \x02C. Byte
  // 2 opens the text that a search in group 1 reads, and the next marker closes it.
  const std::string abstract_city = std::string("\x02") + "City council minutes" + "\x03" + "Smith";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, short>> lines;  // text, phrase
    // Run in order after all the lines are pushed, so a case with two lines needs one join to
    // leave a single result.
    std::vector<short (*)()> joins;
    short conflate;
    std::string record;
    // 1 is a match, 0 a miss, and -2 a program that ends with more than one result.
    short expected;
  };
  // Query and record must be cut into words alike. "Co-operation" is found as COOPERATION since
  // the cleaner joins it, but "Council-lors" then no longer holds COUNCIL. Codes compare whole: 5B
  // is not found in A1.5B, nor 12345 in 12345A. A word of 70 letters matches one of 65 because
  // both are cut to 60. In a phrase the noise words do not break the sequence, and a prefix may
  // stand last.
  const std::vector<Case> cases = {
      {"word found", {{"council", 0}}, {}, 0, abstract_city, 1},
      {"marker absent", {{"council", 0}}, {}, 0, "\x03" "City council", 0},
      {"phrase in order", {{"city council", -1}}, {}, 0, abstract_city, 1},
      {"phrase out of order", {{"city council", -1}}, {}, 0, "\x02" "Council of the city", 0},
      {"phrase with noise word", {{"council of the city", -1}}, {}, 0, "\x02" "Council of the city", 1},
      {"phrase runs out of words", {{"minutes council", -1}}, {}, 0, abstract_city, 0},
      {"conflated word", {{"council", 0}}, {}, 1, "\x02" "Councils and committees", 1},
      {"not conflated", {{"council", 0}}, {}, 0, "\x02" "Councils and committees", 0},
      {"prefix", {{"coun*", 0}}, {}, 0, "\x02" "County", 1},
      {"field ends at next marker", {{"smith", 0}}, {}, 0, std::string("\x02") + "Smith" + "\x03" + "x", 1},
      {"other field does not count", {{"minutes", 0}}, {}, 0, std::string("\x01") + "Minutes" + "\x02" + "x", 0},
      {"noise-only line", {{"the", 0}}, {}, 0, abstract_city, 1},
      {"and", {{"council", 0}, {"minutes", 0}}, {index_and}, 0, abstract_city, 1},
      {"not: second present", {{"council", 0}, {"minutes", 0}}, {index_not}, 0, abstract_city, 0},
      {"not: second absent", {{"council", 0}, {"gases", 0}}, {index_not}, 0, abstract_city, 1},
      {"or", {{"gases", 0}, {"city", 0}}, {index_or}, 0, abstract_city, 1},
      {"two lines, no join", {{"council", 0}, {"city", 0}}, {}, 0, abstract_city, -2},
      {"empty record", {{"council", 0}}, {}, 0, "", 0},
      {"words of a line, any order", {{"minutes city", 0}}, {}, 0, abstract_city, 1},
      {"a word of the line missing", {{"city gases", 0}}, {}, 0, abstract_city, 0},
      {"a word twice in the line", {{"council council", 0}}, {}, 0, abstract_city, 1},
      {"the last word", {{"smith", 0}}, {}, 0, "\x02" "a b c d e f g h i j k l m smith", 1},
      {"a word the cleaner joins", {{"cooperation", 0}}, {}, 0, "\x02" "Co-operation agreed", 1},
      {"a phrase the cleaner joins", {{"cooperation agreed", -1}}, {}, 0, "\x02" "Co-operation agreed", 1},
      {"a code the cleaner joins", {{"12-345", 0}}, {}, 0, "\x02" "Invoice 12,345", 1},
      {"a prefix inside a word only", {{"operat*", 0}}, {}, 0, "\x02" "Cooperation", 0},
      {"a word inside a longer word", {{"council", 0}}, {}, 0, "\x02" "Councillors, Council-lors", 0},
      {"a word at the end of the field", {{"minutes", 0}}, {}, 0, "\x02" "Minutes of city minutes", 1},
      {"a code inside a longer code", {{"5b", 0}}, {}, 0, "\x02" "Part A1.5B", 0},
      {"a code with its point", {{"a1.5b", 0}}, {}, 0, "\x02" "Part A1.5B", 1},
      {"a code that goes on", {{"12345", 0}}, {}, 0, "\x02" "Invoice 12345A", 0},
      {"a phrase ending in a prefix", {{"city coun*", -1}}, {}, 0, "\x02" "The city, councils", 1},
      {"a phrase whose prefix is longer than the word", {{"city councillors*", -1}}, {}, 0, abstract_city, 0},
      {"a word cut at 60 letters", {{std::string(70, 'q'), 0}}, {}, 0, "\x02" + std::string(65, 'q'), 1},
      {"a word of the next field", {{"smith", 0}}, {}, 0, abstract_city, 0},
      {"a phrase into the next field", {{"minutes smith", -1}}, {}, 0, abstract_city, 0},
      {"a word the cleaner joins across a byte it drops", {{"cooperation", 0}}, {}, 0, "\x02" "Co\xB7operation", 1},
      {"a code among words and blanks", {{"12345", 0}}, {}, 0, "\x02" "Invoice 12345 paid", 1},
      {"a phrase of a code and a word", {{"12345 paid", -1}}, {}, 0, "\x02" "Invoice 12345 paid", 1},
  };
  // With the trace on, the words are gathered before they are compared; the
  // answers must not depend on it.
  for (const bool traced : {false, true}) {
    std::optional<brev::testsupport::TraceCapture> capture;
    // The capture lives inside the loop body, so tracing ends with the pass that switched it on.
    if (traced) capture.emplace(2);
    for (const Case& c : cases) {
      index_option(0, c.conflate, 0, 0);
      index_start(100);
      for (const auto& [text, phrase] : c.lines) ASSERT_EQ(search(text, 1, phrase), 0) << c.name;
      for (auto join : c.joins) ASSERT_EQ(join(), 0) << c.name;
      // The case is const and index_check is given a writable pointer, so it gets a copy.
      std::string record = c.record;
      EXPECT_EQ(index_check(record.data()), c.expected) << c.name << (traced ? ", traced" : "");
    }
  }
  index_option(1, 0, 0, 0);  // sound-alike accepts every record
  index_start(100);
  // The index was built without sound-alike, so the search just has to succeed and put an element
  // in the program; its hits are not looked at.
  ASSERT_EQ(search("zebra", 1), 0);
  char any[] = "\x02" "nothing";
  EXPECT_EQ(index_check(any), 1);
}

TEST_F(Searches, RecheckOfAProgramStartingWithAnOperation) {
  build(kRecords);
  index_option(0, 0, 0, 0);
  index_start(100);
  ASSERT_EQ(search("council", 1), 0);
  ASSERT_EQ(search("city", 1), 0);
  ASSERT_EQ(index_and(), 0);
  // Hand-shape the program the way a misbehaving caller could leave it.
  Workspace& ws = workspace(caller_slot());
  // The program was COUNCIL, CITY, AND. After the swap AND comes first and finds no operands,
  // which must be reported as a failure, not as a miss.
  std::swap(ws.elems[0], ws.elems[2]);
  char text[] = "\x02" "City council";
  EXPECT_EQ(index_check(text), -1);
}

// --- the workspace frame ---------------------------------------------------------------

class Frame : public IndexTest {};

// Nothing has been opened yet. Search and re-check have a code of their own for this, -3, while
// the others give -1 and leave the caller's number untouched. Closing without a workspace is
// harmless and returns 0.
TEST_F(Frame, OperationsWithoutAWorkspace) {
  int32_t n = 5;
  char text[] = "council";
  EXPECT_EQ(index_search(text, 1, 0), -3);
  EXPECT_EQ(index_check(text), -3);
  EXPECT_EQ(index_and(), -1);
  EXPECT_EQ(index_or(), -1);
  EXPECT_EQ(index_not(), -1);
  EXPECT_EQ(index_start(10), -1);
  EXPECT_EQ(index_option(0, 0, 0, 0), -1);
  EXPECT_EQ(index_estimate(&n), -1);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(index_next(&n), -1);
  EXPECT_EQ(index_close(), 0);
}

TEST_F(Frame, QueryProgramHolds109Elements) {
  build(kRecords);
  index_option(0, 0, 0, 0);
  // The second round shows that index_start empties a full program.
  for (int round = 0; round < 2; ++round) {
    index_start(100);
    ASSERT_EQ(search("green", 1), 0);
    int filled = 1;
    // Each turn adds two elements, a line and its AND: 1 + 54 * 2 = 109. Joining at once keeps the
    // stack at two vectors or fewer, so it is the program that fills up and not the stack.
    while (filled < 109) {
      ASSERT_EQ(search("house", 1), 0) << filled;
      ASSERT_EQ(index_and(), 0) << filled + 1;
      filled += 2;
    }
    ASSERT_EQ(filled, 109);
    EXPECT_EQ(search("house", 1), -1) << "the 110th element";
    EXPECT_EQ(last_error(), "index_start() not used");
    EXPECT_EQ(search("house", 1), -1) << "the program stays full";
    EXPECT_EQ(index_and(), -1);
    // The refused calls left the result of the 109 elements on the stack.
    EXPECT_EQ(walk(), (std::vector<int32_t>{3, 4}));
  }
}

TEST_F(Frame, ErrorTextIsCutTo999AndToTheCallersBuffer) {
  show_error(std::string(1500, 'E').c_str(), "Error", kMbOk);
  EXPECT_EQ(last_error(), std::string(999, 'E'));
  char small[8];
  std::memset(small, 'x', sizeof small);
  // A size of 5 leaves room for four letters and the NUL; the sixth byte shows that nothing was
  // written past the size.
  EXPECT_EQ(GetError(small, 5), 0);
  EXPECT_STREQ(small, "EEEE");
  EXPECT_EQ(small[5], 'x');
  show_error("", "Error", kMbOk);
  EXPECT_EQ(last_error(), std::string(999, 'E')) << "an empty text changes nothing";
}

TEST_F(Frame, DisplayErrorsDecidesWhetherABoxIsShown) {
  // Static because the hook is a lambda without captures, which cannot reach a local variable. It
  // is cleared since it keeps its contents if the test runs again in the same process.
  static std::vector<std::string> shown;
  shown.clear();
  index_set_message_box([](const char* text, const char* caption, unsigned) {
    shown.push_back(std::string(caption) + ": " + text);
    return 1;
  });
  show_error("quiet", "Error", kMbOk);
  set_display_errors(true);
  show_error("loud", "Error", kMbOk);
  // The switch and the hook are shared by the process, so both are put back before the checks.
  set_display_errors(false);
  index_set_message_box(nullptr);
  EXPECT_EQ(shown, (std::vector<std::string>{"Error: loud"}));
  EXPECT_EQ(last_error(), "loud");
}

// One thread may hold several workspaces. Operations and index_close go to the lowest slot, so the
// first close frees the first workspace and the second becomes current. A slot of 0 means that the
// thread has none.
TEST_F(Frame, SecondOpenTakesASecondSlotAndCloseFreesTheFirst) {
  const FileControlBlock b = fake_records::block("MATR");
  ASSERT_EQ(index_open(&b, &b, &b), 0);
  const int first = caller_slot();
  ASSERT_EQ(index_open(&b, &b, &b), 0);
  EXPECT_EQ(caller_slot(), first) << "operations use the lower slot";
  index_close();
  EXPECT_NE(caller_slot(), 0);
  EXPECT_NE(caller_slot(), first);
  index_close();
  EXPECT_EQ(caller_slot(), 0);
}

TEST_F(Frame, NinetyNineThreadsGetAWorkspaceAndTheHundredthDoesNot) {
  const FileControlBlock b = fake_records::block("MATR");
  constexpr int kThreads = 100;
  std::atomic<int> opened{0}, refused{0};
  // Without the barrier an early thread could end and give back its slot before the last one
  // tries, and all hundred might succeed. Which thread is refused is left open; the totals are
  // what count.
  std::barrier all_opened(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      (index_open(&b, &b, &b) == 0 ? opened : refused)++;
      all_opened.arrive_and_wait();  // every slot is held until all have tried
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(opened, 99);
  EXPECT_EQ(refused, 1);

  // None of those threads closed its workspace: their ends released them.
  std::vector<std::thread> again;
  // Had the first threads kept their slots, 99 would still be taken and these opens would fail.
  for (int t = 0; t < 99; ++t)
    again.emplace_back([&] { EXPECT_EQ(index_open(&b, &b, &b), 0); });
  for (auto& t : again) t.join();
}

// 0x0111 is WM_COMMAND, and the third argument carries the button: 1 is OK, which changes nothing,
// and 2 is Cancel. The flag is shared, so it is cleared at both ends.
TEST_F(Frame, CancelCommandOfTheStopWindowSetsTheStopFlag) {
  stop_requested = 0;
  EXPECT_EQ(DLLBaseWnd(0, 0x0111, 1, 0), 0);
  EXPECT_EQ(stop_requested, 0);
  EXPECT_EQ(DLLBaseWnd(0, 0x0111, 2, 0), 0);
  EXPECT_EQ(stop_requested, 1);
  stop_requested = 0;
}
