// Synonym lists: words come out as the query tokenizer cuts them, groups
// widen every word they hold, and whatever the thesaurus cannot hold is
// refused with the line it stands on.
#include <gtest/gtest.h>

#include <sstream>

#include "synonym_list.h"

using namespace brev::indexbuild;

namespace {

TEST(SynonymList, GroupsAreSearchWords) {
  const struct {
    const char* line;
    SynonymGroup group;
  } cases[] = {
      {"car  automobile\tmotor", {"CAR", "AUTOMOBILE", "MOTOR"}},
      {"e-mail post", {"EMAIL", "POST"}},                    // the cleaner drops the hyphen
      {"12-345 form12 Form12 code", {"12345", "FORM12", "CODE"}},  // repeats count once
      {"   ", {}},
      {"abcdefghijklmno short", {"ABCDEFGHIJKLMNO", "SHORT"}},  // a full 15-character term
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSynonymGroup(c.line), c.group) << c.line;
}

TEST(SynonymList, WordsTheThesaurusCannotHoldAreRefused) {
  for (const char* line : {"car", "car CAR", "comp* computer", "*ALL every", "o'brien obrien", "+ plus",
                           "abcdefghijklmnop short"})
    EXPECT_THROW(ParseSynonymGroup(line), SynonymListError) << line;
}

TEST(SynonymList, ErrorsNameTheirLineAndBlankLinesAreSkipped) {
  std::istringstream good("car automobile\n\n  \nstock inventory\n");
  EXPECT_EQ(ReadSynonymGroups(good),
            (std::vector<SynonymGroup>{{"CAR", "AUTOMOBILE"}, {"STOCK", "INVENTORY"}}));
  std::istringstream bad("car automobile\n\nlonely\n");
  try {
    ReadSynonymGroups(bad);
    ADD_FAILURE() << "a group of one word was accepted";
  } catch (const SynonymListError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("line 3: ", 0), 0u) << e.what();
  }
}

TEST(SynonymList, EveryWordListsTheOthersOfItsGroupsOnly) {
  const Thesaurus thesaurus = ThesaurusOf({{"CAR", "AUTOMOBILE", "MOTOR"}, {"STOCK", "INVENTORY"}, {"STOCK", "SHARES"},
                                           {"CAR", "MOTOR"}});
  EXPECT_EQ(thesaurus, (Thesaurus{{"AUTOMOBILE", "CAR MOTOR"},
                                  {"CAR", "AUTOMOBILE MOTOR"},
                                  {"INVENTORY", "STOCK"},
                                  {"MOTOR", "CAR AUTOMOBILE"},
                                  {"SHARES", "STOCK"},
                                  {"STOCK", "INVENTORY SHARES"}}));
}

TEST(SynonymList, EquivalentsMustFitTheRecord) {
  // Five 11-character words: 4 x 11 + 3 blanks = 47 characters of equivalents.
  SynonymGroup group = {"AAAAAAAAAAA", "BBBBBBBBBBB", "CCCCCCCCCCC", "DDDDDDDDDDD", "EEEEEEEEEEE"};
  EXPECT_EQ(ThesaurusOf({group}).at("AAAAAAAAAAA").size(), 47u);
  group.push_back("FFFFFFFFFFF");  // 59 characters: still fits
  EXPECT_EQ(ThesaurusOf({group}).at("AAAAAAAAAAA").size(), 59u);
  group.push_back("G");  // 61: a cut would leave a different word
  EXPECT_THROW(ThesaurusOf({group}), SynonymListError);
}

}  // namespace
