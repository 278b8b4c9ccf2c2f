// Reader, writer and rule list of TARQ.CFG.
#include "engine/frame/index_config.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <tuple>
#include <utility>

#include "engine/frame/case_tables.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/control_files.h"
#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/host_path.h"
#include "engine/frame/input_file.h"
#include "engine/frame/neighbours.h"
#include "engine/frame/parameters.h"
#include "engine/frame/short_strings.h"

namespace brev::engine {
namespace {

// Further names rules may give a format, beside each row's keyword.
struct FormatAlias {
  std::string_view keyword;
  std::uint8_t ordinal;
};
// Spelled in upper case because Format_Keyword_Ordinal compares them with the upper-cased keyword,
// after the rows' own keywords. Rule_To_Text writes the row's keyword, so a rule read under an
// alias is stored under the format's own name.
constexpr FormatAlias kFormatAliases[] = {
    {"MS", format::kManuscript}, {"OAII", format::kOpenAccess}, {"QA", format::kQaWrite},
    {"WORDSTAR", format::kWordStar}, {"FORMATTED", format::kAscii},
};

// The row that offers a choice entry; nullptr for none.
constexpr const DocumentFormat* Choice_Row(int entry) {
  // An entry below 1 finds no row even if a row carries choice 0; 0 is also what
  // Format_Choice_Entry gives for an unknown format.
  for (const DocumentFormat& row : kDocumentFormats)
    if (entry >= 1 && row.choice == entry) return &row;
  return nullptr;
}

// The position is the language number, so 2 is Korean and 6 Arabic. The reader searches exactly
// seven names and the writer indexes by number; a change of order or count must be carried into
// both.
constexpr const char* kLanguageNames[] = {"European", "InsignifAccents", "Korean", "Chinese",
                                          "ChineseHK", "Japanese", "Arabic"};

struct OptionFlag {
  const char* word;
  std::uint16_t flag;
};
// ANSI carries flag 0: the word is accepted but leaves the rule's flags as they are, where an
// unlisted word raises error 647. IDENT is not listed because the reader handles it together with
// the parameter that follows it.
constexpr OptionFlag kOptionFlags[] = {
    {"VENTURA", rule_flag::kVentura}, {"HARDSPACED", rule_flag::kHardSpaced},
    {"WIDELINES", rule_flag::kWideLines}, {"DOUBLESPACED", rule_flag::kDoubleSpaced},
    {"WYSIWYG", rule_flag::kWysiwyg}, {"FULLREC", rule_flag::kFullRec},
    {"ANSI", 0}, {"OEM", rule_flag::kOem}, {"HTML", rule_flag::kHtml},
};
// The order in which the writer gives the options.
constexpr OptionFlag kWrittenOptions[] = {
    {"VENTURA ", rule_flag::kVentura}, {"HARDSPACED ", rule_flag::kHardSpaced},
    {"DOUBLESPACED ", rule_flag::kDoubleSpaced}, {"WIDELINES ", rule_flag::kWideLines},
    {"WYSIWYG ", rule_flag::kWysiwyg}, {"FULLREC ", rule_flag::kFullRec},
    {"OEM ", rule_flag::kOem}, {"HTML ", rule_flag::kHtml},
};

// An empty prefix matches any text; Make_Area_Relative relies on this for an area without a drive
// root.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The rest of a line after its first n characters, TABs as blanks, trimmed.
std::string RestOfLine(std::string_view line, std::size_t n) {
  // The line is trimmed before n is applied, so n counts from the keyword's first letter. With n =
  // 4, "  LOAD x" leaves " x" and then "x"; a line no longer than n gives an empty string.
  std::string text(line);
  Tabs_To_Blanks(text);
  text = Trim_Blanks(text);
  return Trim_Blanks(n < text.size() ? std::string_view(text).substr(n) : std::string_view());
}

// False for empty text or a conversion error. Callers then put in their own default, such as 1 for
// AUTOINDEXBACKUP and 162 for WIDEMEANS, so a bad number in those lines raises no error here.
bool ParseNumber(std::string_view text, std::int32_t& value) {
  if (text.empty()) return false;
  std::int16_t error_position = 0;
  Short_String_To_Long(text, value, error_position);
  return error_position == 0;
}

// Callers read slot 0 as the name, slot 1 as the extension and the slots from 2 up to the count as
// the folders.
ParameterList SplitPath(std::string_view path) {
  ParameterList parts;
  Split_Rule_Path(path, parts);
  return parts;
}

// Class 2 is a significant character, 1 an insignificant one and 0 the rest, the same values the
// SIGNIFICANT and INSIGNIFICANT lines set. The upper ranges step over 215 and 247, which stay 0.
std::array<std::uint8_t, 256> BuildDefaultClasses() {
  std::array<std::uint8_t, 256> table{};
  auto set = [&](int from, int to, std::uint8_t cls) {
    for (int c = from; c <= to; ++c) table[static_cast<std::size_t>(c)] = cls;
  };
  set('0', '9', 2);
  set('A', 'Z', 2);
  set('a', 'z', 2);
  for (int c : {138, 140, 154, 156, 159}) table[static_cast<std::size_t>(c)] = 2;
  set(192, 214, 2);
  set(216, 246, 2);
  set(248, 255, 2);
  for (int c : {39, 47, 95, 96, 145, 146}) table[static_cast<std::size_t>(c)] = 1;
  return table;
}

std::string AreaRoot(char letter) { return std::string(1, letter) + ":\\"; }

// Moves the rules written before the first UNDER line (the HERE area) to the
// front of the area of the index folder: its drive, or NETWORK with a leading
// "." folder for a network folder.
void Place_Here_Rules(IndexConfig& config) {
  // Takes the last HERE rule each turn and puts it at the front of the target area, which keeps
  // the order: of rules A and B, B moves first and A then goes in before it. Delete_Rule clears
  // in_use with the last rule, and that ends the loop.
  while (config.areas[kAreaHere].in_use) {
    // Copied before the list changes, since the insertion below shifts the rules behind it and may
    // move them all in memory.
    Config_Rule rule = config.rules[static_cast<std::size_t>(config.areas[kAreaHere].last - 1)];
    if (StartsWith(config.folder, "\\\\")) {
      // Matches the leading ".\" that Make_Area_Relative puts before a path in the network area,
      // so that rule and file split alike.
      rule.folders.insert(rule.folders.begin(), ".");
      if (rule.folders.size() > kMaxRuleFolders) rule.folders.resize(kMaxRuleFolders);
      config.current_area = kAreaNetwork;
    } else {
      const char letter = config.folder.empty() ? 'C' : static_cast<char>(Ansi_Upper_Char(static_cast<std::uint8_t>(config.folder[0])));
      if (letter < 'A' || letter > 'Z') break;  // a folder without a drive keeps its HERE rules
      config.current_area = Area_Of_Drive(letter);
    }
    const Rule_Area& target = config.areas[static_cast<std::size_t>(config.current_area)];
    // Position 0 lets Insert_Rule append at the end of the list when the target area has no rules
    // yet.
    Insert_Rule(config, target.in_use ? target.first : 0, std::move(rule));
    // Delete_Rule shortens the current area, so HERE must be current again before the old copy of
    // the rule is removed.
    config.current_area = kAreaHere;
    // The insertion moved the HERE area up by one when it went in before it.
    Delete_Rule(config, config.areas[kAreaHere].last);
  }
}

}  // namespace

const std::array<std::uint8_t, 256>& Default_Character_Classes() {
  static const std::array<std::uint8_t, 256> table = BuildDefaultClasses();
  return table;
}

// Takes its own copy of the default table, so the character lines of one configuration leave the
// shared defaults untouched.
IndexConfig::IndexConfig() : char_class(Default_Character_Classes()) {}

IndexConfig& Config() { return State().Part<IndexConfig>(); }

// Gives 0 for an unknown keyword, which callers treat as an error. Rows without a keyword are
// passed over; otherwise an empty keyword would match them.
std::uint8_t Format_Keyword_Ordinal(std::string_view keyword) {
  const std::string upper = Upper_Case_String(keyword);
  for (const DocumentFormat& row : kDocumentFormats)
    if (!row.keyword.empty() && upper == row.keyword) return row.number;
  for (const FormatAlias& alias : kFormatAliases)
    if (upper == alias.keyword) return alias.ordinal;
  return 0;
}

std::string Format_Ordinal_Keyword(std::uint8_t ordinal) {
  const DocumentFormat* row = Document_Format(ordinal);
  return row == nullptr ? std::string() : std::string(row->keyword);
}

// The external format's name comes from the engine state instead of the constant table, so it can
// differ from one run to the next.
std::string Format_Choice_Display_Name(int entry) {
  const DocumentFormat* row = Choice_Row(entry);
  if (row == nullptr) return "?Format?";
  if (row->number == format::kExternal) return External_Format_Names().display;
  return std::string(row->display);
}

std::uint8_t Format_Choice_Ordinal(int entry) {
  const DocumentFormat* row = Choice_Row(entry);
  return row == nullptr ? 0 : row->number;
}

std::string Format_Choice_Keyword(int entry) {
  const DocumentFormat* row = Choice_Row(entry);
  return row == nullptr ? std::string() : std::string(row->keyword);
}

ExternalFormatNames& External_Format_Names() { return State().Part<ExternalFormatNames>(); }

int Format_Choice_Entry(std::uint8_t ordinal) {
  const DocumentFormat* row = Document_Format(ordinal);
  return row == nullptr ? 0 : row->choice;
}

// Brings a path into the form in which the current area's rules are split. In the area of drive C,
// "C:\DOCS\A.TXT" becomes ".\DOCS\A.TXT". An area that is neither parent, HERE nor a drive has an
// empty prefix, so the whole path gets ".\" in front; in the parent area only a leading backslash
// is dropped.
std::string Make_Area_Relative(const IndexConfig& config, const std::string& path) {
  std::string prefix;
  bool never = false;
  if (config.current_area == kAreaParent) {
    never = true;
  } else if (config.current_area == kAreaHere) {
    prefix = AreaRoot(config.folder.empty() ? 'C' : config.folder[0]);
  } else if (config.current_area >= kAreaA) {
    prefix = AreaRoot(static_cast<char>('A' + config.current_area - kAreaA));
  }
  if (!never && StartsWith(Upper_Case_String(path), Upper_Case_String(prefix))) return ".\\" + path.substr(prefix.size());
  if (!path.empty() && path[0] == '\\') return path.substr(1);
  return path;
}

// Positions count from 1 and the rule joins config.current_area, so the caller sets that area
// first. The rules of an area lie side by side in the one list, and each area's first and last
// must follow every insertion.
void Insert_Rule(IndexConfig& config, int position, Config_Rule rule) {
  const int count = static_cast<int>(config.rules.size());
  Rule_Area& current = config.areas[static_cast<std::size_t>(config.current_area)];
  // Position 0 means behind the last rule of the current area, or at the end of the list when that
  // area is empty.
  if (position == 0) position = (current.in_use ? current.last : count) + 1;
  if (position < 1 || position > count + 1) {
    Raise_Internal_Error("HRConfig-01 " + std::to_string(position) + " " + std::to_string(count));
    return;
  }
  config.rules.insert(config.rules.begin() + (position - 1), std::move(rule));
  if (current.in_use) {
    ++current.last;
  } else {
    current = {true, position, position};
  }
  for (int a = kAreaNetwork; a < kRuleAreas; ++a) {
    if (a == config.current_area) continue;
    Rule_Area& area = config.areas[static_cast<std::size_t>(a)];
    // Areas that begin at or behind the new rule move up by one. With area A at 1-2 and B at 3-3,
    // appending to A uses position 3 and leaves A at 1-3 and B at 4-4. A first of 0 marks an area
    // not yet opened.
    if (area.first != 0 && area.first >= position) {
      ++area.first;
      ++area.last;
    }
  }
}

// The position must lie in config.current_area, because that area is the one shortened, whatever
// rule is erased.
void Delete_Rule(IndexConfig& config, int position) {
  const int count = static_cast<int>(config.rules.size());
  if (position < 1 || position > count) {
    Raise_Internal_Error("HRConfig-02");
    return;
  }
  config.rules.erase(config.rules.begin() + (position - 1));
  Rule_Area& current = config.areas[static_cast<std::size_t>(config.current_area)];
  --current.last;
  for (int a = kAreaNetwork; a < kRuleAreas; ++a) {
    if (a == config.current_area) continue;
    Rule_Area& area = config.areas[static_cast<std::size_t>(a)];
    // The current area's last is already lowered here, so an area behind it compares greater and
    // one before it does not. With A at 1-3 and B at 4-4, deleting rule 2 gives A 1-2 and, as 4 >
    // 2, B 3-3.
    if (area.last > current.last) {
      --area.first;
      --area.last;
    }
  }
  // Done after the loop, which still needs current.last. Resetting the whole entry also clears
  // in_use, so a later insertion starts the area afresh.
  if (current.last < current.first) current = {};
}

std::string Rule_To_Text(const Config_Rule& rule, bool quoted) {
  std::string text = Format_Ordinal_Keyword(rule.format);
  // Pads the keyword to 15 characters so the paths line up; a longer keyword is not cut, and the
  // blank added next still separates it.
  text.resize(std::max<std::size_t>(text.size(), 15), ' ');
  text += ' ';
  std::string path;
  for (const std::string& folder : rule.folders) {
    // Match_Rule_Folders steps over ".", so leaving it out keeps the rule's meaning. As the sole
    // folder it has to stay: a rule without folders matches files in every folder.
    if (folder == "." && rule.folders.size() > 1) continue;
    path += folder + "\\";
  }
  path += rule.name_pattern + "." + rule.extension_pattern;
  if (quoted && path.find(' ') != std::string::npos) path = "\"" + path + "\"";
  text += path + "    ";
  for (const OptionFlag& option : kWrittenOptions)
    if (rule.flags & option.flag) text += option.word;
  if (rule.flags & rule_flag::kIdent) {
    text += "IDENT";
    if (!rule.ident.empty()) text += " " + rule.ident;
  }
  // An XML rule keeps its identifier without setting kIdent, which the reader sets for dBase rules
  // alone, so it is recognized here by its format.
  if (rule.format == format::kXml && !rule.ident.empty()) text += " IDENT " + rule.ident;
  return Cut_To_Length(text, 255);
}

// Gives a rule for a rule line; a setting line changes config and returns nullopt, as blank and
// comment lines do. Errors are raised on the side, so nullopt does not tell failure from success,
// and a rule with an unknown option is still returned after error 647.
std::optional<Config_Rule> Parse_Config_Line(IndexConfig& config, std::string_view line_in) {
  // Depends on the VERSION line read so far: while the version is below 6 each line is converted
  // from the OEM character set. That is why the writer puts "Version 6" first.
  const std::string line = config.version < 6 ? Oem_To_Ansi(line_in) : std::string(line_in);
  ParameterList p;
  Split_Parameters(line, p);
  if (p.count == 0 || p.slots[0][0] == '*') return std::nullopt;
  const std::string& keyword = p.slots[0];
  const std::string& second = p.slots[1];
  std::int32_t number = 0;

  if (keyword == "UNDER") {
    if (p.count < 2) {
      Raise_Error(645, "UNDER");
      return std::nullopt;
    }
    if (second == "HERE") {
      config.current_area = kAreaHere;
    } else if (second == "..") {
      config.current_area = kAreaParent;
    } else if (second == "NETWORK") {
      config.current_area = kAreaNetwork;
    } else {
      const int count = static_cast<int>(config.rules.size());
      // Ends the running area at the rules read so far and opens the drive's area behind them:
      // after 4 rules, last = 4 and the new first = 5. The new area is marked in use only when
      // Insert_Rule adds a rule to it.
      config.areas[static_cast<std::size_t>(config.current_area)].last = count;
      if (second[0] >= 'A' && second[0] <= 'Z') {
        config.current_area = Area_Of_Drive(second[0]);
      } else {
        Raise_Error(648, second);
      }
      config.areas[static_cast<std::size_t>(config.current_area)].first = count + 1;
    }
  } else if (keyword == "NAME") {
    // Taken from the line and not from the split parameters, so blanks inside the name survive.
    config.index_name = Cut_To_Length(RestOfLine(line, 5), 40);
  } else if (keyword == "LOAD") {
    config.access_module = RestOfLine(line, 4);
  } else if (keyword == "STATIC") {
    // Stored in upper case, without quotes and with a closing backslash, because Is_Static_Path
    // compares whole strings for equality.
    std::string folder = Trim_Blanks(Upper_Case_String(RestOfLine(line, 7)));
    if (!folder.empty() && folder.front() == '"') folder.erase(0, 1);
    if (!folder.empty() && folder.back() == '"') folder.pop_back();
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    for (std::string& slot : config.statics) {
      if (slot.empty()) {
        slot = folder;
        break;
      }
    }
    config.statics_used = true;
  } else if (keyword == "SIGNIFICANT") {
    // The line replaces the former list, so class 2 is first taken from everything but the ASCII
    // letters. Digits therefore lose it too unless the line names them, and the writer lists them
    // for that reason.
    for (int c = 0; c < 256; ++c)
      if (!Is_Ascii_Letter(c) && config.char_class[static_cast<std::size_t>(c)] == 2) config.char_class[static_cast<std::size_t>(c)] = 0;
    for (unsigned char c : RestOfLine(line, 12)) config.char_class[c] = 2;
  } else if (keyword == "INSIGNIFICANT") {
    // Clears the former class 1 first, so the line is a complete list and not an addition. A
    // character named in both lists gets the class of the line read last.
    for (auto& cls : config.char_class)
      if (cls == 1) cls = 0;
    for (unsigned char c : RestOfLine(line, 14)) config.char_class[c] = 1;
  } else if (keyword == "CONCURRENT") {
    // The switch keywords from here on act by being present; the word behind them, "Set" in the
    // writer's form, is not looked at.
    config.concurrent = true;
  } else if (keyword == "DATERECOGNITION") {
    config.date_recognition = true;
  } else if (keyword == "NUMBERRECOGNITION") {
    config.number_recognition = true;
  } else if (keyword == "SUMMARYINDEXING") {
    config.summary_indexing = true;
  } else if (keyword == "DOTHANDLING") {
    config.dot_handling = true;
  } else if (keyword == "FILENAMEINDEXING") {
    config.file_name_indexing = true;
  } else if (keyword == "ANNOTATIONINDEXING") {
    config.annotation_indexing = true;
  } else if (keyword == "NUMBERSCOMMON") {
    config.numbers_common = true;
  } else if (keyword == "FOREIGNFILESYSTEM") {
    config.foreign_file_system = true;
  } else if (keyword == "FUZZYPRECOMPENSATION") {
    config.fuzzy_precompensation = true;
  } else if (keyword == "IMAGESWITHDOCS") {
    config.images_with_docs = true;
  } else if (keyword == "METATITLES") {
    config.meta_titles = true;
  } else if (keyword == "NATIVELONGFILENAMES") {
    config.native_long_file_names = true;
  } else if (keyword == "NATIVESHORTFILENAMES") {
    config.native_long_file_names = false;
  } else if (keyword == "AUTOINDEXBACKUP") {
    config.auto_index_backups = static_cast<std::int16_t>(ParseNumber(second, number) ? number : 1);
  } else if (keyword == "CLOSEINDEXEVERY") {
    // One line sets one limit, chosen by its third word, so limits on both documents and words
    // take two lines. A missing or bad number counts as 0, for which the writer gives no line.
    if (!ParseNumber(second, number)) number = 0;
    if (p.slots[2] == "DOCS") {
      config.close_every_docs = number;
    } else if (p.slots[2] == "WORDS") {
      config.close_every_words = number;
    } else {
      Raise_Error(646, p.slots[2]);
    }
  } else if (keyword == "TITLEAFTER") {
    config.title_after = ParseNumber(second, number) ? number : 0;
    // The high byte holds the low 8 bits of title_after (300 gives 44) and the low byte the
    // character sum of TITLECONTAINS. Each of the two lines keeps the other's half, so they may
    // come in either order.
    config.title_settings = static_cast<std::uint16_t>((config.title_settings & 0x00FF) | ((config.title_after & 0xFF) << 8));
  } else if (keyword == "LATENCY") {
    config.latency = static_cast<std::int16_t>(ParseNumber(second, number) ? number : 0);
  } else if (keyword == "VERSION") {
    config.version = static_cast<std::int16_t>(ParseNumber(second, number) ? number : 0);
  } else if (keyword == "WIDEMEANS") {
    config.wide_width = ParseNumber(second, number) ? number : 162;
  } else if (keyword == "FRONTPAGE") {
    config.front_page = RestOfLine(line, 9);
  } else if (keyword == "TITLECONTAINS") {
    config.title_contains = Cut_To_Length(Upper_Case_String(RestOfLine(line, 14)), 100);
    // Sums the upper-cased and cut text, so spelling in lower case gives the same value: "ab" and
    // "AB" both give 65 + 66 = 131. The sum is reduced to 8 bits.
    unsigned sum = 0;
    for (unsigned char c : config.title_contains) sum += c;
    config.title_settings = static_cast<std::uint16_t>((config.title_settings & 0xFF00) | (sum & 0xFF));
  } else if (keyword == "ANNOTATIONDRIVE") {
    config.annotation_drive = second;
  } else if (keyword == "MBCS") {
    // Languages 2 and 3 are Korean and Chinese in kLanguageNames, so a configuration read with
    // either MBCS keyword is written back with a Language line.
    config.language = 2;
  } else if (keyword == "MBCSIDEOGRAPHICWORDS") {
    config.language = 3;
  } else if (keyword == "LANGUAGE") {
    if (p.count < 2) {
      Raise_Error(605, "LANGUAGE");
      return std::nullopt;
    }
    int found = -1;
    for (int i = 0; i < 7; ++i)
      if (second == Upper_Case_String(kLanguageNames[i])) found = i;
    if (found < 0) {
      Raise_Error(606, second);
    } else {
      config.language = static_cast<std::uint8_t>(found);
    }
  } else if (keyword == "FORMATS") {
    // Stops at the first unknown keyword, but the formats before it stay set. formats_set is what
    // the writer puts back into FORMATS lines; formats_in_use also collects the formats named by
    // rules.
    for (int i = 1; i < p.count; ++i) {
      const std::uint8_t ordinal = Format_Keyword_Ordinal(p.slots[static_cast<std::size_t>(i)]);
      if (ordinal == 0) {
        Raise_Error(646, p.slots[static_cast<std::size_t>(i)]);
        break;
      }
      config.formats_set.set(ordinal);
      config.formats_in_use.set(ordinal);
    }
  } else {
    // A rule: format keyword, path pattern, options.
    const std::uint8_t ordinal = Format_Keyword_Ordinal(keyword);
    if (ordinal == 0) {
      Raise_Error(646, keyword);
      return std::nullopt;
    }
    // Bypass leaves files out and auto settles on no format, so neither counts as a format in use.
    if (ordinal != format::kBypass && ordinal != format::kAuto) config.formats_in_use.set(ordinal);
    Config_Rule rule;
    rule.format = ordinal;
    // Slot 1 is the path pattern; options begin at slot 2.
    for (int i = 2; i < p.count; ++i) {
      const std::string& option = p.slots[static_cast<std::size_t>(i)];
      if (option == "IDENT" && ordinal == format::kDbase) {
        rule.flags |= rule_flag::kIdent;
        // The extra ++i consumes the identifier, which would otherwise be checked as an option on
        // the next turn and raise error 647.
        if (i + 1 < p.count) rule.ident = Cut_To_Length(p.slots[static_cast<std::size_t>(++i)], 20);
        continue;
      }
      if (option == "IDENT" && ordinal == format::kXml) {
        std::string ident;
        if (i + 1 < p.count) ident = p.slots[static_cast<std::size_t>(++i)];
        // An XML identifier may take two parameters, joined by one blank before the cut to 20
        // characters.
        if (i + 1 < p.count) ident += " " + p.slots[static_cast<std::size_t>(++i)];
        rule.ident = Cut_To_Length(ident, 20);
        continue;
      }
      bool known = false;
      for (const OptionFlag& flag : kOptionFlags) {
        if (option == flag.word) {
          rule.flags |= flag.flag;
          known = true;
        }
      }
      if (!known) Raise_Error(647, option);
    }
    std::string path = second;
    if (config.current_area == kAreaHere) {
      if (!path.empty() && path[0] == '\\') path.erase(0, 1);
      // Before the first UNDER line a path is relative to the index folder. With folder "C:\DATA",
      // "*.TXT" becomes "C:\DATA\*.TXT" and then, relative to the drive, ".\DATA\*.TXT", the form
      // Place_Here_Rules needs to move the rule to drive C.
      path = config.folder + "\\" + path;
    }
    const ParameterList parts = SplitPath(Make_Area_Relative(config, path));
    rule.name_pattern = parts.slots[0];
    rule.extension_pattern = Cut_To_Length(parts.slots[1], 15);
    for (int i = 2; i < parts.count && static_cast<int>(rule.folders.size()) < kMaxRuleFolders; ++i)
      rule.folders.push_back(parts.slots[static_cast<std::size_t>(i)]);
    return rule;
  }
  return std::nullopt;
}

// Reads the configuration of a folder into config, starting from defaults except for the host
// folder, the character classes, the document limit's reset value and the foreign file system
// switch. These are copied out first because the assignment of a fresh IndexConfig wipes them.
void Reset_Config(IndexConfig& config, const std::string& folder_in, std::uint16_t ansi_code_page) {
  const std::string host_folder = config.host_folder;
  const std::array<std::uint8_t, 256> classes = config.char_class;  // the reader does not reset them
  const std::int32_t docs_reset = config.close_every_docs_reset;
  const bool foreign = config.foreign_file_system;
  config = IndexConfig();
  config.char_class = classes;
  config.host_folder = host_folder;
  config.close_every_docs_reset = docs_reset;
  config.close_every_docs = docs_reset;
  config.foreign_file_system = foreign;
  // Kept without closing backslashes, since the code that builds paths from it adds its own
  // separator.
  config.folder = folder_in;
  while (!config.folder.empty() && config.folder.back() == '\\') config.folder.pop_back();

  const std::string host = (host_folder.empty() ? Host_Path(config.folder) : host_folder) + "/TARQ.CFG";
  // Read as every file the engine takes instructions from: no link others
  // may have put at the name is followed (control_files.h).
  const Control_File file = Control_File::Read_Host(host, config.folder + "\\TARQ.CFG");
  std::istringstream in(file.Text());
  if (!file.Found()) {
    Raise_Error(2011, "Configuration file TARQ.CFG");
    // Without a readable file the language follows the ANSI code page: 932 gives Japanese, 936 and
    // 950 Chinese, 949 Korean and 1256 Arabic, by the numbering of kLanguageNames. Other code
    // pages leave the default.
    switch (ansi_code_page) {
      case 932: config.language = 5; break;
      case 936: case 950: config.language = 3; break;
      case 949: config.language = 2; break;
      case 1256: config.language = 6; break;
      default: break;
    }
    config.meta_titles = true;
    // A file there that was refused (a link others may have put) or could
    // not be read holds rules nobody knows: its error stays pending, as for
    // a file read only up to a bad line. Only a missing file reads as none.
    config.not_read_whole = !file.Missing();
    if (!config.not_read_whole) Set_Abort_Flag(0);
    return;
  }
  config.file_name = "TARQ.CFG";
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 255) line.resize(255);
    // The test of Aborted() leaves an earlier error in place instead of covering it with 2007.
    // Reading goes on after an error, but rules past the limit are not stored.
    if (static_cast<int>(config.rules.size()) >= kMaxConfigRules && !Aborted()) Raise_Error(2007, "");
    const std::string trimmed = Trim_Blanks(line);
    if (trimmed.empty() || trimmed[0] == '*') continue;
    // The same trimmed text serves settings and rules; settings take effect at once and so
    // influence the lines after them.
    std::optional<Config_Rule> rule = Parse_Config_Line(config, trimmed);
    if (rule && static_cast<int>(config.rules.size()) < kMaxConfigRules)
      Insert_Rule(config, static_cast<int>(config.rules.size()) + 1, std::move(*rule));
  }
  // Taken before the abort flag is cleared below, as this is the one record that some line failed.
  config.not_read_whole = Aborted();
  // The last area has no UNDER line behind it to close it, so its end is set here, before HERE
  // becomes current and its rules are moved.
  config.areas[static_cast<std::size_t>(config.current_area)].last = static_cast<int>(config.rules.size());
  config.current_area = kAreaHere;
  Place_Here_Rules(config);
  // A configuration older than version 6 gets ZIP switched on even when no line names it.
  if (config.version < 6) {
    config.formats_set.set(format::kZip);
    config.formats_in_use.set(format::kZip);
  }
  // CHM in use calls for an HTML format as well; the raw one is added when the file names neither.
  if (config.formats_in_use.test(format::kChm) && !config.formats_in_use.test(format::kHtml) &&
      !config.formats_in_use.test(format::kHtmlRaw)) {
    config.formats_set.set(format::kHtmlRaw);
    config.formats_in_use.set(format::kHtmlRaw);
  }
  // The pending error is lifted while the access module is bound and set again at the end from
  // not_read_whole.
  Set_Abort_Flag(0);
  // The module binder keeps the bound module when the name is the same.
  Call_If_Installed(Store_Neighbours().Bind_External_Access_Module, Access_Module_File(config.access_module));
  // A configuration read only up to a bad line would have a run drop what
  // the unread lines name: its error stays pending, so that every caller
  // that writes the index from it (a scan, a creation, a transaction run)
  // stops before it touches anything, the line's error its message.
  if (config.not_read_whole) Set_Abort_Flag(1);
}

// Drops any drive and folder, so "C:\MODS\X.DLL" gives "X.DLL" and a LOAD line cannot choose the
// folder.
std::string Access_Module_File(std::string_view load_value) {
  std::string name = Trim_Blanks(load_value);
  const std::size_t cut = name.find_last_of("\\/:");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  return name;
}

// Writes the lines in an order the reader can take up again. config is not constant because the
// Arabic case below marks further characters as significant in it.
void Write_Config_File(IndexConfig& config) {
  if (config.not_read_whole) {
    // What the file holds past a bad line, or at all, was never read;
    // writing now would drop it.
    Raise_Error(2000, "TARQ.CFG was not read whole and is not stored");
    return;
  }
  std::ostringstream out;
  auto line = [&](const std::string& text) { out << text << "\r\n"; };
  line("Version 6");
  if (!config.index_name.empty()) {
    // 45 is the five characters of "NAME " and the 40 the reader keeps of the name.
    line(Cut_To_Length("NAME " + config.index_name, 45));
    line("");
  }
  if (config.access_module != kDefaultAccessModule) {
    line("Load " + config.access_module);
    line("");
  }
  if (config.formats_set.any()) {
    std::string text = "FORMATS ";
    // Tells whether the current line names a format yet, so that no bare FORMATS line is written
    // after a full one.
    bool holds = false;
    for (int entry = 1; entry <= kFormatChoiceEntries; ++entry) {
      // Every entry from 1 to kFormatChoiceEntries must own a row in kDocumentFormats, because the
      // pointer is used directly.
      const DocumentFormat& row = *Choice_Row(entry);
      if (!config.formats_set.test(row.number)) continue;
      text += std::string(row.keyword) + " ";
      holds = true;
      // Starts a new line once one passes 70 characters; the reader cuts lines at 255 and adds up
      // the formats of several FORMATS lines.
      if (text.size() > 70) {
        line(text);
        text = "FORMATS ";
        holds = false;
      }
    }
    if (holds) line(text);
    line("");
  }
  if (config.language == 6) {
    for (int c = 141; c <= 144; ++c) config.char_class[static_cast<std::size_t>(c)] = 2;
    for (int c = 193; c <= 219; ++c) config.char_class[static_cast<std::size_t>(c)] = 2;
    for (int c = 221; c <= 239; ++c) config.char_class[static_cast<std::size_t>(c)] = 2;
  }
  // In a double-byte language the bytes above 127 can be halves of two-byte characters, so they
  // are not listed one by one.
  const int top = Is_Double_Byte_Language(config.language) ? 127 : 255;
  std::string significant = "SIGNIFICANT ", insignificant = "INSIGNIFICANT ";
  for (int c = 21; c <= top; ++c) {
    const std::uint8_t cls = config.char_class[static_cast<std::size_t>(c)];
    // ASCII letters are left out because the reader leaves their class alone when it clears the
    // former list.
    if (cls == 2 && !Is_Ascii_Letter(c)) significant += static_cast<char>(c);
    if (cls == 1) insignificant += static_cast<char>(c);
  }
  // Both lines are written even with nothing to list: reading them clears the former classes,
  // which Reset_Config otherwise carries over.
  line(significant);
  line(insignificant);
  line("");
  for (const std::string& slot : config.statics)
    if (!slot.empty()) line("Static " + slot);
  line("");
  if (config.concurrent) line("Concurrent Set");
  // Language 0 gets no line, and the upper bound keeps the index within the seven names.
  if (config.language != 0 && config.language <= 6) line(std::string("Language ") + kLanguageNames[config.language]);
  if (config.date_recognition) line("DateRecognition Set");
  if (config.number_recognition) line("NumberRecognition Set");
  if (config.summary_indexing) line("SummaryIndexing Set");
  if (config.dot_handling) line("DotHandling Set");
  if (config.file_name_indexing) line("FileNameIndexing Set");
  if (config.fuzzy_precompensation) line("FuzzyPrecompensation Set");
  if (config.images_with_docs) line("ImagesWithDocs Set");
  if (config.annotation_indexing) line("AnnotationIndexing Set");
  if (config.numbers_common) line("NumbersCommon Set");
  if (config.meta_titles) line("MetaTitles Set");
  if (config.title_after != 0) line("TitleAfter " + std::to_string(config.title_after));
  if (!config.title_contains.empty()) line("TitleContains " + config.title_contains);
  if (!config.annotation_drive.empty()) line("AnnotationDrive " + Quote_If_Spaces(config.annotation_drive));
  // The reader takes just the number; "Mins" is there for people.
  if (config.latency != 0) line("Latency " + std::to_string(config.latency) + " Mins");
  if (!config.front_page.empty()) line("FrontPage " + config.front_page);
  if (config.auto_index_backups != 0) line("AutoIndexBackup " + std::to_string(config.auto_index_backups));
  if (config.close_every_docs != 0) line("CloseIndexEvery " + std::to_string(config.close_every_docs) + " Docs");
  if (config.close_every_words != 0) line("CloseIndexEvery " + std::to_string(config.close_every_words) + " WORDS");
  // Rules read before the first UNDER line were moved by Place_Here_Rules, so they come out under
  // their drive or Network. HERE itself appears when the index folder has no drive letter.
  for (int a = 0; a < kRuleAreas; ++a) {
    const Rule_Area& area = config.areas[static_cast<std::size_t>(a)];
    if (!area.in_use) continue;
    line("");
    if (a == kAreaParent) {
      line("UNDER ..");
    } else if (a == kAreaNetwork) {
      line("UNDER Network");
    } else if (a == kAreaHere) {
      line("UNDER HERE");
    } else {
      line(std::string("UNDER ") + static_cast<char>('A' + a - kAreaA) + ":\\");
    }
    // The limits on n besides the area's own guard against an area whose range no longer fits the
    // list, as after Free_Config.
    for (int n = area.first; n >= 1 && n <= area.last && n <= static_cast<int>(config.rules.size()); ++n)
      line("  " + Rule_To_Text(config.rules[static_cast<std::size_t>(n - 1)], true));
  }

  // file_name is set when Reset_Config found a file; a configuration that had none gets the
  // standard name.
  const std::string name = config.file_name.empty() ? "TARQ.CFG" : config.file_name;
  const std::string host_folder = config.host_folder.empty() ? Host_Path(config.folder) : config.host_folder;
  const std::string target = host_folder + "/" + name;
  const std::string temporary = target + ".new";
  if (!Replace_File_Through(temporary, target, out.str())) Raise_Error(2011, "Configuration file TARQ.CFG");
}

// Refreshes the presence of all 26 drives but answers for one alone, drive Z (index 25).
bool Scan_Drives(IndexConfig& config) {
  // A drive is present when the drive map gives its root a folder that exists.
  for (int i = 0; i < 26; ++i) {
    const std::string root = Host_Path(std::string(1, static_cast<char>('A' + i)) + ":\\");
    // With an error code is_directory reports a failure as false instead of throwing, so an
    // unreachable drive counts as absent.
    std::error_code ec;
    config.drives[static_cast<std::size_t>(i)] = !root.empty() && std::filesystem::is_directory(root, ec);
  }
  return config.drives[25];
}

// The areas keep their old ranges; the searches also stop at rules.size(), so they find no rule
// afterwards.
void Free_Config(IndexConfig& config) {
  config.rules.clear();
  config.statics = {};
}

// ---- matching ----

namespace {

// Results already known within one match, so that a pattern with many "*"
// (or a rule with many "**" folder steps) is settled once per pair of
// positions instead of once per way of reaching them.
template <class Key>
class Memo {
 public:
  // compute may call Get on the same memo for further keys, so its result is stored after it
  // returns.
  template <class Compute>
  bool Get(const Key& key, Compute compute) {
    if (const auto found = known_.find(key); found != known_.end()) return found->second;
    const bool result = compute();
    known_.emplace(key, result);
    return result;
  }

 private:
  std::map<Key, bool> known_;
};

using WildcardMemo = Memo<std::tuple<const char*, std::size_t, const char*, std::size_t>>;

bool Wildcard_Match(std::string_view name, std::string_view pattern, WildcardMemo& memo) {
  if (pattern == "*" || pattern == name) return true;
  if (pattern.find_first_of("?*") == std::string_view::npos) return false;
  if (pattern == "?") return name.size() <= 1;
  std::size_t i = 0, j = 0;
  bool settled = false, mismatch = false;
  while (!settled && !mismatch) {
    if (j >= pattern.size()) {
      mismatch = true;
      break;
    }
    const char pc = pattern[j];
    // The name is used up and the pattern still asks for something other than "?". A pattern
    // ending in one "*" does not get here after a matched character, as it is settled below.
    if (i >= name.size() && pc != '?') break;
    if (pc == '*') {
      if (j + 1 == pattern.size()) {
        settled = true;
        break;
      }
      // Tries the rest of the pattern on each remaining tail of the name, the full one first, so
      // "*" may stand for nothing. For "REPORT" and "*RT" the tails from "REPORT" to "ORT" fail
      // and "RT", at k = 4, matches.
      const std::string_view rest = pattern.substr(j + 1, 99);
      for (std::size_t k = i; k < name.size() && !settled; ++k) {
        const std::string_view tail = name.substr(k, 99);
        // The key holds addresses into the caller's strings, so a memo is valid just for the one
        // match in which those strings live.
        settled = memo.Get({tail.data(), tail.size(), rest.data(), rest.size()},
                           [&] { return Wildcard_Match(tail, rest, memo); });
      }
      mismatch = !settled;
      break;
    }
    if (pc == '?' || pc == name[i]) {
      ++j;
      if (i < name.size()) ++i;
      // Settles when name and pattern end together or a single closing "*" is left: "AB" against
      // "A?*" stops here after the "B".
      if (i >= name.size() && (j >= pattern.size() || (j + 1 == pattern.size() && pattern[j] == '*'))) settled = true;
    } else {
      mismatch = true;
    }
  }
  return settled && !mismatch;
}

}  // namespace

bool Wildcard_Match(std::string_view name, std::string_view pattern) {
  WildcardMemo memo;
  return Wildcard_Match(name, pattern, memo);
}

namespace {

using FolderMemo = Memo<std::pair<std::size_t, std::size_t>>;

// fi and ri count from 1 and say where matching starts in the file's and the rule's folders. With
// full the whole folder path must fit; without it a folder on the way also passes: for a rule
// DOCS\OLD the folder DOCS fails with full and passes without.
bool Match_Rule_Folders(const std::vector<std::string>& files, const Config_Rule& rule, std::size_t fi, bool full,
                        std::size_t ri, FolderMemo& memo) {
  const auto& rules = rule.folders;
  const std::size_t k = rules.size(), c = files.size();
  // A rule without folders holds for every folder.
  if (k == 0) return true;
  auto R = [&](std::size_t i) -> const std::string& { return rules[i - 1]; };
  auto F = [&](std::size_t i) -> const std::string& { return files[i - 1]; };
  // Settles a closing "**" at once, even with no folder left for it to cover, and a closing "*"
  // when exactly one folder is left.
  if (ri == k) {
    if (R(k) == "**") return true;
    if (R(k) == "*" && fi == c) return true;
  }
  bool settled = false, mismatch = false;
  while (ri <= k && fi <= c && !mismatch && !settled) {
    if (R(ri) == ".") ++ri;
    if (F(fi) == ".") ++fi;
    // Stepping over "." may have passed the end of either list, so the loop condition must be
    // tested again before R and F are used.
    if (ri > k || fi > c) continue;
    const std::string& pattern = R(ri);
    if (pattern == "**") {
      if (ri == k) {
        settled = true;
        break;
      }
      ++ri;
      // Tries the steps behind "**" from each remaining folder, the current one first, so "**" may
      // cover no folder at all. One of settled and mismatch is set afterwards, which ends the
      // outer loop.
      for (std::size_t f = fi; f <= c && !settled; ++f)
        settled = memo.Get({f, ri}, [&] { return Match_Rule_Folders(files, rule, f, full, ri, memo); });
      mismatch = !settled;
    } else if (pattern == "*" || pattern == "*.*") {
      ++ri;
      ++fi;
    } else {
      // Folders are split into name and extension like files, so a pattern such as "A*.OLD" is
      // matched part by part.
      const ParameterList r = SplitPath(pattern);
      const ParameterList f = SplitPath(F(fi));
      // Qualified because the Wildcard_Match of the unnamed namespace, which takes a memo, hides
      // the public one here.
      if (engine::Wildcard_Match(f.slots[0], r.slots[0]) && engine::Wildcard_Match(f.slots[1], r.slots[1])) {
        ++ri;
        ++fi;
      } else {
        mismatch = true;
      }
    }
  }
  // All folders must be used up, and of the rule nothing may be left but a closing "**", which can
  // cover none.
  if (!settled) settled = (ri > k || (ri == k && R(k) == "**")) && fi > c;
  if (full) return settled && !mismatch;
  return !mismatch && (settled || fi > c);
}

}  // namespace

bool Match_Rule_Folders(const std::vector<std::string>& files, const Config_Rule& rule, std::size_t fi, bool full,
                        std::size_t ri) {
  // The memo's key is just the two positions, so each pair of file and rule needs a fresh one.
  FolderMemo memo;
  return Match_Rule_Folders(files, rule, fi, full, ri, memo);
}

namespace {

struct SplitFile {
  std::string name, extension;
  std::vector<std::string> folders;
};

// Uses the current area, as the reader did for the rules, so both sides of a comparison are cut up
// the same way.
SplitFile SplitRelative(const IndexConfig& config, const std::string& path) {
  const ParameterList parts = SplitPath(Make_Area_Relative(config, path));
  SplitFile out{parts.slots[0], parts.slots[1], {}};
  for (int i = 2; i < parts.count; ++i) out.folders.push_back(parts.slots[static_cast<std::size_t>(i)]);
  return out;
}

bool AreaHasRules(const IndexConfig& config) {
  const Rule_Area& area = config.areas[static_cast<std::size_t>(config.current_area)];
  return area.in_use && area.first != 0;
}

}  // namespace

int Find_File_Rule(IndexConfig& config, const std::string& path) {
  const SplitFile file = SplitRelative(config, path);
  const std::string& ext = file.extension;
  // These files are passed over before the rules are asked, so no rule can bring them in.
  if (StartsWith(file.name, "TARQ") || ext == "EXE" || ext == "COM" || ext == "BAK" || ext == "ANN" ||
      (ext == "TMP" && StartsWith(file.name, "~"))) {
    return 0;
  }
  const std::string upper = Upper_Case_String(path);
  if (upper.size() >= 9 && upper.compare(upper.size() - 9, 9, "VARDO.LIB") == 0) return 0;
  const Rule_Area& area = config.areas[static_cast<std::size_t>(config.current_area)];
  if (!area.in_use) return 0;
  for (int n = area.first; n >= 1 && n <= area.last && n <= static_cast<int>(config.rules.size()); ++n) {
    const Config_Rule& rule = config.rules[static_cast<std::size_t>(n - 1)];
    if (Wildcard_Match(ext, rule.extension_pattern) && Wildcard_Match(file.name, rule.name_pattern) &&
        Match_Rule_Folders(file.folders, rule, 1, true, 1)) {
      return n;
    }
  }
  return 0;
}

// Leaves the rule's format, flags and identifier in config for the caller. When no rule fits they
// keep their former values, so they count only after a result that came from a rule.
std::uint8_t Format_From_Rules(IndexConfig& config, const std::string& path) {
  const int n = Find_File_Rule(config, path);
  if (n == 0) return format::kBypass;
  const Config_Rule& rule = config.rules[static_cast<std::size_t>(n - 1)];
  config.rule_format = rule.format;
  config.rule_flags = rule.flags;
  config.rule_ident = rule.ident;
  // CHM and ZIP answer auto, while rule_format still holds the format the rule names.
  if (rule.format == format::kChm || rule.format == format::kZip) return format::kAuto;
  return rule.format;
}

// Tells whether a folder, or one below it, can hold files to index. The rules are taken in order
// until one that indexes fits or a bypass rule shuts out the tree. rule_number becomes the first
// fitting bypass rule, otherwise the deciding rule, or 0.
bool Match_Directory_Rules(IndexConfig& config, const std::string& folder, int& rule_number) {
  rule_number = 0;
  if (!AreaHasRules(config)) return false;
  // The appended "\*.*" stands in for a file, so that the last part of the path is split as a
  // folder and not as a name.
  const SplitFile split = SplitRelative(config, folder + "\\*.*");
  const Rule_Area& area = config.areas[static_cast<std::size_t>(config.current_area)];
  bool answer = false, tree_excluded = false;
  int n = area.first;
  for (; n <= area.last && n <= static_cast<int>(config.rules.size()); ++n) {
    const Config_Rule& rule = config.rules[static_cast<std::size_t>(n - 1)];
    if (rule.format == format::kBypass) {
      if (Match_Rule_Folders(split.folders, rule, 1, true, 1)) {
        if (rule_number == 0) rule_number = n;
        // Only a bypass of all files under "**" ends the search. With rule 3 bypassing TEMP\*.*
        // and rule 4 indexing TEMP\**\*.DOC, the folder TEMP gets rule_number 3 but the answer
        // true, from rule 4.
        if (!rule.folders.empty() && rule.folders.back() == "**" && rule.name_pattern == "*" &&
            rule.extension_pattern == "*") {
          tree_excluded = true;
          break;
        }
      }
    } else if (!rule.folders.empty()) {
      // Not full: a folder above the rule's target must pass too, or a walk down the folders would
      // stop before reaching it.
      answer = Match_Rule_Folders(split.folders, rule, 1, false, 1);
    } else {
      answer = true;
    }
    if (answer) break;
  }
  if (rule_number == 0 && (answer || tree_excluded)) rule_number = n;
  return answer;
}

int Directory_Rule_Index(IndexConfig& config, const std::string& folder) {
  int rule_number = 0;
  Match_Directory_Rules(config, folder, rule_number);
  return rule_number;
}

// engine_folder must end in a backslash, since the names are appended to it directly, and folder
// is compared with its own backslash still on. An empty engine folder turns this check off.
bool Directory_Is_Indexable(IndexConfig& config, const std::string& folder, const std::string& engine_folder) {
  const std::string upper = Upper_Case_String(folder), engine = Upper_Case_String(engine_folder);
  for (const char* own : {"WORDNET\\", "VIEWER32\\", "NETSETUP\\"})
    if (!engine.empty() && upper == engine + own) return false;
  std::string trimmed = folder;
  // Match_Directory_Rules adds "\*.*" itself, so a closing backslash would be doubled.
  if (!trimmed.empty() && trimmed.back() == '\\') trimmed.pop_back();
  int rule_number = 0;
  return Match_Directory_Rules(config, trimmed, rule_number);
}

// The stored folders end in a backslash, so folder must as well. A folder below a static one does
// not match.
bool Is_Static_Path(const IndexConfig& config, const std::string& folder) {
  if (!config.statics_used) return false;
  const std::string upper = Upper_Case_String(folder);
  for (const std::string& slot : config.statics)
    if (!slot.empty() && slot == upper) return true;
  return false;
}

// True when the path is a leading part of the fixed folders of some indexing rule. With rule
// folders DOCS and "**" in the area of drive C, "C:\DOCS\" is reduced to "DOCS\" and fits, while
// "C:\DOCS\A\" is longer than the fixed part and does not.
bool Path_In_Rule_Area(IndexConfig& config, const std::string& path_in) {
  if (!AreaHasRules(config)) return false;
  std::string path = Upper_Case_String(Make_Area_Relative(config, path_in));
  if (StartsWith(path, ".\\")) path.erase(0, 2);
  const Rule_Area& area = config.areas[static_cast<std::size_t>(config.current_area)];
  for (int n = area.first; n <= area.last && n <= static_cast<int>(config.rules.size()); ++n) {
    const Config_Rule& rule = config.rules[static_cast<std::size_t>(n - 1)];
    if (rule.format == format::kBypass) continue;
    std::string fixed;
    for (const std::string& folder : rule.folders) fixed += folder + "\\";
    if (StartsWith(fixed, ".\\")) fixed.erase(0, 2);
    const std::size_t star = fixed.find('*');
    // Folders from the first "*" on are not fixed, so the comparison covers just what stands
    // before it.
    if (star != std::string::npos) fixed.resize(star);
    if (Upper_Case_String(fixed.substr(0, path.size())) == path) return true;
  }
  return false;
}

}  // namespace brev::engine
