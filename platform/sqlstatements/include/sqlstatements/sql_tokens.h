// A lexer for the statements the system builds: enough to find literals,
// names, calls and operators, and to put the text back together unchanged.
// Comments, quotes and operators are cut as the PostgreSQL server cuts them,
// so that what the server runs as a call is never taken for a literal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brev::sqlstatements {

// Space: blanks and comments ("--" to the line's end, "/* */" nested).
// String: '...' (a doubled quote inside). Quoted: the server's other
// literals, E'...' (backslash escapes), U&'...' and dollar quotes
// ($$...$$, $tag$...$tag$). Punct: one character, "::", or an operator as
// the server cuts it ("<=", "||", "###"), never "?" with another.
enum class TokenKind { Space, Word, String, Number, Hex, Punct, Expr, Quoted };

struct Token {
  TokenKind kind;
  std::string text;  // as written; a String keeps its quotes
  // For a Word naming a column, and for an Expr that stands for one
  // unchanged column (a conversion the back end needs no call for).
  std::string column;
};

std::vector<Token> Tokenize(std::string_view sql);
std::string Join(const std::vector<Token>& tokens, size_t begin = 0, size_t end = std::string::npos);

// The value of a String token (quotes removed, doubled quotes undone), and
// the other way round.
std::string StringValue(const Token& token);
std::string QuoteString(std::string_view value);

// The statement with each "?" placeholder outside literals numbered $1, $2 ...
struct NumberedStatement {
  std::string sql;
  size_t count = 0;
};
NumberedStatement NumberPlaceholders(std::string_view sql);
std::string ParameterCountMessage(size_t placeholders, size_t values);

bool IsWord(const Token& token, std::string_view word);  // without case
// ASCII letters to lower case (names and keywords of SQL and connection strings).
std::string LowerAscii(std::string_view text);
bool IsPunct(const Token& token, std::string_view punct);

}  // namespace brev::sqlstatements
