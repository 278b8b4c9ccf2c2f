// Words as the engine sees them: the character classes of the open index,
// the cutting of a character stream into word, other-text and layout tokens,
// and the indexed form of a word.
//
// Invariants: a token text holds at most 74 characters (longer runs are read
// to their end and cut); an indexed word holds at most 20 characters, upper
// case, word characters only (a quoted word keeps every character).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace brev::engine {

inline constexpr int kMaxTokenLength = 74;
inline constexpr int kMaxIndexedWordLength = 20;

enum Token_Kind : std::uint8_t {
  kTokenWord = 0,
  kTokenOtherText = 1,
  kTokenEnd = 2,
  kTokenLineEnd = 3,
  kTokenParagraphEnd = 4,
  kTokenPageEnd = 5,
  kTokenTab = 6,
  kTokenIndent = 7,
  kTokenNothing = 8,
  kTokenPlain = 9,
  kTokenBold = 10,
  kTokenItalic = 11,
  kTokenUnderline = 12,
  kTokenFifth = 13,
};

// Stream control codes of the character reader protocol.
namespace reader_code {
inline constexpr std::uint8_t kEnd = 0x1A;
inline constexpr std::uint8_t kParagraph = 0x0E;
inline constexpr std::uint8_t kLine = 0x0D;
inline constexpr std::uint8_t kPage = 0x0C;
inline constexpr std::uint8_t kTab = 0x09;
inline constexpr std::uint8_t kIndent = 0x08;
}  // namespace reader_code

// 0 separator, 1 token character that is not a word character, 2 word character.
using Character_Class_Table = std::array<std::uint8_t, 256>;

// What decides the indexed form of a word.
struct Word_Rules {
  Character_Class_Table classes{};
  bool dot_handling = false;
  std::uint8_t language = 0;
};

// The rules of the open index (its header's classes and options), or the
// default classes and the configuration's options when no index is open.
Word_Rules Current_Word_Rules();

// The layout token of a control code, or kTokenNothing when the byte is none.
Token_Kind Layout_Token_Kind(std::uint8_t c);

// The indexed form of a word, cut to max_length.
void Normalise_Word(std::string& word, int max_length, const Word_Rules& rules);
void Normalise_Word(std::string& word, int max_length);

// Cuts a character stream into tokens by the class table, one token per call:
// runs of token characters (a word when one of them is a word character),
// runs of other bytes, and the layout codes. Paragraph and word numbers count
// as references carry them: a paragraph end advances the paragraph only when
// the paragraph held words.
class Stream_Tokenizer {
 public:
  Stream_Tokenizer(std::string_view stream, const Word_Rules& rules) : stream_(stream), rules_(rules) {}

  // The next token; kTokenEnd at the end of the stream or at a 0x1A.
  Token_Kind Next(std::string& text);

  std::uint16_t paragraph() const { return paragraph_; }
  std::uint16_t word() const { return word_; }
  std::int32_t words_read() const { return words_read_; }

 private:
  std::uint8_t ClassOf(std::size_t i) const;

  std::string_view stream_;
  Word_Rules rules_;
  std::size_t at_ = 0;
  std::uint16_t paragraph_ = 1;
  std::uint16_t word_ = 0;
  std::int32_t words_read_ = 0;
};

}  // namespace brev::engine
