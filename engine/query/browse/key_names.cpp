/*
 * Replaces names in braces by facts about the open document, the line last read and the last find,
 * and falls back to the environment for other names. Expand_Key_Names walks the text once and asks
 * Key_Value for each name; what comes back is not scanned again, so braces inside a value stay as
 * they are.
 */
#include "engine/query/browse/key_names.h"

#include <cstdlib>

#include "engine/frame/code_pages.h"
#include "engine/frame/doc_catalogue.h"
#include "engine/frame/names.h"
#include "engine/frame/short_strings.h"
#include "engine/query/browse/document_browse.h"
#include "engine/query/find/find_state.h"

namespace brev::engine {
namespace {

constexpr std::size_t kMaxKey = 20;

// A value with a blank is quoted; a double quote inside it is escaped, so
// the value stays one argument of a command line.
std::string Quoted(const std::string& value) {
  if (value.find(' ') == std::string::npos && value.find('"') == std::string::npos) return value;
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Lower(const std::string& text) {
  std::string out = text;
  // Only A to Z change; bytes outside ASCII keep their value.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string First_Query_Word(const std::string& query) {
  std::string word = Trim_Blanks(query.substr(0, query.find(' ')));
  // Opening brackets and trailing operators are stripped: "(Tax* AND law" gives "tax". A word of
  // brackets alone becomes empty.
  word.erase(0, word.find_first_not_of('('));
  while (!word.empty() && (word.back() == '~' || word.back() == '*')) word.pop_back();
  return Lower(word);
}

std::string Key_Value(const std::string& key) {
  const std::string& path = Document_Path();
  if (key == "DISK") return path.substr(0, 1);
  if (key == "IXNAME") return Quoted(Record_Name(Document_Record()));
  if (key == "DIR") {
    const std::string folder = Directory_Part(path);
    // The first two characters, the drive and its colon, are left out; a shorter folder gives an
    // empty value.
    return Quoted(folder.size() > 2 ? folder.substr(2) : std::string());
  }
  if (key == "NAME") {
    const std::string name = File_Name_Part(path);
    // Cut at the first dot, so REPORT.V2.DOC gives REPORT.
    return Quoted(name.substr(0, name.find('.')));
  }
  if (key == "EXT") return File_Extension(path).substr(0, 9);
  if (key == "PATH") return Quoted(path);
  if (key == "PAGE") {
    const std::int32_t line = Last_Line_Read();
    // Without an open document, pages or a line read so far there is no page to look up, and the
    // first page stands in.
    if (!Document_Is_Open() || !Document_Has_Pages() || line < 1) return "1";
    return std::to_string(Get_Line_Page_Number(line));
  }
  if (key == "LINENO") {
    const std::int32_t line = Last_Line_Read();
    return Document_Is_Open() && line > 0 ? std::to_string(line) : "1";
  }
  if (key == "QUERY") return Lower(Trim_Blanks(Find().last_query));
  if (key == "QUERY1") return First_Query_Word(Find().last_query);
  const char* value = std::getenv(key.c_str());
  // An unset or empty variable leaves the key in the text, in the upper case it was looked up in:
  // "{foo}" comes back as "{FOO}".
  if (value != nullptr && *value != '\0') return value;
  return "{" + key + "}";
}

}  // namespace

std::string Expand_Key_Names(const std::string& text, std::size_t max_length) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') {
      result += text[i];
      continue;
    }
    const std::size_t close = text.find('}', i + 1);
    // Without a closing brace the rest of the text is taken as the key, which also ends the loop.
    const std::size_t end = close == std::string::npos ? text.size() : close;
    const std::string key = Upper_Case_String(text.substr(i + 1, end - i - 1)).substr(0, kMaxKey);
    result += Key_Value(key);
    i = end;
  }
  return result.substr(0, max_length);
}

}  // namespace brev::engine
