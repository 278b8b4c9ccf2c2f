/*
 * Cuts a text into tokens in one left-to-right scan, then rewrites the token list in place. Dates
 * are folded before numbers, each becoming a quoted canonical key. The order matters: a date key
 * begins with a quote mark, and number folding passes over such tokens. The caller either supplies
 * the options or has them read from the open index and the current state.
 */
#include "engine/query/find/query_tokenizer.h"

#include "engine/frame/case_tables.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/errors.h"
#include "engine/frame/index_config.h"
#include "engine/frame/index_configuration.h"
#include "engine/query/indexing/date_recognition.h"

namespace brev::engine {
namespace {

// Holds references to the text and the options, so both must outlive it. Run moves the tokens out,
// so a scanner serves for one run.
class Scanner {
 public:
  Scanner(const std::string& text, bool query_mode, const Query_Options& options)
      : text_(text), query_mode_(query_mode), options_(options) {}

  std::vector<Query_Token> Run() {
    while (at_ < text_.size() && !Aborted()) {
      const char ch = text_[at_];
      if (ch == '"') {
        Quoted();
      } else if (ch == '(' || ch == ')') {
        Add(std::string(1, ch), false);
        ++at_;
      } else if (ch == '.') {
        Dots();
      } else if (ch == '/' || ch == '\\') {
        // A failed Proximity leaves the scan at the mark, and Word then takes the mark as its
        // first character, so "/5 A" still moves the scan on.
        if (!Proximity(ch)) Word();
      } else if (Starts_Word(at_)) {
        Word();
      } else {
        ++at_;
      }
    }
    return std::move(tokens_);
  }

 private:
  std::uint8_t Class(std::size_t i) const {
    return i < text_.size() ? options_.rules.classes[static_cast<std::uint8_t>(text_[i])] : 0;
  }
  bool Starts_Word(std::size_t i) const {
    const char c = text_[i];
    if (Class(i) != 0 || c == '*' || c == '~' || (query_mode_ && c == '%')) return true;
    // A minus starts a word only before a digit or a point, so "-5" stays one token for number
    // folding.
    return options_.number_recognition && c == '-' && i + 1 < text_.size() &&
           (text_[i + 1] == '.' || (text_[i + 1] >= '0' && text_[i + 1] <= '9'));
  }

  void Add(std::string token, bool quoted) {
    if (static_cast<int>(tokens_.size()) >= kMaxQueryTokens) {
      Raise_Error(kErrorParameterLimit, token);
      return;
    }
    tokens_.push_back({std::move(token), quoted});
  }

  // A space ends the token as the closing quote does, but then quoted stays false. Case is kept,
  // unlike in Word, and characters past the 20th are read but dropped.
  void Quoted() {
    ++at_;
    std::string token;
    while (at_ < text_.size() && text_[at_] != '"' && text_[at_] != ' ') {
      if (token.size() < kMaxQueryTokenLength) token += text_[at_];
      ++at_;
    }
    const bool closed = at_ < text_.size() && text_[at_] == '"';
    if (at_ < text_.size()) ++at_;
    if (!token.empty()) Add(token, closed);
  }

  void Dots() {
    std::size_t run = 0;
    while (at_ < text_.size() && text_[at_] == '.') {
      ++run;
      ++at_;
    }
    // The whole run is consumed first, so a single dot or four and more give no token.
    if (run == 2 || run == 3) Add(std::string(run, '.'), false);
  }

  // A mark, characters up to the same mark, the mark: one token. False (the
  // scan stays at the mark) when the text ends before the closing mark.
  bool Proximity(char mark) {
    std::size_t i = at_ + 1;
    std::string token(1, mark);
    while (i < text_.size() && text_[i] != mark && text_[i] != ' ') {
      token += static_cast<char>(Upper_Case_Char(static_cast<std::uint8_t>(text_[i])));
      ++i;
    }
    if (i >= text_.size() || text_[i] != mark) return false;
    token += mark;
    at_ = i + 1;
    if (token.size() > kMaxQueryTokenLength) token.resize(kMaxQueryTokenLength);
    Add(token, false);
    return true;
  }

  bool Continues(std::size_t i, const std::string& word) const {
    const char c = text_[i];
    if (c == '(' || c == ')') return false;
    if (Class(i) != 0 || c == '!' || c == '*' || c == '+' || c == '~') return true;
    // A hyphen with no class of its own stays in the word only at the end of the text or before a
    // character without a class; otherwise the word ends before it.
    if (c == '-') return i + 1 >= text_.size() || Class(i + 1) == 0;
    // Word has already raised the letters, so "w/5" also matches here and can go on as one token.
    return c == '/' && word == "W";
  }

  void Word() {
    const bool double_byte = Is_Double_Byte_Language(options_.rules.language);
    const bool single_characters = Is_Chinese_Or_Japanese(options_.rules.language);
    std::string word;
    const bool first_lead = double_byte && Is_Lead_Byte(static_cast<std::uint8_t>(text_[at_]));
    auto keep = [&](char c) {
      if (word.size() < kMaxQueryTokenLength) word += c;
    };
    bool first = true;
    // The first character is taken untested, which guarantees that each call advances the scan.
    while (at_ < text_.size() && (first || Continues(at_, word))) {
      const auto c = static_cast<std::uint8_t>(text_[at_]);
      // A token never mixes double-byte and single-byte characters; a change between them starts a
      // new one.
      if (double_byte && !first && Is_Lead_Byte(c) != first_lead) break;
      if (double_byte && Is_Lead_Byte(c)) {
        keep(text_[at_]);
        // The second byte is copied as it is, since raising its case could turn it into another
        // character.
        if (at_ + 1 < text_.size()) keep(text_[++at_]);
        ++at_;
        first = false;
        if (single_characters) break;
        continue;
      }
      keep(static_cast<char>(Upper_Case_Char(c)));
      ++at_;
      first = false;
    }
    Add(word, false);
  }

  const std::string& text_;
  bool query_mode_;
  const Query_Options& options_;
  std::size_t at_ = 0;
  std::vector<Query_Token> tokens_;
};

// The opening quote always survives the cut, but the closing one only for keys of up to 18
// characters.
std::string Quote(const std::string& key) {
  std::string token = "\"" + key + "\"";
  if (token.size() > kMaxQueryTokenLength) token.resize(kMaxQueryTokenLength);
  return token;
}

void Fold_Dates(std::vector<Query_Token>& tokens, std::uint8_t order) {
  // One recogniser sees all the tokens in order, because a date may be spread over several.
  Date_Recogniser recogniser(order);
  recogniser.Reset_Date_Recogniser();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!recogniser.Recognise_Date_Word(tokens[i].text)) continue;
    const std::size_t span = static_cast<std::size_t>(std::max<std::int16_t>(1, recogniser.Date_Span()));
    // The span counts back from the current token: with i = 4 and span 3, first is 2, tokens 2 and
    // 3 are erased, and the key moves to index 2, where the loop resumes.
    const std::size_t first = i + 1 >= span ? i + 1 - span : 0;
    tokens[i].text = Quote(recogniser.Date_Key());
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(first), tokens.begin() + static_cast<std::ptrdiff_t>(i));
    i = first;
  }
}

void Fold_Numbers(std::vector<Query_Token>& tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // Quoted words and canonical dates stay as they are; so does the number after FIELD.
    if (tokens[i].quoted || tokens[i].text.rfind("\"", 0) == 0 || (i > 0 && tokens[i - 1].text == "FIELD")) continue;
    Number_Recogniser recogniser;
    recogniser.Reset_Number_Recogniser();
    const bool partial = recogniser.Recognise_Number_Token(tokens[i].text, kTokenWord);
    // The end call must stay left of the "or", so that it runs even when the token call has
    // already returned true.
    if (recogniser.Recognise_Number_Token("", kTokenEnd) || partial) tokens[i].text = Quote(recogniser.Number_Key());
  }
}

}  // namespace

Query_Options Current_Query_Options() {
  Query_Options options;
  options.rules = Current_Word_Rules();
  // Without an open index both recognitions stay off.
  if (const std::optional<Index_Configuration> open = Open_Index_Configuration()) {
    options.date_recognition = open->date_recognition;
    options.number_recognition = open->number_recognition;
  }
  options.day_month_order = State().date_order;
  return options;
}

std::vector<Query_Token> Tokenize_Query_Text(const std::string& raw, bool query_mode, const Query_Options& options) {
  std::string text = raw;
  // Quoted and Proximity stop only at a space, so tabs must become spaces before the scan.
  for (char& c : text)
    if (c == '\t') c = ' ';
  std::vector<Query_Token> tokens = Scanner(text, query_mode, options).Run();
  if (options.date_recognition) Fold_Dates(tokens, options.day_month_order);
  if (options.number_recognition) Fold_Numbers(tokens);
  return tokens;
}

std::vector<Query_Token> Tokenize_Query_Text(const std::string& text, bool query_mode) {
  return Tokenize_Query_Text(text, query_mode, Current_Query_Options());
}

void Strip_Token_Quotes(std::string& token) {
  // The length test keeps a lone quote mark from counting as both ends; a token without its
  // closing quote stays unchanged.
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"') token = token.substr(1, token.size() - 2);
}

}  // namespace brev::engine
