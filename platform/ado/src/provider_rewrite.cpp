/*
 * Translates a statement from the provider's SQL into that of the chosen back end by editing its
 * token list. Calls run first and fold conversions and hexadecimal functions into single
 * expression tokens; some of these carry the name of the column they stand for. Comparisons then
 * uses those names and the column types to fit the operands to what is stored. Last, a leading TOP
 * count is taken out and put back as LIMIT, while the select items are read from the untouched
 * tokens. Literals that cannot be decoded mostly stay as written, but an unreadable TO_DATE, an
 * unserved CONVERT type and a TOP without a number throw.
 */
#include "provider_rewrite.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <optional>

#include "ado/ado.h"
#include "column_types.h"
#include "hex_text.h"
#include "sqlstatements/sql_tokens.h"

namespace brev::ado {

using namespace sqlstatements;

namespace {

using layouts::FieldType;
constexpr size_t kNone = std::string::npos;

std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// Looks strictly after i. Passing kNone starts at the first token, because the increment wraps the
// largest size_t round to 0; TakeTop and SelectItems rely on this.
size_t NextSignificant(const std::vector<Token>& tokens, size_t i) {
  for (++i; i < tokens.size(); ++i)
    if (tokens[i].kind != TokenKind::Space) return i;
  return kNone;
}

size_t PreviousSignificant(const std::vector<Token>& tokens, size_t i) {
  while (i-- > 0)
    if (tokens[i].kind != TokenKind::Space) return i;
  return kNone;
}

// The token at open must be the "(" itself, so that the depth starts at 1. An unclosed parenthesis
// gives kNone.
size_t MatchingParen(const std::vector<Token>& tokens, size_t open) {
  int depth = 0;
  for (size_t i = open; i < tokens.size(); ++i) {
    if (IsPunct(tokens[i], "(")) ++depth;
    if (IsPunct(tokens[i], ")") && --depth == 0) return i;
  }
  return kNone;
}

// The index of the "(" when tokens[i] is a name followed by one.
size_t CallOpen(const std::vector<Token>& tokens, size_t i) {
  if (tokens[i].kind != TokenKind::Word) return kNone;
  const size_t next = NextSignificant(tokens, i);
  return next != kNone && IsPunct(tokens[next], "(") ? next : kNone;
}

// The argument ranges [begin, end) of a call, split at commas of depth 0.
std::vector<std::pair<size_t, size_t>> Arguments(const std::vector<Token>& tokens, size_t open, size_t close) {
  std::vector<std::pair<size_t, size_t>> args;
  int depth = 0;
  size_t begin = open + 1;
  for (size_t i = open + 1; i < close; ++i) {
    if (IsPunct(tokens[i], "(")) ++depth;
    if (IsPunct(tokens[i], ")")) --depth;
    if (depth == 0 && IsPunct(tokens[i], ",")) {
      args.emplace_back(begin, i);
      begin = i + 1;
    }
  }
  // The last range is added without a check, so even "f()" yields one argument, an empty range.
  args.emplace_back(begin, close);
  return args;
}

std::vector<Token> Slice(const std::vector<Token>& tokens, size_t begin, size_t end) {
  return {tokens.begin() + static_cast<std::ptrdiff_t>(begin), tokens.begin() + static_cast<std::ptrdiff_t>(end)};
}

// The one significant token of a range, or nullptr.
const Token* SoleToken(const std::vector<Token>& tokens) {
  // The result points into the caller's vector, which must outlive it. An empty range and one with
  // several tokens both give nullptr.
  const Token* sole = nullptr;
  for (const Token& token : tokens) {
    if (token.kind == TokenKind::Space) continue;
    if (sole) return nullptr;
    sole = &token;
  }
  return sole;
}

// The column an expression was tagged with goes before its text, so a text column wrapped in
// CONVERT is still compared as that column.
const ColumnType* ColumnOf(const Token& token) {
  if (!token.column.empty()) return FindColumnType(token.column);
  if (token.kind == TokenKind::Word) return FindColumnType(token.text);
  return nullptr;
}

// Hexadecimal digits (two a character) and "%" wildcards to text; with
// `like`, characters that LIKE would read as wildcards are escaped with "\".
std::optional<std::string> DecodeHex(std::string_view hex, bool like, bool* escaped) {
  std::string out;
  for (size_t i = 0; i < hex.size();) {
    // A "%" written plainly is a wildcard and passes through, but only between digit pairs: "41%"
    // gives "A%", while "4%1" fails.
    if (hex[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    if (i + 1 >= hex.size()) return std::nullopt;
    const int high = HexDigitValue(hex[i]), low = HexDigitValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    const char c = static_cast<char>(high * 16 + low);
    // A wildcard character that came from digits is meant literally. With like set, "2541%"
    // becomes "\%A%". The flag is only ever set here, so the caller must start it at false.
    if (like && (c == '%' || c == '_' || c == '\\')) {
      out += '\\';
      *escaped = true;
    }
    out += c;
    i += 2;
  }
  return out;
}

// A date text in one of the forms the statements use, as YYYY-MM-DD.
std::optional<std::string> IsoDate(std::string_view text) {
  // Anything from the first space on, such as a time of day, is dropped.
  text = std::string_view(text).substr(0, text.find(' '));
  int year = 0, month = 0, day = 0;
  auto number = [](std::string_view digits, int* out) {
    if (digits.empty() || digits.size() > 4) return false;
    *out = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      *out = *out * 10 + (c - '0');
    }
    return true;
  };
  auto split = [](std::string_view s, char sep, std::array<std::string_view, 3>* parts) {
    size_t a = s.find(sep), b = a == std::string_view::npos ? a : s.find(sep, a + 1);
    // Exactly two separators are required, so a text with one or three is no date.
    if (b == std::string_view::npos || s.find(sep, b + 1) != std::string_view::npos) return false;
    *parts = {s.substr(0, a), s.substr(a + 1, b - a - 1), s.substr(b + 1)};
    return true;
  };
  std::array<std::string_view, 3> parts;
  static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                              "jul", "aug", "sep", "oct", "nov", "dec"};
  // A first part of four characters means the year leads. Otherwise dashes mean day, month name,
  // year, as in 31-Jan-2020.
  if (split(text, '-', &parts) && parts[0].size() == 4) {
    if (!number(parts[0], &year) || !number(parts[1], &month) || !number(parts[2], &day)) return std::nullopt;
  } else if (split(text, '-', &parts)) {
    const std::string name = LowerAscii(parts[1]);
    // An unknown name leaves month at 0, which the range check below refuses.
    for (size_t m = 0; m < kMonths.size(); ++m)
      if (name == kMonths[m]) month = static_cast<int>(m) + 1;
    if (!number(parts[0], &day) || !number(parts[2], &year) || parts[2].size() != 4) return std::nullopt;
  } else if (split(text, '/', &parts)) {
    // With slashes the month comes first: 1/31/2020 becomes 2020-01-31.
    if (!number(parts[0], &month) || !number(parts[1], &day) || !number(parts[2], &year) || parts[2].size() != 4)
      return std::nullopt;
  } else {
    return std::nullopt;
  }
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be tested before it indexes kDays. February passes with 29 days here, and the
  // next line refuses that day outside leap years: 2000 has it, 1900 does not.
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return std::nullopt;
  if (month == 2 && day == 29 && !(year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))) return std::nullopt;
  char iso[32];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
  return std::string(iso);
}

// One-character classes ("[%]", "[_]", "[[]") of a LIKE pattern as escapes.
std::optional<std::string> BracketClassesAsEscapes(std::string_view pattern) {
  std::string out;
  bool changed = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Only a class of exactly one character matches, so "50[%]" becomes "50\%" while "[a-z]" is
    // copied unchanged.
    if (pattern[i] == '[' && i + 2 < pattern.size() && pattern[i + 2] == ']') {
      const char c = pattern[i + 1];
      if (c == '%' || c == '_' || c == '\\') out += '\\';
      out += c;
      i += 2;
      changed = true;
    } else {
      // The caller adds ESCAPE '\' to the result, so a plain backslash must be doubled to keep its
      // meaning.
      if (pattern[i] == '\\') out += '\\';
      out += pattern[i];
    }
  }
  // Without a class there is no result, and the caller decides separately whether backslashes need
  // care.
  if (!changed) return std::nullopt;
  return out;
}

// A decoded value that may stand in the statement as a bare number token:
// an optional minus, digits, and an optional fraction. Anything else ("102--"
// would comment out the rest of the statement, "102-1" would be arithmetic)
// stays a quoted string.
bool IsPlainNumber(std::string_view text) {
  size_t i = text.starts_with('-') ? 1 : 0;
  auto digits = [&] {
    const size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > start;
  };
  // Digits are needed on both sides of a point, so ".5" and "5." are not plain numbers.
  if (!digits()) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

std::string BackslashesEscaped(std::string_view pattern) {
  std::string out;
  for (char c : pattern) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The column argument names the column this expression stands for. Without it ColumnOf finds none,
// and later comparisons do not treat the expression as a column.
Token Expr(std::string text, std::string column = {}) { return {TokenKind::Expr, std::move(text), std::move(column)}; }
Token StringToken(std::string_view value) { return {TokenKind::String, QuoteString(value), {}}; }

// A number operand: a numeric literal, a record number or a number column.
bool IsNumberOperand(const Token& token) {
  if (token.kind == TokenKind::Number) return true;
  if (token.kind != TokenKind::Word) return false;
  std::string_view name = token.text;
  if (const size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  // This name counts as a number even if no layout lists it, with or without a table qualifier.
  if (LowerAscii(name) == "bookmark") return true;
  const ColumnType* column = ColumnOf(token);
  return column && column->type == FieldType::Number;
}

// A text operand: a text column, or a number column converted to text.
bool IsTextOperand(const Token& token) {
  // Recognises untagged expressions by the very text that NumField and Convert produce. A change
  // to the spelling there must be made here too, or such operands are no longer compared as
  // numbers.
  if (token.kind == TokenKind::Expr && token.column.empty())
    return token.text.starts_with("numfield(") || token.text.ends_with(" AS TEXT)");
  const ColumnType* column = ColumnOf(token);
  return column && column->type == FieldType::Text;
}

bool IsComparison(const Token& token) {
  if (token.kind == TokenKind::Punct)
    return token.text == "=" || token.text == "<>" || token.text == "!=" || token.text == "<" || token.text == ">" ||
           token.text == "<=" || token.text == ">=";
  return IsWord(token, "like");
}

// Holds only the dialect and the back end, so one object can serve nested calls. Calls must run
// before Comparisons, which depends on the single tokens and column tags that Calls leaves behind.
class Rewriter {
 public:
  Rewriter(char dialect, BackendKind backend) : dialect_(dialect), backend_(backend) {}

  // A rewritten call becomes one token and the loop jumps past its ")". For a call that is kept,
  // only the name is copied and the loop walks on into the arguments, so calls nested there are
  // still rewritten.
  std::vector<Token> Calls(const std::vector<Token>& in) const {
    std::vector<Token> out;
    for (size_t i = 0; i < in.size(); ++i) {
      const Token& token = in[i];
      if (const size_t open = CallOpen(in, i); open != kNone) {
        const size_t close = MatchingParen(in, open);
        if (close != kNone) {
          if (std::optional<Token> call = RewriteCall(in, i, open, close)) {
            out.push_back(std::move(*call));
            i = close;
            continue;
          }
        }
      }
      // The two characters of the 0x prefix are skipped: 0x4142 becomes 'AB'. A literal with an
      // odd number of digits stays as it is.
      if (token.kind == TokenKind::Hex) {
        bool escaped = false;
        if (std::optional<std::string> bytes = DecodeHex(std::string_view(token.text).substr(2), false, &escaped)) {
          out.push_back(StringToken(*bytes));
          continue;
        }
      }
      out.push_back(token);
    }
    return out;
  }

  // Edits the list in place. The operands are just the nearest significant token on the left, and
  // one token or one whole call on the right.
  void Comparisons(std::vector<Token>& tokens) const {
    // Tells an assignment in a SET list from a condition, since both use "=". WHERE or FROM ends
    // the list.
    bool in_set = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (IsWord(tokens[i], "set")) in_set = true;
      if (IsWord(tokens[i], "where") || IsWord(tokens[i], "from")) in_set = false;
      if (!IsComparison(tokens[i])) continue;
      const bool like = IsWord(tokens[i], "like");
      const size_t left = PreviousSignificant(tokens, i);
      const size_t right = NextSignificant(tokens, i);
      if (left == kNone || right == kNone) continue;
      size_t right_end = right;
      std::string call;
      if (const size_t open = CallOpen(tokens, right); open != kNone) {
        right_end = MatchingParen(tokens, open);
        if (right_end == kNone) continue;
        call = LowerAscii(tokens[right].text);
      }
      // Text compared with a number compares as numbers in both dialects, as
      // the servers convert it (a decimal held as text against a literal, an
      // internal number converted to text against a record number).
      if (!like && right_end == right && IsNumberOperand(tokens[right]) && IsTextOperand(tokens[left])) {
        // Only the left side is converted, and the new token loses any column tag. On SQLite,
        // numfield(a, 4) = 7 becomes CAST(numfield(a, 4) AS NUMERIC) = 7.
        tokens[left] = Expr(Number(tokens[left].text, "NUMERIC"));
        continue;
      }
      std::optional<Token> replacement;
      const Token& value = tokens[right];
      if (const ColumnType* column = ColumnOf(tokens[left])) {
        if (in_set && IsPunct(tokens[i], "=") && column->type == FieldType::Number &&
            value.kind == TokenKind::String && StringValue(value).empty()) {
          // An empty text assigned to a number column stores no value, so SET n = '' becomes SET n
          // = NULL. The same text in a condition does not take this branch.
          replacement = Token{TokenKind::Word, "NULL", {}};
        } else if (column->type == FieldType::Date) {
          // A text that IsoDate cannot read is left for the back end as written.
          if (value.kind == TokenKind::String)
            if (std::optional<std::string> iso = IsoDate(StringValue(value))) replacement = StringToken(*iso);
        } else if (dialect_ == 'O') {
          replacement = RawComparison(*column, like, tokens, right, right_end, call);
        }
      }
      // Bracket classes are tried first because their translation already doubles the backslashes;
      // the second branch handles patterns without a class.
      if (like && dialect_ == 'S' && value.kind == TokenKind::String) {
        const std::string pattern = StringValue(value);
        if (std::optional<std::string> escaped = BracketClassesAsEscapes(pattern))
          replacement = Expr(QuoteString(*escaped) + " ESCAPE '\\'");
        else if (backend_ == BackendKind::Postgres && pattern.find('\\') != std::string::npos)
          // A backslash is an ordinary character of the pattern, as the
          // dialect reads it; this server would take it as its escape.
          replacement = Expr(QuoteString(BackslashesEscaped(pattern)) + " ESCAPE '\\'");
      }
      const size_t after = NextSignificant(tokens, right_end);
      // A statement that brings its own ESCAPE keeps it, as a second clause would be a syntax
      // error.
      const bool own_escape = after != kNone && IsWord(tokens[after], "escape");
      if (like && backend_ == BackendKind::Postgres && right_end == right && IsPunct(value, "?") && !own_escape)
        // A bound pattern's backslash is an ordinary character, as on the
        // other back ends; this server would take it as its escape.
        replacement = Expr("? ESCAPE ''");
      // LIKE on PostgreSQL distinguishes case, and ILIKE does not. Dialect O keeps the plain LIKE.
      if (like && dialect_ == 'S' && backend_ == BackendKind::Postgres) tokens[i].text = "ILIKE";
      if (replacement) {
        // Removes the rest of a call after its first token, which is then overwritten. For a
        // single token the range is empty.
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(right) + 1,
                     tokens.begin() + static_cast<std::ptrdiff_t>(right_end) + 1);
        tokens[right] = std::move(*replacement);
      }
    }
  }

 private:
  // An empty result tells Calls to keep the call as written.
  std::optional<Token> RewriteCall(const std::vector<Token>& in, size_t name, size_t open, size_t close) const {
    const std::string function = LowerAscii(in[name].text);
    const auto args = Arguments(in, open, close);
    // The value goes through Calls again, so inner calls are already rewritten when Convert sees
    // it. A third argument is ignored. The comma in decimal(10,2) does not split the type, as it
    // lies inside parentheses.
    if (function == "convert" && args.size() >= 2)
      return Convert(LowerAscii(Trimmed(Join(in, args[0].first, args[0].second))),
                     Calls(Slice(in, args[1].first, args[1].second)));
    if (function == "to_date" && !args.empty()) {
      // Only the first argument is read; IsoDate works out the form by itself, without the format
      // argument.
      const std::vector<Token> argument = Slice(in, args[0].first, args[0].second);
      const Token* text = SoleToken(argument);
      if (text && text->kind == TokenKind::String)
        if (std::optional<std::string> iso = IsoDate(StringValue(*text))) return StringToken(*iso);
      throw Error("TO_DATE of a value the provider cannot read as a date");
    }
    if (dialect_ == 'O' && (function == "rawtohex" || function == "hextochar") && args.size() == 1) {
      const std::vector<Token> tokens = Slice(in, args[0].first, args[0].second);
      const Token* argument = SoleToken(tokens);
      const ColumnType* column = argument ? ColumnOf(*argument) : nullptr;
      if (!column) return std::nullopt;
      std::string raw = argument->text;
      // A number column has to be turned into its text of stored width before its bytes can be
      // shown. With length 4, hextochar(n) becomes hextochar(RAWTOHEX(numfield(n, 4))).
      if (column->type == FieldType::Number) raw = NumField(raw, column->length);
      if (function == "rawtohex") return Expr(in[name].text + "(" + raw + ")");
      return Expr(in[name].text + "(RAWTOHEX(" + raw + "))");
    }
    return std::nullopt;
  }

  static std::string NumField(const std::string& column, int length) {
    return "numfield(" + column + ", " + std::to_string(length) + ")";
  }

  std::string Number(const std::string& expression, const char* type) const {
    // SQL Server reads blank text as 0; SQLite's CAST does too.
    if (backend_ == BackendKind::Sqlite) return "CAST(" + expression + " AS " + type + ")";
    // PostgreSQL refuses to cast blank text to a number, so it is turned into 0 first: '  ' is
    // trimmed to '', NULLIF makes that NULL, and COALESCE gives '0'. The outer CASE keeps a real
    // NULL from becoming 0 as well.
    return "CASE WHEN (" + expression + ") IS NULL THEN NULL ELSE CAST(COALESCE(NULLIF(BTRIM(CAST(" + expression +
           " AS TEXT)), ''), '0') AS " + type + ") END";
  }

  Token Convert(const std::string& type, const std::vector<Token>& value) const {
    // The size in parentheses is cut off and plays no further part: varchar(10) is handled as
    // varchar, without shortening the value.
    const std::string base = Trimmed(type.substr(0, type.find('(')));
    const std::string text = Trimmed(Join(value));
    const Token* sole = SoleToken(value);
    const ColumnType* column = sole ? ColumnOf(*sole) : nullptr;
    const std::string column_name = column ? sole->text : std::string();
    if (base == "char" || base == "varchar" || base == "nchar" || base == "nvarchar") {
      // The width comes from the record layout. The result has no column tag, so a comparison with
      // a number reaches it through IsTextOperand.
      if (column && column->type == FieldType::Number) return Expr(NumField(text, column->length));
      // Text needs no cast, and the tag lets Comparisons still decode a hexadecimal literal on the
      // other side.
      if (column && column->type == FieldType::Text) return Expr(text, column_name);
      return Expr("CAST(" + text + " AS TEXT)");
    }
    if (base == "int" || base == "integer" || base == "smallint" || base == "bigint" || base == "tinyint")
      return Expr(Number(text, "INTEGER"));
    if (base == "real" || base == "float") return Expr(Number(text, "REAL"));
    if (base == "decimal" || base == "numeric" || base == "money") return Expr(Number(text, "NUMERIC"));
    if (base == "binary" || base == "varbinary") {
      // The literal stays a plain string token, so that RawComparison can decode it later if it
      // stands against a column.
      if (sole && sole->kind == TokenKind::String) return *sole;
      return Expr(text, column_name);
    }
    if (base == "datetime" || base == "date" || base == "smalldatetime") {
      if (sole && sole->kind == TokenKind::String)
        if (std::optional<std::string> iso = IsoDate(StringValue(*sole))) return StringToken(*iso);
      // Only a date column passes on its name, which makes Comparisons rewrite a date literal
      // compared with it.
      return Expr(text, column && column->type == FieldType::Date ? column_name : std::string());
    }
    throw Error("CONVERT to a type the provider does not serve: " + type);
  }

  // A raw column compared with hexadecimal text: the text it stands for.
  std::optional<Token> RawComparison(const ColumnType& column, bool like, const std::vector<Token>& tokens,
                                     size_t right, size_t right_end, const std::string& call) const {
    const Token& value = tokens[right];
    const bool number = column.type == FieldType::Number;
    if (value.kind == TokenKind::String) {
      bool escaped = false;
      std::optional<std::string> text = DecodeHex(StringValue(value), like, &escaped);
      // A text that is not hexadecimal stays in the statement unchanged.
      if (!text) return std::nullopt;
      if (like) return Expr(QuoteString(*text) + (escaped ? " ESCAPE '\\'" : ""));
      // Trailing spaces are dropped, so "414220" compares as 'AB'. For all spaces the search gives
      // npos, the addition wraps to 0 and the text becomes empty.
      text->erase(text->find_last_not_of(' ') + 1);
      if (number && IsPlainNumber(*text)) {
        // Leading zeros go, as the column holds a number: "30303432" decodes to 0042 and becomes
        // 42, and all zeros become 0.
        const size_t digit = text->find_first_not_of('0');
        return Token{TokenKind::Number, digit == std::string::npos ? "0" : text->substr(digit), {}};
      }
      return StringToken(*text);
    }
    const std::string expression = Join(tokens, right, right_end + 1);
    // Calls has already folded rawtohex of a known column into one token, so the name arrives here
    // only for other arguments, such as rawtohex(?). Wrapping it in hextoraw turns the digits back
    // into text that can be compared with the column.
    if (call == "rawtohex") {
      const std::string raw = "hextoraw(" + expression + ")";
      return Expr(number ? "CAST(" + raw + " AS NUMERIC)" : raw);
    }
    // A number column needs a number on the other side, so the decoded text is cast. For a text
    // column the call stays as it is.
    if (call == "hextoraw" && number) return Expr("CAST(" + expression + " AS NUMERIC)");
    return std::nullopt;
  }

  char dialect_;
  BackendKind backend_;
};

// "SELECT [DISTINCT] TOP n": removes TOP n and returns n.
std::optional<std::string> TakeTop(std::vector<Token>& tokens) {
  size_t i = NextSignificant(tokens, kNone);
  // Only a TOP at the head of the statement is handled; one in a subquery stays.
  if (i == kNone || !IsWord(tokens[i], "select")) return std::nullopt;
  i = NextSignificant(tokens, i);
  if (i != kNone && (IsWord(tokens[i], "distinct") || IsWord(tokens[i], "all"))) i = NextSignificant(tokens, i);
  if (i == kNone || !IsWord(tokens[i], "top")) return std::nullopt;
  const size_t count = NextSignificant(tokens, i);
  if (count == kNone || tokens[count].kind != TokenKind::Number) throw Error("TOP without a row count");
  std::string n = tokens[count].text;
  size_t end = count + 1;
  // Takes the space after the count too, so "SELECT TOP 5 a" becomes "SELECT a" with a single
  // space.
  if (end < tokens.size() && tokens[end].kind == TokenKind::Space) ++end;
  tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i), tokens.begin() + static_cast<std::ptrdiff_t>(end));
  return n;
}

std::vector<std::string> SelectItems(const std::vector<Token>& tokens) {
  std::vector<std::string> items;
  size_t i = NextSignificant(tokens, kNone);
  if (i == kNone || !IsWord(tokens[i], "select")) return items;
  i = NextSignificant(tokens, i);
  // "distinct(x)" gives the item "(x)".
  if (i != kNone && (IsWord(tokens[i], "distinct") || IsWord(tokens[i], "all"))) i = NextSignificant(tokens, i);
  // Steps over both TOP and its count to the first item.
  if (i != kNone && IsWord(tokens[i], "top")) i = NextSignificant(tokens, NextSignificant(tokens, i));
  int depth = 0;
  std::string item;
  for (; i != kNone && i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    // Commas and FROM count only outside parentheses, so "a, f(b, c)" gives two items.
    if (depth == 0 && (IsWord(token, "from") || (IsPunct(token, ",")))) {
      items.push_back(Trimmed(item));
      item.clear();
      if (IsWord(token, "from")) return items;
      continue;
    }
    if (IsPunct(token, "(")) ++depth;
    if (IsPunct(token, ")")) --depth;
    item += token.text;
  }
  // Without a FROM the last item is still pending here and must be added.
  if (!Trimmed(item).empty()) items.push_back(Trimmed(item));
  return items;
}

}  // namespace

RewrittenStatement RewriteStatement(std::string_view sql, char dialect, BackendKind backend) {
  const std::vector<Token> original = Tokenize(sql);
  // Any dialect other than S is treated as O.
  const Rewriter rewriter(dialect == 'S' ? 'S' : 'O', backend);
  std::vector<Token> tokens = rewriter.Calls(original);
  rewriter.Comparisons(tokens);
  const std::optional<std::string> limit = TakeTop(tokens);
  // The items come from the original tokens, so they keep the caller's spelling and not the
  // rewritten expressions.
  RewrittenStatement result{Join(tokens), SelectItems(original)};
  if (limit) {
    std::string& text = result.sql;
    // A closing semicolon must go first, or LIMIT would fall outside the statement: "SELECT TOP 5
    // a FROM t;" becomes "SELECT a FROM t LIMIT 5".
    text.erase(text.find_last_not_of(" \t\r\n;") + 1);
    text += " LIMIT " + *limit;
  }
  return result;
}

}  // namespace brev::ado
