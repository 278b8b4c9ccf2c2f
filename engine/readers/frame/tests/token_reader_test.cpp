#include <gtest/gtest.h>

#include "engine/readers/token_reader.h"
#include "reader_test_support.h"

namespace brev::engine {
namespace {

using testing::ReaderFixture;

class TokenTest : public ReaderFixture {
 protected:
  struct Token {
    int kind;
    std::string text;
    int paragraph;
    int word;
  };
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
  const auto t = Tokens("a\x0C" "b");
  EXPECT_EQ(t[1].kind, token::kPage);
  EXPECT_EQ(t[2].kind, token::kOther);
  EXPECT_EQ(t[2].text, std::string(1, '\0'));
}

TEST_F(TokenTest, TranscriptLineNumbersAreNotWords) {
  const auto t = Tokens("12 Q Did you\n13 A Yes", 39);
  std::vector<std::string> words;
  for (const Token& token : t)
    if (token.kind == token::kWord) words.push_back(token.text);
  EXPECT_EQ(words, (std::vector<std::string>{"Q", "Did", "you", "A", "Yes"}));
}

TEST_F(TokenTest, MoreWordsThanBytesEndsTheDocument) {
  ASSERT_EQ(Open("a b c d", 2), 0);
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
  auto put = [&](const std::string& text, int kind, bool hit = false) {
    return Apply_Layout_Code(r, column, line, 255, text, kind, hit, 20, paragraph);
  };
  EXPECT_TRUE(put("hello", token::kWord).consumed);
  EXPECT_EQ(line, std::string("\x02\x10\x00\x02hello", 9));
  EXPECT_TRUE(put(" ", token::kOther).consumed);
  put("world", token::kWord, true);
  EXPECT_EQ(line, std::string("\x02\x10\x00\x02hello \x06world\x02", 17));
  const LayoutResult full = put("overflowing", token::kWord);
  EXPECT_FALSE(full.consumed);
  EXPECT_TRUE(full.line_complete);
}

}  // namespace
}  // namespace brev::engine
