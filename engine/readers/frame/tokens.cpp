/*
 * Cuts a character stream held in memory into tokens and brings words into the form they are
 * indexed in. Current_Word_Rules gathers the classes, the dot option and the language, and
 * Stream_Tokenizer and Normalise_Word both work from such a set, so cutting and normalising agree
 * only when both get the same one. A call of Next moves over one run or one layout code and brings
 * the paragraph and word numbers up to date, so they are to be read before the next call.
 */
#include "engine/readers/frame/tokens.h"

#include "engine/frame/case_tables.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/index_config.h"
#include "engine/frame/index_configuration.h"

namespace brev::engine {

Word_Rules Current_Word_Rules() {
  Word_Rules rules;
  if (const std::optional<Index_Configuration> open = Open_Index_Configuration()) {
    rules.classes = open->char_class;
    rules.dot_handling = open->dot_handling;
  } else {
    rules.classes = Default_Character_Classes();
    rules.dot_handling = Config().dot_handling;
  }
  rules.language = State().language;
  return rules;
}

Token_Kind Layout_Token_Kind(std::uint8_t c) {
  switch (c) {
    case reader_code::kEnd: return kTokenEnd;
    case reader_code::kLine: return kTokenLineEnd;
    case reader_code::kParagraph: return kTokenParagraphEnd;
    case reader_code::kPage: return kTokenPageEnd;
    case reader_code::kTab: return kTokenTab;
    case reader_code::kIndent: return kTokenIndent;
    case 0x02: return kTokenPlain;
    case 0x03: return kTokenBold;
    case 0x04: return kTokenItalic;
    case 0x05: return kTokenUnderline;
    case 0x07: return kTokenFifth;
    default: return kTokenNothing;
  }
}

void Normalise_Word(std::string& word, int max_length, const Word_Rules& rules) {
  const bool quoted = word.size() > 2 && word.front() == '"' && word.back() == '"';
  const bool double_byte = Is_Double_Byte_Language(rules.language);
  // The word is rewritten in place: no character kept is ever written ahead
  // of the one being read.
  std::string& out = word;
  constexpr auto kLongest = static_cast<std::size_t>(kMaxIndexedWordLength);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(word[i]);
    if (double_byte && Is_Lead_Byte(c)) {
      // Both bytes of a pair are copied unchanged, as a change of case could turn the trail byte
      // into another character.
      out[kept++] = word[i];
      if (i + 1 < word.size()) out[kept++] = word[++i];
      kept = std::min(kept, kLongest);
      continue;
    }
    const std::uint8_t upper = Upper_Case_Char(c);
    // The class tested is that of the upper-case character. A single-byte character of a quoted
    // word passes whatever its class and without the 20-character limit; max_length may still cut
    // it later.
    if (quoted || (rules.classes[upper] == 2 && kept < kLongest)) out[kept++] = static_cast<char>(upper);
  }
  out.resize(kept);
  // The quotes are still in place here, so dots inside a quoted word stay, while .NET. becomes
  // NET.
  if (rules.dot_handling) {
    while (!out.empty() && out.back() == '.') out.pop_back();
    while (out.size() > 1 && out.front() == '.') out.erase(0, 1);
  }
  if (quoted && out.size() >= 2) out = out.substr(1, out.size() - 2);
  // A negative max_length cuts nothing.
  if (max_length >= 0 && out.size() > static_cast<std::size_t>(max_length)) out.resize(static_cast<std::size_t>(max_length));
}

void Normalise_Word(std::string& word, int max_length) { Normalise_Word(word, max_length, Current_Word_Rules()); }

std::uint8_t Stream_Tokenizer::ClassOf(std::size_t i) const {
  return rules_.classes[static_cast<std::uint8_t>(stream_[i])];
}

Token_Kind Stream_Tokenizer::Next(std::string& text) {
  text.clear();
  if (at_ >= stream_.size()) return kTokenEnd;
  const auto first = static_cast<std::uint8_t>(stream_[at_]);
  const Token_Kind layout = Layout_Token_Kind(first);
  if (layout != kTokenNothing) {
    if (layout == kTokenEnd) return kTokenEnd;  // nothing is read past the end
    ++at_;
    if (layout == kTokenParagraphEnd && word_ != 0) {
      ++paragraph_;
      word_ = 0;
    }
    return layout;
  }
  auto append = [&](std::size_t i) {
    if (text.size() < kMaxTokenLength) text += stream_[i];
  };
  if (ClassOf(at_) != 0) {
    Token_Kind kind = kTokenOtherText;
    for (; at_ < stream_.size() && ClassOf(at_) != 0; ++at_) {
      // A layout code ends the run even when the class table counts it as a token character, so it
      // comes out as a token of its own.
      if (Layout_Token_Kind(static_cast<std::uint8_t>(stream_[at_])) != kTokenNothing) break;
      append(at_);
      if (ClassOf(at_) == 2 && !(rules_.dot_handling && stream_[at_] == '.')) kind = kTokenWord;
    }
    if (kind == kTokenWord) {
      ++words_read_;
      if (++word_ == 0) ++paragraph_;  // 65,536 words in one paragraph: a paragraph end is assumed
    }
    return kind;
  }
  for (; at_ < stream_.size(); ++at_) {
    const auto c = static_cast<std::uint8_t>(stream_[at_]);
    if (ClassOf(at_) != 0 || Layout_Token_Kind(c) != kTokenNothing) break;
    append(at_);
  }
  return kTokenOtherText;
}

}  // namespace brev::engine
