#include "sqlstatements/statement_role.h"

#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "sqlstatements/sql_tokens.h"

namespace brev::sqlstatements {

const std::vector<ProviderFunction> kProviderFunctions = {
    {"hextochar", "text", "text", "SELECT convert_from(decode($1, 'hex'), 'WIN1252')"},
    {"hextoraw", "text", "text", "SELECT rtrim(convert_from(decode($1, 'hex'), 'WIN1252'), ' ')"},
    {"rawtohex", "text", "text", "SELECT upper(encode(convert_to($1, 'WIN1252'), 'hex'))"},
    {"rawtohex", "numeric", "text", "SELECT public.rawtohex($1::text)"},
    {"numfield", "numeric, integer", "text",
     "SELECT CASE WHEN $1 >= 0 AND $1 = trunc($1) THEN lpad(trunc($1)::text, greatest($2, length(trunc($1)::text)), "
     "'0') ELSE $1::text END"},
};

namespace {

// Words that stand before "(" in a statement without calling anything.
const std::unordered_set<std::string> kKeywordsBeforeParenthesis = {
    "all", "and", "any", "array", "as", "between", "by", "case", "distinct", "else", "except", "exists",
    "filter", "from", "having", "ilike", "in", "intersect", "is", "join", "lateral", "like", "not", "on",
    "or", "over", "row", "select", "some", "then", "union", "using", "values", "when", "where", "within",
};

// Functions without effects: the provider's own (made by the SQL access
// layer) and the built-in ones its statements and their callers use.
const std::unordered_set<std::string> kPlainFunctions = {
    "hextochar", "hextoraw", "rawtohex", "numfield",                                   // the provider's
    "count", "sum", "min", "max", "avg",                                               // aggregates
    "upper", "lower", "trim", "ltrim", "rtrim", "btrim", "substr", "substring", "length", "char_length",
    "lpad", "rpad", "replace", "position", "strpos", "concat", "left", "right", "convert_from", "convert_to",
    "encode", "decode", "to_char", "to_number", "to_date", "to_timestamp",            // text
    "abs", "round", "trunc", "floor", "ceil", "ceiling", "mod",                        // numbers
    "coalesce", "nullif", "greatest", "least", "cast", "extract", "date_part", "date_trunc",
    "current_setting", "current_schema", "quote_ident", "to_regclass",                // the session, names
};

// The built-in operators without effects.
const std::unordered_set<std::string> kPlainOperators = {
    "=", "<>", "!=", "<", ">", "<=", ">=", "+", "-", "*", "/", "%", "||",
};

// Words that make a statement a change wherever they stand outside a literal.
const std::unordered_set<std::string> kChangingWords = {"into", "insert", "update", "delete", "merge"};

// Reserved words, never a relation's name (the rest may be one).
const std::unordered_set<std::string> kReserved = {
    "all", "and", "any", "array", "as", "asc", "between", "both", "by", "case", "cast", "cross", "desc", "distinct",
    "else", "end", "except", "exists", "false", "fetch", "from", "full", "group", "having", "ilike", "in", "inner",
    "intersect", "is", "join", "lateral", "leading", "left", "like", "limit", "not", "null", "offset", "on", "only",
    "or", "order", "outer", "right", "select", "similar", "some", "then", "trailing", "true", "union", "using",
    "when", "where", "with",
};

bool IsProvider(const std::string& name) {
  for (const ProviderFunction& function : kProviderFunctions)
    if (name == function.name) return true;
  return false;
}

bool Quoted(const std::string& part) { return part.size() >= 2 && part.front() == '"'; }

// A name as the server takes it: a quoted one as written (doubled quotes
// undone), any other in lower case.
std::string NameOf(const std::string& part) {
  if (!Quoted(part)) return LowerAscii(part);
  std::string name;
  for (size_t i = 1; i + 1 < part.size(); ++i) {
    name += part[i];
    if (part[i] == '"' && part[i + 1] == '"') ++i;
  }
  return name;
}

// The parts of a qualified name as written: abc."x.y".z is abc, "x.y", z.
std::vector<std::string> Parts(const std::string& text) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == '.' && !quoted) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

struct Names {
  std::set<std::string> relations, functions, operators, types;
  bool provider = false;

  void Add(const Names& other) {
    relations.insert(other.relations.begin(), other.relations.end());
    functions.insert(other.functions.begin(), other.functions.end());
    operators.insert(other.operators.begin(), other.operators.end());
    types.insert(other.types.begin(), other.types.end());
  }
};

// The operators a keyword stands for, which the server finds by their names.
void KeywordOperators(const std::string& word, Names* names) {
  const auto add = [names](std::initializer_list<const char*> operators) {
    for (const char* name : operators) names->operators.insert(name);
  };
  if (word == "in" || word == "case" || word == "distinct") add({"=", "<>"});
  if (word == "between") add({"<", ">", "<=", ">="});
  if (word == "like") add({"~~", "!~~"});
  if (word == "ilike") add({"~~*", "!~~*"});
  if (word == "similar") add({"~", "!~"});
}

// Whether the SELECT of `words` (its tokens less the blanks) is a plain read
// by its text, its names collected in `names`; `provider_body`: the body of
// one of the provider's functions, which may call another by its schema.
bool PlainByText(const std::vector<Token>& words, Names* names, bool provider_body) {
  if (words.empty() || !IsWord(words[0], "select")) return false;
  std::vector<bool> casts;  // each open parenthesis: whether it is CAST's
  size_t type_at = std::string::npos;
  for (size_t i = 0; i < words.size(); ++i) {
    const Token& word = words[i];
    const Token* next = i + 1 < words.size() ? &words[i + 1] : nullptr;
    const Token* previous = i > 0 ? &words[i - 1] : nullptr;
    if (word.kind == TokenKind::String || word.kind == TokenKind::Number || word.kind == TokenKind::Hex ||
        word.kind == TokenKind::Quoted)
      continue;
    if (word.kind == TokenKind::Punct) {
      const std::string& text = word.text;
      if (text == ";") {
        if (next != nullptr) return false;
      } else if (text == "(") {
        casts.push_back(previous != nullptr && IsWord(*previous, "cast"));
      } else if (text == ")") {
        if (!casts.empty()) casts.pop_back();
      } else if (text == "::") {
        if (next == nullptr || next->kind != TokenKind::Word) return false;
        type_at = i + 1;
      } else if (text == "$") {
        if (next == nullptr || next->kind != TokenKind::Number) return false;  // $1: a parameter
      } else if (text == "*" && previous != nullptr &&
                 (IsPunct(*previous, "(") || IsPunct(*previous, ",") || IsWord(*previous, "select") ||
                  IsWord(*previous, "distinct") || IsWord(*previous, "all"))) {
        // every column, not an operator
      } else if (text != "," && text != "[" && text != "]" && text != "." && text != ":") {
        if (!kPlainOperators.contains(text)) return false;
        names->operators.insert(text == "!=" ? "<>" : text);
      }
      continue;
    }
    if (word.kind != TokenKind::Word) return false;
    // "#" is an operator to the server, never part of a name.
    if (word.text.find('#') != std::string::npos) return false;
    const std::vector<std::string> parts = Parts(word.text);
    const bool keyword = parts.size() == 1 && !Quoted(parts[0]);
    const std::string name = NameOf(parts.back());
    if (keyword) {
      if (kChangingWords.contains(name)) return false;
      if (name == "for" && next != nullptr &&
          (IsWord(*next, "update") || IsWord(*next, "share") || IsWord(*next, "no") || IsWord(*next, "key")))
        return false;
      KeywordOperators(name, names);
      if (name == "as" && !casts.empty() && casts.back()) {
        type_at = i + 1;
        continue;
      }
    }
    const bool in_catalogue = parts.size() == 2 && NameOf(parts[0]) == "pg_catalog";
    const bool typed_literal =
        next != nullptr && (next->kind == TokenKind::String || next->kind == TokenKind::Quoted);
    if (type_at == i || typed_literal) {
      // A type (a literal of it is made by its input function, a domain's
      // checks included), or a keyword before a literal (LIKE 'a%').
      if (keyword)
        names->types.insert(name);
      else if (!in_catalogue)
        return false;
      continue;  // a "(" after a type holds its modifiers (varchar(40))
    }
    if (next != nullptr && IsPunct(*next, "(")) {
      if (keyword && kKeywordsBeforeParenthesis.contains(name)) continue;
      if (in_catalogue && kPlainFunctions.contains(name) && !IsProvider(name)) continue;
      const bool own = provider_body && parts.size() == 2 && NameOf(parts[0]) == "public" && IsProvider(name);
      if (!own && (parts.size() != 1 || !kPlainFunctions.contains(name))) return false;
      names->functions.insert(name);
      names->provider = names->provider || IsProvider(name);
      continue;
    }
    // A name: of a relation, a column, an alias or a keyword. The last part
    // of a qualified one (or one after a parenthesis, "(t).f") the server
    // takes for a call of a function of that name when no column has it.
    if (previous != nullptr && IsPunct(*previous, ".")) {
      names->functions.insert(name);
      continue;
    }
    if (parts.size() >= 2 && parts.back() != "*") names->functions.insert(name);
    if (!(keyword && kReserved.contains(name))) names->relations.insert(parts[0]);
    if (parts.size() >= 2 && parts[1] != "*") names->relations.insert(parts[0] + "." + parts[1]);
  }
  return true;
}

std::vector<Token> Significant(std::string_view sql) {
  std::vector<Token> words;
  for (Token& token : Tokenize(sql))
    if (token.kind != TokenKind::Space) words.push_back(std::move(token));
  return words;
}

// The names the provider's functions use, which a statement that calls one
// uses too.
const std::optional<Names>& ProviderBodyNames() {
  static const std::optional<Names> names = []() -> std::optional<Names> {
    Names all;
    for (const ProviderFunction& function : kProviderFunctions)
      if (!PlainByText(Significant(function.body), &all, true)) return std::nullopt;
    return all;
  }();
  return names;
}

// COMMIT, END, ROLLBACK, ABORT [WORK | TRANSACTION] [AND [NO] CHAIN] [;],
// or nothing when the statement is no end of the transaction.
std::optional<StatementReading> TransactionEnd(const std::vector<Token>& words) {
  StatementReading reading;
  if (IsWord(words[0], "commit") || IsWord(words[0], "end"))
    reading.role = StatementRole::Commit;
  else if (IsWord(words[0], "rollback") || IsWord(words[0], "abort"))
    reading.role = StatementRole::RollBack;
  else
    return std::nullopt;
  const auto is = [&words](size_t i, const char* word) { return i < words.size() && IsWord(words[i], word); };
  size_t i = 1;
  if (is(i, "work") || is(i, "transaction")) ++i;
  if (is(i, "and") && is(i + 1, "chain")) {
    reading.chain = true;
    i += 2;
  } else if (is(i, "and") && is(i + 1, "no") && is(i + 2, "chain")) {
    i += 3;
  }
  if (i < words.size() && IsPunct(words[i], ";")) ++i;
  // COMMIT PREPARED 'x', ROLLBACK TO s, or more statements after it.
  if (i != words.size()) return StatementReading{};
  return reading;
}

std::vector<std::string> Listed(const std::set<std::string>& names) { return {names.begin(), names.end()}; }

}  // namespace

StatementReading ReadingOf(std::string_view sql) {
  const std::vector<Token> words = Significant(sql);
  if (words.empty()) return {};
  if (std::optional<StatementReading> end = TransactionEnd(words)) return *end;
  Names names;
  if (!PlainByText(words, &names, false)) return {};
  if (names.provider) {
    if (!ProviderBodyNames()) return {};
    names.Add(*ProviderBodyNames());
  }
  StatementReading reading;
  reading.role = StatementRole::Read;
  reading.names = {Listed(names.relations), Listed(names.functions), Listed(names.operators), Listed(names.types)};
  return reading;
}

}  // namespace brev::sqlstatements
