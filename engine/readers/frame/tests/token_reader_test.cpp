/*
 * Checks how a document's bytes become tokens and how tokens are placed on lines. The token tests
 * open a byte string through the fixture and call Read_Next_Token until it returns kEnd, comparing
 * kind, text and the counters in the reader state. The layout tests skip the tokenizer and hand
 * Apply_Layout_Code its text and kind directly; there the test holds the line, the column and the
 * paragraph flag and passes them on from call to call.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/readers/frame/token_reader.h"
#include "reader_test_support.h"

namespace brev::engine {
namespace {

using testing::ReaderFixture;

class TokenTest : public ReaderFixture {
 protected:
  // The two numbers are copied from the reader state just after the token was read, so they give
  // the position including that token.
  struct Token {
    int kind;
    std::string text;
    int paragraph;
    int word;
  };
  // The kEnd token is kept as the last element. The guard bounds the loop, so a reader that never
  // reports its end gives a wrong list instead of a hanging test. Open is checked with EXPECT, as
  // ASSERT cannot be used in a function that returns a value.
  std::vector<Token> Tokens(const std::string& bytes, std::uint8_t format = 2) {
    EXPECT_EQ(Open(bytes, format), 0);
    std::vector<Token> out;
    for (int guard = 0; guard < 10000; ++guard) {
      std::string text;
      const int kind = Read_Next_Token(reader_, text);
      out.push_back({kind, text, reader_.paragraph, reader_.word});
      if (kind == token::kEnd) break;
    }
    return out;
  }
};

TEST_F(TokenTest, WordsOtherTextAndNumbers) {
  // The default classes: letters and digits are word characters, the
  // joiner / a token character, commas and blanks separators.
  const auto t = Tokens("Hello, /// world");
  // The tokens are "Hello", ", ", "///", " ", "world" and the end. Both ", " and "///" are kOther,
  // yet they stay apart because a run ends where the character class changes.
  ASSERT_GE(t.size(), 5u);
  EXPECT_EQ(t[0].kind, token::kWord);
  EXPECT_EQ(t[0].text, "Hello");
  EXPECT_EQ(t[0].word, 1);
  EXPECT_EQ(t[1].kind, token::kOther);
  EXPECT_EQ(t[1].text, ", ");
  EXPECT_EQ(t[2].kind, token::kOther);
  EXPECT_EQ(t[2].text, "///");
  EXPECT_EQ(t[4].text, "world");
  EXPECT_EQ(t[4].word, 2);
  EXPECT_EQ(t.back().kind, token::kEnd);
}

TEST_F(TokenTest, LongRunsAreCutTo74) {
  const auto t = Tokens(std::string(100, 'a'));
  // 74 of the 100 letters come back and the next token is the end, so the other 26 are dropped and
  // do not form a second word.
  EXPECT_EQ(t[0].text, std::string(74, 'a'));
  EXPECT_EQ(t[1].kind, token::kEnd);
}

TEST_F(TokenTest, EmptyParagraphsDoNotAdvanceTheNumber) {
  const auto t = Tokens("a\n\nb\n\n\n\nc", 8);  // source lines: every line a paragraph
  std::vector<std::pair<std::string, int>> words;
  for (const Token& token : t)
    if (token.kind == token::kWord) words.push_back({token.text, token.paragraph});
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].second, 1);
  EXPECT_EQ(words[1].second, 2);
  EXPECT_EQ(words[2].second, 3);
}

TEST_F(TokenTest, PageEndLeavesANothingCharacter) {
  // The literal is split because a hex escape takes as many hex digits as follow, and b is one.
  const auto t = Tokens("a\x0C" "b");
  EXPECT_EQ(t[1].kind, token::kPage);
  EXPECT_EQ(t[2].kind, token::kOther);
  // Built with a count, since a plain "\0" literal would compare as an empty string.
  EXPECT_EQ(t[2].text, std::string(1, '\0'));
}

TEST_F(TokenTest, TranscriptLineNumbersAreNotWords) {
  // 12 opens the document and 13 follows a line end; both are missing from the expected words,
  // while all the letters after them remain.
  const auto t = Tokens("12 Q Did you\n13 A Yes", 39);
  std::vector<std::string> words;
  for (const Token& token : t)
    if (token.kind == token::kWord) words.push_back(token.text);
  EXPECT_EQ(words, (std::vector<std::string>{"Q", "Did", "you", "A", "Yes"}));
}

TEST_F(TokenTest, MoreWordsThanBytesEndsTheDocument) {
  ASSERT_EQ(Open("a b c d", 2), 0);
  // Lowered after opening, so the four words are still in the source and only the size limits the
  // count: two bytes allow two words.
  reader_.document_size = 2;
  int words = 0;
  std::string text;
  for (int kind = 0; kind != token::kEnd;) {
    kind = Read_Next_Token(reader_, text);
    if (kind == token::kWord) ++words;
  }
  EXPECT_EQ(words, 2);
}

TEST_F(TokenTest, TabStops) {
  ReaderState r;
  // The width of a tab depends on where it starts: from 6 it ends at 8, from 7 only at 13. Line
  // and column are set anew for each pair.
  for (const auto& [start, end] : {std::pair{2, 7}, std::pair{6, 8}, std::pair{7, 13}}) {
    std::string line = "\x02\x00\x00\x02";
    std::int16_t column = static_cast<std::int16_t>(start);
    bool paragraph = false;
    Apply_Layout_Code(r, column, line, 255, "", token::kTab, false, 78, paragraph);
    EXPECT_EQ(column, end) << start;
  }
}

TEST_F(TokenTest, LineLayoutStartsHitsAndOverflow) {
  ReaderState r;
  std::string line;
  std::int16_t column = 0;
  bool paragraph = true;
  // Line, column and paragraph flag are captured by reference, so each call goes on where the one
  // before stopped, in a width of 20.
  auto put = [&](const std::string& text, int kind, bool hit = false) {
    return Apply_Layout_Code(r, column, line, 255, text, kind, hit, 20, paragraph);
  };
  EXPECT_TRUE(put("hello", token::kWord).consumed);
  // The length is given because the codes before the text hold a NUL: 4 code bytes and 5 letters
  // make 9.
  EXPECT_EQ(line, std::string("\x02\x10\x00\x02hello", 9));
  EXPECT_TRUE(put(" ", token::kOther).consumed);
  put("world", token::kWord, true);
  // A hit is enclosed in 0x06 and 0x02, hence 4 + 5 + 1 + 1 + 5 + 1 = 17 bytes.
  EXPECT_EQ(line, std::string("\x02\x10\x00\x02hello \x06world\x02", 17));
  // "hello world" fills 11 columns and 11 more would pass 20. The word is refused whole, so the
  // caller has to offer it again on the next line.
  const LayoutResult full = put("overflowing", token::kWord);
  EXPECT_FALSE(full.consumed);
  EXPECT_TRUE(full.line_complete);
}

TEST_F(TokenTest, PlacingIntoALineLengthDecidesAsPlacingIntoItsText) {
  // Lines passed without their text must end where the built lines end and
  // leave the same layout state: tabs and indents near the width, attribute
  // codes, hits, cut long words, other text with 0x01 codes, page breaks
  // and lines full to the maximum.
  struct Step {
    std::string text;
    int kind;
    bool hit = false;
  };
  std::vector<Step> steps;
  for (int round = 0; round < 6; ++round) {
    steps.push_back({"alpha", token::kWord, round % 2 == 1});
    steps.push_back({" ", token::kOther});
    steps.push_back({"", token::kTab});
    steps.push_back({"be", token::kWord});
    steps.push_back({"", 10 + round % 4});  // bold, italic, underline, fifth
    steps.push_back({"word", token::kWord, true});
    steps.push_back({" \x01-\x01 ", token::kOther});
    steps.push_back({"", token::kIndent});
    // Lengths run from 40 to 190: all are past the widths 12 and 20 and the maximum 30, while for
    // the width 78 the first two would fit a line and the others not.
    steps.push_back({std::string(40 + 30 * round, 'w'), token::kWord});
    steps.push_back({"", token::kPlain});
    steps.push_back({"x", token::kWord});
    steps.push_back({"", round % 2 == 0 ? token::kLine : token::kParagraph});
    if (round == 3) steps.push_back({"", token::kPage});
  }
  steps.push_back({"", token::kEnd});
  for (const bool keep_tabs : {false, true})
    for (const int width : {12, 20, 78})
      for (const int maximum : {30, 255}) {
        SCOPED_TRACE(::testing::Message() << "width " << width << " maximum " << maximum << " tabs kept " << keep_tabs);
        State().Part<LineOptions>().keep_tab_codes = keep_tabs;
        // Both sides start from a fresh state for each combination, so a difference can only come
        // from the placing itself.
        ReaderState built, passed;
        std::string line;
        Line_Length length;
        std::int16_t built_column = 0, passed_column = 0;
        bool built_paragraph = true, passed_paragraph = true;
        int lines = 0;
        for (std::size_t i = 0; i < steps.size() && lines < 500;) {
          const Step& step = steps[i];
          const LayoutResult a = Apply_Layout_Code(built, built_column, line, maximum, step.text, step.kind, step.hit,
                                                   width, built_paragraph);
          const LayoutResult b = Apply_Layout_Code(passed, passed_column, length, maximum, step.text, step.kind,
                                                   step.hit, width, passed_paragraph);
          ASSERT_EQ(a.consumed, b.consumed) << i;
          ASSERT_EQ(a.line_complete, b.line_complete) << i;
          ASSERT_EQ(a.page_break, b.page_break) << i;
          ASSERT_EQ(built_column, passed_column) << i;
          ASSERT_EQ(built_paragraph, passed_paragraph) << i;
          ASSERT_EQ(line.size(), length.size()) << i;
          ASSERT_EQ(std::tie(built.left_indent, built.temporary_indent, built.attribute, built.page),
                    std::tie(passed.left_indent, passed.temporary_indent, passed.attribute, passed.page))
              << i;
          // A step that was not consumed is offered again after the line has been cleared. The
          // loop leaves columns and paragraph flags alone, so restarting them is up to
          // Apply_Layout_Code.
          if (a.consumed) ++i;
          if (a.line_complete || step.kind == token::kEnd) {
            ++lines;
            if (step.kind == token::kEnd) break;
            line.clear();
            length.clear();
          }
        }
        // Shows that the steps really ran over many lines and the comparison did not end after a
        // few.
        EXPECT_GT(lines, 12);
      }
  // The last pass of the loop leaves the option true, which would change the layout for whatever
  // uses this state next.
  State().Part<LineOptions>().keep_tab_codes = false;
}

}  // namespace
}  // namespace brev::engine
