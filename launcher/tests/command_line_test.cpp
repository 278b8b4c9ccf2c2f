/*
 * These tests pin down how the command line is cut into words and which switches each word sets.
 * They show that "/" and "-" make different switches of the same letter, while upper and lower
 * case are alike.
 */
#include <gtest/gtest.h>

#include "launcher/command_line.h"

namespace brev::launcher {
namespace {

// Each call takes one word and a single blank: "/t", then the empty word between the two blanks,
// then "-u", after which nothing follows.
TEST(NextCommandWord, TakesWordsOffTheRestAndSaysWhetherMoreFollow) {
  std::string rest = "/t  -u", word;
  EXPECT_TRUE(NextCommandWord(rest, word));
  EXPECT_EQ(word, "/t");
  EXPECT_TRUE(NextCommandWord(rest, word));
  EXPECT_EQ(word, "") << "two blanks give an empty word";
  EXPECT_FALSE(NextCommandWord(rest, word));
  EXPECT_EQ(word, "-u");
}

struct ParseCase {
  const char* line;
  CommandLineSwitchSet expected;
};

// Starts from the defaults, so each case states just what its line changes.
CommandLineSwitchSet Switches(std::function<void(CommandLineSwitchSet&)> set) {
  CommandLineSwitchSet s;
  set(s);
  return s;
}

TEST(ParseCommandLine, Table) {
  const ParseCase cases[] = {
      {"/t -u user7 -B Archive", Switches([](auto& s) {
         // "/t" turns on the trace, while "-t" in a later case takes the next word as the kind.
         s.trace = true;
         s.user_given = true;
         s.user = "user7";
         s.database_given = true;
         s.database = "Archive";
       })},
      {"/X13", Switches([](auto& s) {
         // Each digit picks the channel of that index, so 1 and 3 are set; "/x" without digits
         // sets all five.
         s.remote_trace = true;
         s.remote_channels = {false, true, false, true, false};
       })},
      {"/x", Switches([](auto& s) {
         s.remote_trace = true;
         s.remote_channels = {true, true, true, true, true};
       })},
      {"/Tracing", Switches([](auto& s) { s.trace = true; })},
      {"-u=user7", Switches([](auto&) {})},
      {"/d /b -t DOC -r 10000123", Switches([](auto& s) {
         s.no_network_sign_on = true;
         s.trace_menu = true;
         s.kind_given = true;
         s.kind = "DOC";
         s.number_given = true;
         s.number = "10000123";
       })},
      {"-T FILE -U", Switches([](auto& s) {
         // The closing -U has no word after it, so no user counts as given.
         s.kind_given = true;
         s.kind = "FILE";
       })},
  };
  for (const ParseCase& c : cases) {
    // The switches are global, and without this reset those of one case would carry over into the
    // next.
    CommandLineSwitches = {};
    ParseCommandLine(c.line);
    const auto& got = CommandLineSwitches;
    const auto& want = c.expected;
    SCOPED_TRACE(c.line);
    EXPECT_EQ(got.trace, want.trace);
    EXPECT_EQ(got.remote_trace, want.remote_trace);
    EXPECT_EQ(got.remote_channels, want.remote_channels);
    EXPECT_EQ(got.no_network_sign_on, want.no_network_sign_on);
    EXPECT_EQ(got.trace_menu, want.trace_menu);
    EXPECT_EQ(got.user_given, want.user_given);
    EXPECT_EQ(got.user, want.user);
    EXPECT_EQ(got.database_given, want.database_given);
    EXPECT_EQ(got.database, want.database);
    EXPECT_EQ(got.kind_given, want.kind_given);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.number_given, want.number_given);
    EXPECT_EQ(got.number, want.number);
  }
}

}  // namespace
}  // namespace brev::launcher
