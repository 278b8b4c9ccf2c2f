/*
 * Cuts text into the slots of a caller's list, which is emptied first, working on a private copy
 * whose tabs have become blanks. Both splitters append through one bounded store that reports an
 * error when the slots are full, and both stop their loops once the abort flag is set. A path
 * pattern fills the first two slots directly and appends its folders behind them.
 */
#include "engine/frame/parameters.h"

#include "engine/frame/case_tables.h"
#include "engine/frame/errors.h"
#include "engine/frame/short_strings.h"

namespace brev::engine {

namespace {

void Clear(ParameterList& out) {
  out.count = 0;
  for (std::string& slot : out.slots) slot.clear();
}

// Stores one part; false when the list is full (error 312 reported).
bool Store(ParameterList& out, std::string part) {
  if (out.count >= kParameterSlots) {
    Raise_Error(kErrorParameterLimit, part);
    return false;
  }
  out.slots[out.count++] = std::move(part);
  return true;
}

}  // namespace

void Split_Parameters(std::string_view line_in, ParameterList& out) {
  Clear(out);
  std::string line(line_in);
  Tabs_To_Blanks(line);
  std::size_t i = 0;
  while (i < line.size() && !Aborted()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    std::string part;
    if (line[i] == '=') {
      part = "=";
      ++i;
    } else if (line[i] == '"') {
      // A quote opens quoted text only at the start of a part; inside a word it is an ordinary
      // character. Without a closing quote the text runs to the end of the line.
      const std::size_t close = line.find('"', i + 1);
      const std::size_t end = close == std::string::npos ? line.size() : close;
      part = line.substr(i + 1, end - i - 1);
      i = close == std::string::npos ? line.size() : close + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '=') {
        part += static_cast<char>(Upper_Case_Char(static_cast<uint8_t>(line[i])));
        ++i;
      }
    }
    if (part.size() > kShortStringMax) part.resize(kShortStringMax);
    // Quoted empty text gives no part, so callers may take an empty word as the end of the input.
    if (!part.empty() && !Store(out, std::move(part))) return;
  }
}

void Split_Rule_Path(std::string_view pattern, ParameterList& out) {
  Clear(out);
  std::string path(pattern);
  Tabs_To_Blanks(path);
  for (char& c : path) c = static_cast<char>(Upper_Case_Char(static_cast<uint8_t>(c)));

  const std::size_t slash = path.rfind('\\');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // The last dot counts: DOCS\A.B.TXT gives the name A.B and the extension TXT, of which at most
  // nine characters are kept.
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1, 9);
  if (!extension.empty()) {
    name.resize(dot);
  } else if (!name.empty() && name.back() == '*') {
    extension = "*";  // "*" means "*.*"
  } else if (!name.empty() && name.back() == '.') {
    name.pop_back();  // an explicitly empty extension
  }
  out.slots[0] = name;
  out.slots[1] = extension;
  out.count = 2;

  // Folder parts: every non-empty part that ends before the last character.
  std::size_t start = 0;
  while (start < path.size() && !Aborted()) {
    const std::size_t end = path.find('\\', start);
    if (end == std::string::npos) break;  // the file name is not stored
    std::string part = path.substr(start, end - start);
    const bool last = end + 1 >= path.size();
    if (!part.empty() && !last && !Store(out, std::move(part))) return;
    start = end + 1;
  }
}

}  // namespace brev::engine
