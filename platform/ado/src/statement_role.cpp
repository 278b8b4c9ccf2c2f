/*
 * Sorts a statement into its role from its tokens alone, without asking a database. RoleOf drops
 * the blanks, checks the first words for the end of a transaction and hands the rest to
 * IsPlainRead, which scans the tokens and says no at the first one it cannot accept. A called name
 * found in neither word list makes the statement a change, so a gap in the lists errs towards the
 * role that is not sent again.
 */
#include "statement_role.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "sql_tokens.h"

namespace brev::ado {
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
    "current_setting",
};

// The name a call is known by: the last part of a qualified name, unquoted,
// in lower case.
std::string CalledName(const Token& word) {
  std::string name = word.text.substr(word.text.rfind('.') == std::string::npos ? 0 : word.text.rfind('.') + 1);
  // A quoted name keeps its case, so "UPPER" in quotes misses the lower-case lists and counts as
  // unknown.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') return name.substr(1, name.size() - 2);
  return LowerAscii(name);
}

// Expects the blanks already removed, since it judges a word by its direct neighbour. "select
// count(*) from t" passes; "select nextval('s')" does not.
bool IsPlainRead(const std::vector<Token>& words) {
  if (words.empty() || !IsWord(words[0], "select")) return false;
  for (size_t i = 0; i < words.size(); ++i) {
    const Token& word = words[i];
    const Token* next = i + 1 < words.size() ? &words[i + 1] : nullptr;
    // A semicolon may only be the last token.
    if (IsPunct(word, ";") && next != nullptr) return false;
    if (IsWord(word, "into")) return false;
    // FOR alone proves nothing: substring(a from 1 for 3) is still a read. Only the words that
    // begin a lock clause after it count, such as NO KEY UPDATE or KEY SHARE.
    if (IsWord(word, "for") && next != nullptr &&
        (IsWord(*next, "update") || IsWord(*next, "share") || IsWord(*next, "no") || IsWord(*next, "key")))
      return false;
    if (word.kind != TokenKind::Word || next == nullptr || !IsPunct(*next, "(")) continue;
    const std::string name = CalledName(word);
    if (!kKeywordsBeforeParenthesis.contains(name) && !kPlainFunctions.contains(name)) return false;
  }
  return true;
}

}  // namespace

StatementRole RoleOf(std::string_view sql) {
  std::vector<Token> words;
  for (Token& token : Tokenize(sql))
    if (token.kind != TokenKind::Space) words.push_back(std::move(token));
  // Empty text gets the cautious role; this also guards the access to words[0] below.
  if (words.empty()) return StatementRole::Change;
  // ROLLBACK TO goes back to a savepoint and leaves the transaction open, so it counts as a
  // change.
  const bool savepoint = words.size() > 1 && IsWord(words[1], "to");
  if (IsWord(words[0], "commit") || IsWord(words[0], "end")) return StatementRole::Commit;
  if ((IsWord(words[0], "rollback") || IsWord(words[0], "abort")) && !savepoint) return StatementRole::RollBack;
  return IsPlainRead(words) ? StatementRole::Read : StatementRole::Change;
}

}  // namespace brev::ado
