// INI text model. Invariant: sections_[0] is the headerless block of lines
// before the first "[...]" line; every later section has a header. Lines keep
// their original text; only lines that Set writes are built anew.
#include "inifile/ini_document.h"

#include <unordered_set>

#include "codepage/codepage.h"

namespace brev::inifile {
namespace {

using brev::codepage::EqualsNoCase1252;
using brev::codepage::ToUpper1252;

// Cuts spaces and tabs only. The result points into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

// Trims first, then drops the quotes only when both ends carry the same one; the size check keeps
// a lone quote from pairing with itself. The inside is not trimmed again, so quoted padding
// survives.
std::string UnquoteValue(std::string_view raw) {
  std::string_view v = Trim(raw);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument doc;
  // This headerless block comes first, so back() below has a section to take lines even before any
  // header is met.
  doc.sections_.push_back(Section{});
  // The first line end decides for the whole document, since Serialize puts eol_ after each line,
  // including a last line that had none.
  if (size_t nl = text.find('\n'); nl != std::string_view::npos && nl > 0 && text[nl - 1] == '\r')
    doc.eol_ = "\r\n";
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::string_view t = Trim(line);
    if (!t.empty() && t.front() == '[') {
      size_t close = t.find(']');
      Section s;
      s.has_header = true;
      s.header = std::string(line);
      // The name is the trimmed text between the brackets, so "[ A ]" gives A; without a closing
      // bracket it runs to the end of the line.
      s.name = std::string(Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      doc.sections_.push_back(std::move(s));
      continue;
    }
    Line l;
    l.text = std::string(line);
    size_t eq = t.find('=');
    // Other lines are kept as text only and are not found as keys. The flag is separate from the
    // key because "=x" is a pair whose key is empty.
    if (!t.empty() && t.front() != ';' && eq != std::string_view::npos) {
      l.is_pair = true;
      l.key = std::string(Trim(t.substr(0, eq)));
    }
    doc.sections_.back().lines.push_back(std::move(l));
  }
  return doc;
}

std::string IniDocument::Serialize() const {
  std::string out;
  for (const Section& s : sections_) {
    if (s.has_header) out += s.header + eol_;
    for (const Line& l : s.lines) out += l.text + eol_;
  }
  return out;
}

const IniDocument::Section* IniDocument::Find(std::string_view section) const {
  for (const Section& s : sections_)
    if (s.has_header && EqualsNoCase1252(s.name, section)) return &s;
  return nullptr;
}

IniDocument::Section* IniDocument::Find(std::string_view section) {
  return const_cast<Section*>(static_cast<const IniDocument*>(this)->Find(section));
}

// Names are listed once each, as the first line spells them; the names seen
// are kept upper-cased in a set, so that a file with many names lists in
// time proportional to its size.
std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const Section& s : sections_)
    if (s.has_header && seen.insert(ToUpper1252(s.name)).second) names.push_back(s.name);
  return names;
}

bool IniDocument::HasSection(std::string_view section) const { return Find(section) != nullptr; }

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> keys;
  const Section* s = Find(section);
  if (!s) return keys;
  std::unordered_set<std::string> seen;
  for (const Line& l : s->lines)
    if (l.is_pair && seen.insert(ToUpper1252(l.key)).second) keys.push_back(l.key);
  return keys;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
  const Section* s = Find(section);
  if (!s) return std::nullopt;
  // The value starts after the first = of the line, so it may hold more of them: "a=b=c" gives
  // "b=c" for a.
  for (const Line& l : s->lines)
    if (l.is_pair && EqualsNoCase1252(l.key, key)) return UnquoteValue(l.text.substr(l.text.find('=') + 1));
  return std::nullopt;
}

void IniDocument::AddSection(std::string_view section) {
  if (Find(section)) return;
  Section s;
  s.has_header = true;
  s.name = std::string(section);
  s.header = "[" + s.name + "]";
  sections_.push_back(std::move(s));
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  AddSection(section);
  // Looked up only after AddSection, which may reallocate sections_ and would leave an earlier
  // pointer dangling.
  Section* s = Find(section);
  // Ends up one past the last pair, or stays 0 when the section has no keys. For the lines x=1,
  // y=2, blank, comment it is 2, so a new key goes before the blank line.
  size_t insert_at = 0;
  for (size_t i = 0; i < s->lines.size(); ++i) {
    Line& l = s->lines[i];
    if (!l.is_pair) continue;
    if (EqualsNoCase1252(l.key, key)) {
      // Rebuilt from the stored key, so the spelling of the name stays but spaces around the = do
      // not.
      l.text = l.key + "=" + std::string(value);
      return;
    }
    insert_at = i + 1;
  }
  Line l;
  l.is_pair = true;
  l.key = std::string(key);
  l.text = l.key + "=" + std::string(value);
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(insert_at), std::move(l));
}

bool IniDocument::RemoveKey(std::string_view section, std::string_view key) {
  Section* s = Find(section);
  if (!s) return false;
  for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
    if (it->is_pair && EqualsNoCase1252(it->key, key)) {
      // Only the first match goes; a later line with the same key stays and is the one Get finds
      // from then on.
      s->lines.erase(it);
      return true;
    }
  }
  return false;
}

bool IniDocument::RemoveSection(std::string_view section) {
  const Section* s = Find(section);
  if (!s) return false;
  // The pointer's distance from data() is the section's index. Find skips the headerless block, so
  // index 0 is not erased here.
  sections_.erase(sections_.begin() + (s - sections_.data()));
  return true;
}

}  // namespace brev::inifile
