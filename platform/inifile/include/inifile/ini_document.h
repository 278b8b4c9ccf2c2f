// An INI text held as its lines, so that rewriting one value keeps every other
// line (comments, order, spelling of names, line ends) as it was.
//
// Section and key names compare without case (Windows-1252 letters). Where a
// name occurs twice, the first occurrence counts, as the profile calls did.
// Values are read trimmed, with one pair of enclosing quotes (" or ') removed.
// CRLF and LF files are both read; a rewrite keeps the file's own line end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brev::inifile {

class IniDocument {
 public:
  static IniDocument Parse(std::string_view text);
  std::string Serialize() const;

  std::vector<std::string> SectionNames() const;
  bool HasSection(std::string_view section) const;
  // Keys of the section in file order (empty when the section is missing).
  std::vector<std::string> KeyNames(std::string_view section) const;
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;

  // Replaces the value of an existing key in place, or adds the key after the
  // last key of the section (the section is added at the end when missing).
  // The value is written as given: callers keep CR and LF out of names and values.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Adds an empty section when there is none of that name.
  void AddSection(std::string_view section);
  bool RemoveKey(std::string_view section, std::string_view key);
  // Removes the section's header and every line up to the next section.
  bool RemoveSection(std::string_view section);

 private:
  struct Line {
    std::string text;
    std::string key;  // empty for comments and blank lines
    bool is_pair = false;
  };
  struct Section {
    std::string name;
    bool has_header = false;  // false only for the lines before the first section
    std::string header;
    std::vector<Line> lines;
  };

  Section* Find(std::string_view section);
  const Section* Find(std::string_view section) const;

  std::vector<Section> sections_;
  std::string eol_ = "\n";
};

// Value as the profile calls read it: trimmed, one pair of quotes removed.
std::string UnquoteValue(std::string_view raw);

}  // namespace brev::inifile
