#include "sqlstatements/sql_tokens.h"

#include <cctype>

namespace brev::sqlstatements {
namespace {

bool WordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '"'; }
bool WordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#'; }
bool HexChar(char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == '%'; }
bool Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
// The server's blanks, between tokens.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// Characters the server's operators are made of ("?" stays a token of its
// own: the provider's placeholder).
bool OperatorChar(char c) { return std::string_view("+-*/<>=~!@#%^&|`").find(c) != std::string_view::npos; }
// A character of a dollar quote's tag, after its first.
bool TagChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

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

// Where a string that ended just before `after` goes on, as the server
// joins two quoted parts with a line break between them ('a'<newline>'b' is
// one literal): the next part's opening quote, or npos. Only blanks and "--"
// comments may stand between the parts.
size_t ContinuedAt(std::string_view sql, size_t after) {
  bool line_break = false;
  size_t j = after;
  while (j < sql.size()) {
    const char c = sql[j];
    if (c == '\n' || c == '\r') {
      line_break = true;
      ++j;
    } else if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
      ++j;
    } else if (sql.substr(j, 2) == "--") {
      j = sql.find_first_of("\r\n", j);
      if (j == std::string_view::npos) return j;
    } else {
      break;
    }
  }
  return line_break && j < sql.size() && sql[j] == '\'' ? j : std::string_view::npos;
}

// An E'...' string: a backslash takes the next character with it, in every
// part of it the server joins.
size_t EscapeStringEnd(std::string_view sql, size_t quote) {
  size_t i = quote + 1;
  while (i < sql.size()) {
    if (sql[i] == '\\') {
      i += 2;
    } else if (sql[i] == '\'') {
      if (i + 1 < sql.size() && sql[i + 1] == '\'') {
        i += 2;
        continue;
      }
      if (const size_t part = ContinuedAt(sql, i + 1); part != std::string_view::npos) {
        i = part + 1;
        continue;
      }
      return i + 1;
    } else {
      ++i;
    }
  }
  return sql.size();
}

// The end of a dollar quote ($$...$$, $tag$...$tag$) that starts at `i`, or
// npos where no tag starts there ($1 is a parameter).
size_t DollarQuoteEnd(std::string_view sql, size_t i) {
  size_t tag_end = i + 1;
  if (tag_end < sql.size() && sql[tag_end] != '$') {
    if (Digit(sql[tag_end]) || !TagChar(sql[tag_end])) return std::string_view::npos;
    while (tag_end < sql.size() && TagChar(sql[tag_end])) ++tag_end;
  }
  if (tag_end >= sql.size() || sql[tag_end] != '$') return std::string_view::npos;
  const std::string_view tag = sql.substr(i, tag_end - i + 1);
  const size_t close = sql.find(tag, tag_end + 1);
  return close == std::string_view::npos ? sql.size() : close + tag.size();
}

// The end of a comment that starts at `i` ("--" to the end of its line, or
// "/*" to its matching "*/", nested as the server nests them), or npos.
size_t CommentEnd(std::string_view sql, size_t i) {
  if (sql.substr(i, 2) == "--") {
    const size_t line_end = sql.find_first_of("\r\n", i);
    return line_end == std::string_view::npos ? sql.size() : line_end;
  }
  if (sql.substr(i, 2) != "/*") return std::string_view::npos;
  int depth = 0;
  size_t j = i;
  while (j < sql.size()) {
    if (sql.substr(j, 2) == "/*") {
      ++depth;
      j += 2;
    } else if (sql.substr(j, 2) == "*/") {
      j += 2;
      if (--depth == 0) return j;
    } else {
      ++j;
    }
  }
  return sql.size();
}

// An operator as the server cuts it: the longest run of operator characters
// up to a comment, less any "+" or "-" at its end unless it holds one of
// "~!@#%^&|`" (so that "*-1" is "*" then "-").
size_t OperatorEnd(std::string_view sql, size_t i) {
  size_t end = i;
  while (end < sql.size() && OperatorChar(sql[end]) && (end == i || CommentEnd(sql, end) == std::string_view::npos))
    ++end;
  const std::string_view run = sql.substr(i, end - i);
  if (run.find_first_of("~!@#%^&|`") == std::string_view::npos)
    while (end > i + 1 && (sql[end - 1] == '+' || sql[end - 1] == '-')) --end;
  return end;
}

}  // namespace

// Lexed as the server lexes a statement where the server's own forms matter
// (blanks and comments, E'' strings, dollar quotes, quoted names, operators),
// and otherwise as the provider reads its dialects.
std::vector<Token> Tokenize(std::string_view sql) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
    size_t end = i + 1;
    TokenKind kind = TokenKind::Punct;
    if (Blank(c) || CommentEnd(sql, i) != std::string_view::npos) {
      // Comments are blanks to the server.
      end = i;
      while (end < sql.size()) {
        if (Blank(sql[end])) {
          ++end;
        } else if (const size_t comment = CommentEnd(sql, end); comment != std::string_view::npos) {
          end = comment;
        } else {
          break;
        }
      }
      kind = TokenKind::Space;
    } else if (c == '\'') {
      end = QuotedEnd(sql, i, '\'');
      kind = TokenKind::String;
    } else if ((c == 'e' || c == 'E') && next == '\'') {
      end = EscapeStringEnd(sql, i + 1);
      kind = TokenKind::Quoted;
    } else if ((c == 'u' || c == 'U') && next == '&' && i + 2 < sql.size() && sql[i + 2] == '\'') {
      end = QuotedEnd(sql, i + 2, '\'');
      kind = TokenKind::Quoted;
    } else if ((c == 'u' || c == 'U') && next == '&' && i + 2 < sql.size() && sql[i + 2] == '"') {
      end = QuotedEnd(sql, i + 2, '"');
      kind = TokenKind::Word;
    } else if (c == '$' && DollarQuoteEnd(sql, i) != std::string_view::npos) {
      end = DollarQuoteEnd(sql, i);
      kind = TokenKind::Quoted;
    } else if (c == '0' && (next == 'x' || next == 'X')) {
      end = i + 2;
      while (end < sql.size() && HexChar(sql[end])) ++end;
      kind = TokenKind::Hex;
    } else if (Digit(c) || (c == '.' && Digit(next))) {
      while (end < sql.size() && (Digit(sql[end]) || sql[end] == '.')) ++end;
      // An exponent: 1e5, 2.5E-3.
      if (end + 1 < sql.size() && (sql[end] == 'e' || sql[end] == 'E') &&
          (Digit(sql[end + 1]) ||
           ((sql[end + 1] == '+' || sql[end + 1] == '-') && end + 2 < sql.size() && Digit(sql[end + 2])))) {
        end += 2;
        while (end < sql.size() && Digit(sql[end])) ++end;
      }
      kind = TokenKind::Number;
    } else if (WordStart(c)) {
      // A name, with its qualifiers: abc_comp.comp_filename, "x"."y".
      end = i;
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
    } else if (c == ':' && next == ':') {
      end = i + 2;
    } else if (OperatorChar(c)) {
      end = OperatorEnd(sql, i);
    }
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

}  // namespace brev::sqlstatements
