/*
 * Cuts a statement into tokens whose texts, joined again, give back the statement byte for byte,
 * so a caller can change one token and leave the rest as written. Tokenize does the cutting and
 * keeps blanks as tokens of their own; Join puts a range back together. NumberPlaceholders makes
 * the whole round trip: it splits, renames the bare question marks and joins, while a question
 * mark inside a quoted literal stays as it is. The helpers for literals and names keep no state.
 */
#include "sql_tokens.h"

#include <cctype>

namespace brev::ado {
namespace {

bool WordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '"'; }
bool WordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#'; }
// The percent sign counts as a digit so that a pattern such as 0x4142% stays one Hex token.
bool HexChar(char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == '%'; }

// Returns the position just past the closing quote. A doubled quote is skipped as a pair: for
// 'a''b' from 0, the pair at 2 and 3 moves on to 4, and the quote at 5 gives 6.
size_t QuotedEnd(std::string_view sql, size_t start, char quote) {
  size_t i = start + 1;
  while (i < sql.size()) {
    if (sql[i] == quote) {
      if (i + 1 < sql.size() && sql[i + 1] == quote) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return sql.size();  // an unterminated literal runs to the end; the back end refuses it
}

}  // namespace

std::vector<Token> Tokenize(std::string_view sql) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    size_t end = i + 1;
    TokenKind kind = TokenKind::Punct;
    if (std::isspace(static_cast<unsigned char>(c))) {
      while (end < sql.size() && std::isspace(static_cast<unsigned char>(sql[end]))) ++end;
      kind = TokenKind::Space;
    } else if (c == '\'') {
      end = QuotedEnd(sql, i, '\'');
      kind = TokenKind::String;
    } else if (c == '0' && i + 1 < sql.size() && (sql[i + 1] == 'x' || sql[i + 1] == 'X')) {
      end = i + 2;
      while (end < sql.size() && HexChar(sql[end])) ++end;
      kind = TokenKind::Hex;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
      while (end < sql.size() && (std::isdigit(static_cast<unsigned char>(sql[end])) || sql[end] == '.')) ++end;
      kind = TokenKind::Number;
    } else if (WordStart(c)) {
      // A name, with its qualifiers: abc_comp.comp_filename, "x"."y".
      end = i;
      // Each pass takes one part of the name, quoted or bare. A dot is taken only when another
      // part or a star follows, and a star ends the name: abc_comp.* is one token.
      while (true) {
        if (end < sql.size() && sql[end] == '"') {
          end = QuotedEnd(sql, end, '"');
        } else {
          while (end < sql.size() && WordChar(sql[end])) ++end;
        }
        if (end + 1 < sql.size() && sql[end] == '.' && (WordStart(sql[end + 1]) || sql[end + 1] == '*')) {
          ++end;
          if (sql[end] == '*') {
            ++end;
            break;
          }
          continue;
        }
        break;
      }
      kind = TokenKind::Word;
    } else if (i + 1 < sql.size()) {
      const std::string_view two = sql.substr(i, 2);
      if (two == "<=" || two == ">=" || two == "<>" || two == "!=" || two == "||") end = i + 2;
    }
    // The token holds at least one byte, whatever its kind, so the loop moves on even over
    // characters it does not know.
    tokens.push_back({kind, std::string(sql.substr(i, end - i)), {}});
    i = end;
  }
  return tokens;
}

std::string Join(const std::vector<Token>& tokens, size_t begin, size_t end) {
  std::string out;
  for (size_t i = begin; i < tokens.size() && i < end; ++i) out += tokens[i].text;
  return out;
}

// Expects a closed literal: the first and last characters are dropped unseen, and a doubled quote
// inside counts once, so 'O''Neil' gives O'Neil.
std::string StringValue(const Token& token) {
  std::string value;
  const std::string& text = token.text;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    value += text[i];
    if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'') ++i;
  }
  return value;
}

std::string QuoteString(std::string_view value) {
  std::string out = "'";
  for (char c : value) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Only A to Z change, whatever the locale, so bytes above 127 keep their value.
std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsWord(const Token& token, std::string_view word) {
  if (token.kind != TokenKind::Word || token.text.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(token.text[i])) != std::tolower(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}

NumberedStatement NumberPlaceholders(std::string_view sql) {
  std::vector<Token> tokens = Tokenize(sql);
  size_t count = 0;
  // Numbers run from 1 in the order of the text: "a = ? and b = ?" becomes "a = $1 and b = $2",
  // and count ends at 2.
  for (Token& token : tokens)
    if (IsPunct(token, "?")) token.text = "$" + std::to_string(++count);
  return {Join(tokens), count};
}

std::string ParameterCountMessage(size_t placeholders, size_t values) {
  return "the statement has " + std::to_string(placeholders) + " parameters but " + std::to_string(values) +
         " values were given";
}

bool IsPunct(const Token& token, std::string_view punct) {
  return token.kind == TokenKind::Punct && token.text == punct;
}

}  // namespace brev::ado
