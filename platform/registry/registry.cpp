// Registry over INI files. Invariant: section names are normalised key paths
// (no outer or doubled "\"), so a key's subkeys are exactly the sections whose
// names begin with the key's name and a "\".
#include "registry/registry.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "codepage/codepage.h"
#include "inifile/file_update.h"
#include "inifile/ini_document.h"
#include "paths/paths.h"

namespace brev::registry {
namespace {

using brev::codepage::EqualsNoCase1252;
using brev::inifile::IniDocument;

// The unnamed value's line in the file.
constexpr std::string_view kDefaultValueName = "@";

// Leading and doubled backslashes are dropped as they arrive, so at most one trailing backslash is
// left to remove after the loop: "\software\\acme\" becomes "software\acme", and "\\" becomes the
// empty key. Letter case is kept, since the comparisons elsewhere ignore it.
std::string NormalizeKey(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Section names are read trimmed, so outer blanks would not survive either.
bool IsStorableKey(std::string_view key) {
  return !HasLineBreak(key) && key.find(']') == std::string_view::npos &&
         (key.empty() || (!IsBlank(key.front()) && !IsBlank(key.back())));
}

bool IsStorableName(std::string_view name) {
  // The unnamed value has to be let through first: front() and back() below need at least one
  // character. A literal "@" is refused because LineName gives that line to the unnamed value, and
  // the two would overwrite each other.
  if (name.empty()) return true;
  return !HasLineBreak(name) && name.find('=') == std::string_view::npos && name != kDefaultValueName &&
         name.front() != ';' && name.front() != '[' && !IsBlank(name.front()) && !IsBlank(name.back());
}

std::string LineName(std::string_view name) { return name.empty() ? std::string(kDefaultValueName) : std::string(name); }

// Quotes a value that reading would otherwise change (outer blanks or quotes).
std::string StoredValue(std::string_view value) {
  // An empty value is stored bare; it also has no front() or back() to look at.
  if (value.empty()) return {};
  // One pair of quotes goes around the value and inner quotes are not escaped, so "half with a
  // single leading quote is stored as ""half". Blanks or quotes in the middle need no protection:
  // a=b;c is stored as it is.
  auto special = [](char c) { return IsBlank(c) || c == '"' || c == '\''; };
  if (special(value.front()) || special(value.back())) return "\"" + std::string(value) + "\"";
  return std::string(value);
}

// True when `section` is `key` itself (exact) or lies below it.
bool IsBelow(std::string_view section, const std::string& key) {
  // A section is not below itself, so callers that also mean the key's own section look at it
  // separately. Every named section is below the empty key. The length test must precede the index
  // into the section; the backslash test keeps "Softer" from counting as a subkey of "Soft", as
  // its character at index 4 is "e".
  if (key.empty()) return !section.empty();
  return section.size() > key.size() && section[key.size()] == '\\' &&
         EqualsNoCase1252(section.substr(0, key.size()), key);
}

// Parses the file anew on each call, with nothing cached here. A file that yields no text counts
// as an empty registry.
IniDocument Load(Root root) {
  return IniDocument::Parse(brev::inifile::ReadWholeFile(RootFile(root)).value_or(""));
}

// The change is applied to the text handed over by the locked update, not to an earlier Load,
// which is what keeps another process's writes. A change that returns false leaves that text
// untouched.
bool Update(Root root, const std::function<bool(IniDocument&)>& change) {
  std::string path = RootFile(root);
  std::error_code ignored;
  // The folder may be missing before the first write. An error here is not reported; the file
  // update that follows decides the result.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  return brev::inifile::UpdateFileLocked(path, [&](std::string& text) {
    IniDocument doc = IniDocument::Parse(text);
    if (!change(doc)) return false;
    text = doc.Serialize();
    return true;
  });
}

}  // namespace

std::string RootFile(Root root) {
  if (root == Root::Machine) {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("BREVWIN_REGISTRY_MACHINE"); dir && *dir)
      return std::string(dir) + "/registry-machine.ini";
    return brev::paths::UserConfigFolder() + "/registry-machine.ini";
  }
  return brev::paths::UserConfigFolder() + "/registry-user.ini";
}

std::optional<std::string> ReadValue(Root root, std::string_view key, std::string_view name) {
  return Load(root).Get(NormalizeKey(key), LineName(name));
}

bool WriteValue(Root root, std::string_view key, std::string_view name, std::string_view value) {
  std::string section = NormalizeKey(key);
  // The checks come before Update, so a refused write creates neither folder nor file.
  if (!IsStorableKey(section) || !IsStorableName(name) || HasLineBreak(value)) return false;
  return Update(root, [&](IniDocument& doc) {
    doc.Set(section, LineName(name), StoredValue(value));
    return true;
  });
}

bool DeleteValue(Root root, std::string_view key, std::string_view name) {
  std::string section = NormalizeKey(key);
  // In the INI document a "key" is one line of a section, so RemoveKey drops a single value and
  // not a registry key.
  return Update(root, [&](IniDocument& doc) { return doc.RemoveKey(section, LineName(name)); });
}

bool CreateKey(Root root, std::string_view key) {
  std::string section = NormalizeKey(key);
  if (section.empty() || !IsStorableKey(section)) return false;
  // An existing key returns early, without rewriting the file. Parent keys get no sections of
  // their own; KeyExists finds them through their subkeys.
  if (Load(root).HasSection(section)) return true;
  return Update(root, [&](IniDocument& doc) {
    doc.AddSection(section);
    return true;
  });
}

bool KeyExists(Root root, std::string_view key) {
  std::string section = NormalizeKey(key);
  IniDocument doc = Load(root);
  if (doc.HasSection(section)) return true;
  // A key such as "Soft" may have no section while "Soft\A" has one.
  for (const std::string& name : doc.SectionNames())
    if (IsBelow(name, section)) return true;
  return false;
}

bool DeleteKey(Root root, std::string_view key) {
  std::string section = NormalizeKey(key);
  if (section.empty()) return false;  // the root itself stays
  return Update(root, [&](IniDocument& doc) {
    // The key may lack a section of its own, so removing any subkey also counts as success.
    // RemoveSection stands left of the || so that it still runs once something has been removed.
    bool removed = doc.RemoveSection(section);
    for (const std::string& name : doc.SectionNames())
      if (IsBelow(name, section)) removed = doc.RemoveSection(name) || removed;
    return removed;
  });
}

std::vector<std::string> ListValues(Root root, std::string_view key) {
  std::vector<std::string> names = Load(root).KeyNames(NormalizeKey(key));
  for (std::string& name : names)
    if (name == kDefaultValueName) name.clear();
  return names;
}

std::vector<std::string> ListSubKeys(Root root, std::string_view key) {
  std::string section = NormalizeKey(key);
  std::vector<std::string> children;
  for (const std::string& name : Load(root).SectionNames()) {
    if (!IsBelow(name, section)) continue;
    // Skips the key and its backslash, then cuts at the next one: for "Soft", the section
    // "soft\a\Y" leaves "a\Y" and gives the child "a". Under the empty key there is no prefix to
    // skip.
    std::string_view rest = std::string_view(name).substr(section.empty() ? 0 : section.size() + 1);
    std::string child(rest.substr(0, rest.find('\\')));
    bool seen = false;
    // Compared without case, so the spelling met first in the file is the one returned.
    for (const std::string& c : children) seen = seen || EqualsNoCase1252(c, child);
    if (!seen) children.push_back(child);
  }
  return children;
}

}  // namespace brev::registry
