/*
 * Turns a connection string, or a bare data source name, into the data source, user, password and
 * dialect. A text without "=" is taken whole as the name; otherwise SplitPairs fills a map under
 * lower-case keywords, and the presence of a provider decides which set of keywords is read from
 * it. The caller's user and password fill in afterwards.
 */
#include "connection_string.h"

#include <map>

#include "sqlstatements/sql_tokens.h"

namespace brev::ado {

using namespace sqlstatements;

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// keyword=value pairs separated by ";"; false when a quoted value never ends.
bool SplitPairs(std::string_view text, std::map<std::string, std::string>* pairs) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t equals = text.find('=', i);
    if (equals == std::string_view::npos) {
      // Blank text after the last ";" is fine, other text without "=" fails the whole string.
      if (!Trim(text.substr(i)).empty()) return false;
      break;
    }
    const std::string key = LowerAscii(Trim(text.substr(i, equals - i)));
    i = equals + 1;
    while (i < text.size() && text[i] == ' ') ++i;
    std::string value;
    if (i < text.size() && (text[i] == '{' || text[i] == '"' || text[i] == '\'')) {
      const char close = text[i] == '{' ? '}' : text[i];
      bool closed = false;
      for (++i; i < text.size(); ++i) {
        if (text[i] == close) {
          // A doubled closing character stands for itself: {a}}b} gives a}b.
          if (i + 1 < text.size() && text[i + 1] == close) {
            value += close;
            ++i;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        value += text[i];
      }
      if (!closed) return false;
      while (i < text.size() && text[i] == ' ') ++i;
      // Only a ";" may follow the closing character, so {a}b is refused.
      if (i < text.size() && text[i] != ';') return false;
    } else {
      const size_t end = text.find(';', i);
      value = std::string(Trim(text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i)));
      i = end == std::string_view::npos ? text.size() : end;
    }
    if (i < text.size()) ++i;  // the ";"
    if (key.empty()) return false;
    (*pairs)[key] = value;
  }
  return true;
}

// An absent keyword and an empty value look the same to the caller.
std::string Get(const std::map<std::string, std::string>& pairs, const char* key) {
  auto it = pairs.find(key);
  return it == pairs.end() ? std::string() : it->second;
}

}  // namespace

std::optional<ConnectionTarget> ParseConnectionString(std::string_view text, std::string_view user,
                                                      std::string_view password) {
  ConnectionTarget target;
  if (text.find('=') == std::string_view::npos) {
    target.data_source = Trim(text);
    target.user = user;
    target.password = password;
    // A ";" marks a broken pair list, not a name.
    if (target.data_source.empty() || target.data_source.find(';') != std::string::npos) return std::nullopt;
    return target;
  }
  std::map<std::string, std::string> pairs;
  if (!SplitPairs(text, &pairs)) return std::nullopt;
  const std::string provider = LowerAscii(Get(pairs, "provider"));
  if (!provider.empty()) {
    // Only the start is compared, so a version suffix such as ".1" does not matter.
    if (provider.rfind("msdasql", 0) == 0) {
      target.dialect = 'S';
    } else if (provider.rfind("msdaora", 0) != 0) {
      return std::nullopt;
    }
    target.data_source = Get(pairs, "data source");
    target.user = Get(pairs, "user id");
    target.password = Get(pairs, "password");
  } else {
    target.data_source = Get(pairs, "dsn");
    target.user = Get(pairs, "uid");
    target.password = Get(pairs, "pwd");
  }
  // The open call's arguments count where the string names no user.
  if (target.user.empty()) {
    target.user = user;
    // A password in the string goes before the argument, even when the user comes from the
    // argument. Where the string names a user, the password argument is not used at all.
    if (target.password.empty()) target.password = password;
  }
  if (target.data_source.empty()) return std::nullopt;
  return target;
}

}  // namespace brev::ado
