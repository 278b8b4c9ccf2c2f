/*
 * Checks the shared text helpers (blank tests, comparison, padding, wrapping, zero-padded numbers)
 * and the messages shown for run-time errors. Texts are bytes in code page 1252, which matters for
 * case folding and for characters that get replaced. The helpers are plain calls on values,
 * whereas the error test swaps the global beep handler and records messages.
 */
#include "core/texts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "message_recorder.h"

namespace brev::core {
namespace {

using namespace std::string_literals;

TEST(Texts, BlankNulAndSameText) {
  // Only the space character counts as blank, so a tab does not. IsNulString accepts all blanks or
  // all NULs but not a mixture. The s suffix keeps the NULs, which would otherwise end the
  // literal.
  struct Case {
    std::string text;
    bool blank, nul;
  } cases[] = {
      {"", true, true},      {"   ", true, true},   {"\0\0\0"s, false, true},
      {" \0"s, false, false}, {" a ", false, false}, {"\t", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsBlank(c.text), c.blank) << testing::PrintToString(c.text);
    EXPECT_EQ(IsNulString(c.text), c.nul) << testing::PrintToString(c.text);
  }
  // Trailing blanks are ignored in a comparison, leading ones are not.
  EXPECT_TRUE(SameText("ABC  ", "abc"));
  EXPECT_FALSE(SameText(" abc", "abc"));
  EXPECT_TRUE(SameText("r\xC9ply", "R\xE9PLY"));  // accented letters fold in 1252
}

TEST(Texts, PadWrapAndJoin) {
  // PadToLength cuts as well as pads, so the result has exactly the length asked for.
  EXPECT_EQ(PadToLength("abcdef", 3), "abc");
  EXPECT_EQ(PadToLength("ab", 4), "ab  ");

  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"abcdefghijk", 10, {"abcdefghij", "k"}},
      {"ab\r\nc", 10, {"ab", "c"}},
      {"ab\r\n", 10, {"ab"}},
      {"", 10, {""}},
      {"a\tb\x81", 10, {"a b "}},
      // a break beyond the width does not end the line early
      {"abcd\r\nef", 3, {"abc", "d", "ef"}},
  };
  // A line break at the very end adds no empty line, yet an empty text still yields one. Tabs and
  // the byte 0x81 each become a blank, so the width is unaffected.
  for (const auto& c : cases) EXPECT_EQ(WrapText(c.text, c.width), c.lines) << testing::PrintToString(c.text);

  // CR CR LF marks a wrapped line; its first CR becomes a blank and the CR LF stays.
  std::string text = "one\r\r\ntwo\r\r\nthree";
  JoinWrappedLines(text);
  EXPECT_EQ(text, "one \r\ntwo \r\nthree");
}

// Numbers written as printf's "%0*d" writes them: signs, widths narrower
// than the number, the ends of the range.
TEST(Texts, ZeroPaddedAsPrintfWritesIt) {
  for (const long long number : {0LL, 5LL, -5LL, 42LL, -42LL, 1905LL, 2147483647LL, -2147483648LL,
                                 std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()})
    for (const int width : {-1, 0, 1, 2, 3, 4, 8, 21}) {
      char expected[64];
      // A negative width means left-justified to printf, so -1 adds no zeros. The sign counts
      // towards the width: -5 in 4 gives -005.
      std::snprintf(expected, sizeof expected, "%0*lld", width, number);
      EXPECT_EQ(ZeroPadded(number, width), expected) << number << " in " << width;
    }
}

// Kept outside the test because the beep handler captures nothing.
int g_beeps = 0;

TEST(Texts, RunTimeErrorReports) {
  testkit::MessageRecorder recorder;
  SetBeepHandler([] { ++g_beeps; });
  g_beeps = 0;
  ReportRunTimeError("BOXVIEW", "FORMLOAD", {13, "Type mismatch"});
  // Error 7 gets its own wording and button value, without the module and procedure names that
  // error 13 shows.
  ReportRunTimeError("BOXVIEW", "FORMLOAD", {7, "Out of memory"});
  SetBeepHandler(nullptr);

  ASSERT_EQ(recorder.shown.size(), 2u);
  EXPECT_EQ(recorder.shown[0].prompt, "Quillon Run Time Error: 13 Type mismatch in BOXVIEW-FORMLOAD");
  EXPECT_EQ(recorder.shown[0].buttons, 0);
  EXPECT_EQ(recorder.shown[1].prompt,
            "Cannot proceed due to too many forms open.  Please close some before proceeding.");
  EXPECT_EQ(recorder.shown[1].buttons, 4096);
  EXPECT_EQ(g_beeps, 2);
}

}  // namespace
}  // namespace brev::core
