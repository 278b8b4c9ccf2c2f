// Sound-alike keys and their initials, and the key-name templates of
// Translate_Filenames and Translate_Keynames.
#include <gtest/gtest.h>

#include <cstdlib>

#include "browse_test_support.h"
#include "engine/api/find_exports.h"
#include "engine/query/browse/document_information.h"
#include "engine/query/browse/key_names.h"
#include "engine/query/find/find.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/sound_alike.h"

namespace brev::engine {
namespace {

// Runs the sound-alike functions on fixed words first, then checks them through a word search over
// a small index, and last expands key names against an opened document. The cases on a database
// follow one order: write the files, run CREATE, open the database, and only then search or find.
// The word search keeps its place in a state record between calls, while the key names take their
// values from the last find, the opened document and the last line read from it.
TEST(SoundAlikeTest, KeysOfTheTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"PHONE", "FN"}, {"FONE", "FN"}, {"KNIGHT", "NT"}, {"NIGHT", "NT"}, {"GNOME", "NM"},
      {"NOME", "NM"},  {"1234", ""},   {"EDGE", "EJ"},   {"XAVIER", "SFR"}, {"WHITE", "WT"},
      {"AUGUST", "OJST"}, {"thumb", "0M"}, {"SCIENCE", "SNS"}, {"NATION", "NXN"}, {"MATCH", "MX"},
      {"LAMB", "LM"}, {"ABCDEX", "ABKTKS"}, {"ABCDFX", "ABKTFKS"}};
  for (const auto& [word, key] : cases) EXPECT_EQ(Make_Sound_Alike_Key(word), key) << word;
  // Six characters at most, except that an X reached at five adds KS.
  EXPECT_EQ(Make_Sound_Alike_Key("BRDLMNRTS"), "BRTLMN");
  // B, R, T, L and M make five characters, so the X is still reached and its KS brings the key to
  // seven.
  EXPECT_EQ(Make_Sound_Alike_Key("BRDLMX"), "BRTLMKS");
}

// A match only says that words under that letter may sound alike, so it is wider than equal keys:
// PHONE accepts V as well as F and P.
TEST(SoundAlikeTest, InitialsThatCanHoldSoundAlikes) {
  const struct {
    const char* word;
    char letter;
    bool match;
  } cases[] = {{"PHONE", 'P', true}, {"PHONE", 'F', true}, {"PHONE", 'V', true}, {"PHONE", 'B', false},
               {"KNIGHT", 'N', true}, {"KNIGHT", 'C', true}, {"NIGHT", 'K', true}, {"NIGHT", 'G', true},
               {"AUGUST", 'O', true}, {"WRITE", 'R', true}, {"RITE", 'W', true}, {"JOHN", 'G', true},
               {"JOHN", 'K', false}, {"CAT", 'Q', true}, {"OAK", 'E', false}};
  for (const auto& c : cases) EXPECT_EQ(Sound_Alike_Initials_Match(c.word, c.letter), c.match) << c.word << c.letter;
}

// The alias gives the word search case a suite name of its own on the same fixture.
class KeyNameTest : public testing::BrowseFixture {};
using WordSearchTest = KeyNameTest;

TEST_F(WordSearchTest, SoundAlikeModeWalksTheInitialsThatCanHoldTheWord) {
  Write("DOCS/A.TXT", "phone fone fine knight night nothing vone\n");
  Command("CREATE");
  Open_Database_Worker("D:\\IDX", false);
  std::vector<std::string> found;
  // A zeroed state starts a walk at the beginning; each call then moves it on to the next word.
  TWordSearchState state{};
  char word[256];
  // Four words are expected and the fifth call returns an empty one; the bound of ten ends the
  // loop even if that empty word never comes.
  for (int k = 0; k < 10; ++k) {
    std::int32_t count = 0;
    Word_Search("fone", 1, word, &count, &state, buffer_);
    if (word[0] == '\0') break;
    found.emplace_back(word);
    EXPECT_EQ(count, 1) << word;
  }
  EXPECT_EQ(found, (std::vector<std::string>{"FINE", "FONE", "PHONE", "VONE"}));
  // The state still holds the finished walk for "fone", so it is zeroed before another word is
  // searched.
  state = TWordSearchState{};
  found.clear();
  for (int k = 0; k < 10; ++k) {
    Word_Search("night", 1, word, nullptr, &state, buffer_);
    if (word[0] == '\0') break;
    found.emplace_back(word);
  }
  // "nothing" shares the initial N with "night" but is not returned, so the initial alone does not
  // make a match.
  EXPECT_EQ(found, (std::vector<std::string>{"KNIGHT", "NIGHT"}));
}

TEST_F(KeyNameTest, KeysOfTheOpenDocumentAndTheLastFind) {
  Write("DOCS/MY FILE.TXT", "alpha zebra\n\nbeta\n\ngamma zebra\n");
  Command("CREATE");
  Open_Database_Worker("D:\\IDX", false);
  // Nothing open yet: page and line are 1.
  EXPECT_EQ(Expand_Key_Names("{PAGE}/{LINENO}", 255), "1/1");
  Perform_Find_Query("Zebra~ or (beta)");
  std::int32_t lines = 0;
  std::int16_t format = 0;
  char name[256] = {};
  const std::int16_t handle = Open_Document(1, 0, &lines, &format, name, buffer_);
  ASSERT_GE(handle, 2) << buffer_;
  char text[256];
  Get_Document_Line(handle, 3, text, buffer_);
  ::setenv("KEYNAME_TEST_VALUE", "set", 1);
  // Values with a blank come back in quotes, as {PATH} and {NAME} do, but {DIR} and {EXT} stay
  // bare here. {DISK} gives the letter without its colon. Keys match in any case, an unknown key
  // comes back in upper case with its braces, and a key without a closing brace is still expanded.
  const std::pair<const char*, const char*> cases[] = {
      {"{PATH}", "\"D:\\DOCS\\MY FILE.TXT\""},
      {"{ext}", "TXT"},
      {"{DISK}:{DIR}", "D:\\DOCS\\"},
      {"{NAME}", "\"MY FILE\""},
      {"{LINENO} {PAGE}", "3 1"},
      {"{query}", "zebra~ or (beta)"},
      {"{QUERY1}", "zebra"},
      {"{KeyName_Test_Value}", "set"},
      {"{no_such_variable}", "{NO_SUCH_VARIABLE}"},
      {"{NO_SUCH_VARIABLE_HERE}", "{NO_SUCH_VARIABLE_HER}"},  // keys are cut to 20
      {"a {path", "a \"D:\\DOCS\\MY FILE.TXT\""},
  };
  for (const auto& [text_in, expanded] : cases) EXPECT_EQ(Expand_Key_Names(text_in, 255), expanded) << text_in;
  // The limit counts the opening quote and cuts the value anywhere: quote, D, colon, backslash and
  // D make five.
  EXPECT_EQ(Expand_Key_Names("{PATH}", 5), "\"D:\\D");
  // The two exports use the templates.
  EXPECT_EQ(Translate_Filenames_Worker("  {EXT} "), "TXT");
  EXPECT_EQ(Translate_Keynames_Worker("{EXT}{ALT-F4}"), "TXT%{F4}");
}

TEST_F(KeyNameTest, AQuoteInAValueStaysInsideOneArgument) {
  Write("DOCS/A\"B.TXT", "zebra\n");
  Command("CREATE");
  Open_Database_Worker("D:\\IDX", false);
  Perform_Find_Query("zebra");
  std::int32_t lines = 0;
  std::int16_t format = 0;
  char name[256] = {};
  ASSERT_GE(Open_Document(1, 0, &lines, &format, name, buffer_), 2) << buffer_;
  // This path has no blank, yet it is quoted, and the quote inside it gets a backslash so that it
  // does not end the argument.
  EXPECT_EQ(Expand_Key_Names("view {PATH}", 255), "view \"D:\\DOCS\\A\\\"B.TXT\"");
}

}  // namespace
}  // namespace brev::engine
