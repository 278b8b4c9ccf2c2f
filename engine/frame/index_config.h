// The index configuration of an index folder (TARQ.CFG): index options,
// word-character classes, format sets, static folders and the indexing rules
// grouped in 29 rule areas; its reader, its writer and the matching of
// folders and files against the rules.
//
// Invariants: rules are numbered from 1 in file order; the rules of one area
// are consecutive, from the area's first to its last rule; at most 500 rules
// and 25 static folders exist.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/document_formats.h"
#include "engine/frame/engine_state.h"

namespace brev::engine {

inline constexpr int kMaxConfigRules = 500;
inline constexpr int kStaticSlots = 25;
inline constexpr int kMaxRuleFolders = 38;
inline constexpr int kFormatOrdinals = 72;
inline constexpr char kDefaultAccessModule[] = "TARQEX32.DLL";

// Rule areas, in their fixed order.
enum RuleAreaId : int { kAreaParent = 0, kAreaNetwork = 1, kAreaHere = 2, kAreaA = 3, kAreaZ = 28 };
inline constexpr int kRuleAreas = 29;
inline int Area_Of_Drive(char letter) { return kAreaA + (letter - 'A'); }

// Document_Flags of a rule's options.
namespace rule_flag {
inline constexpr std::uint16_t kVentura = 0x01;
inline constexpr std::uint16_t kIdent = 0x02;
inline constexpr std::uint16_t kFullRec = 0x04;
inline constexpr std::uint16_t kHardSpaced = 0x08;
inline constexpr std::uint16_t kDoubleSpaced = 0x10;
inline constexpr std::uint16_t kWysiwyg = 0x20;
inline constexpr std::uint16_t kWideLines = 0x40;
inline constexpr std::uint16_t kOem = 0x80;
inline constexpr std::uint16_t kHtml = 0x100;
}  // namespace rule_flag

struct Config_Rule {
  std::uint8_t format = 0;
  std::string name_pattern;
  std::string extension_pattern;  // at most 15 characters
  std::string ident;              // at most 20 characters
  std::uint16_t flags = 0;
  std::vector<std::string> folders;  // at most 38 patterns of 40 characters, first folder first
};

struct Rule_Area {
  bool in_use = false;
  int first = 0;
  int last = 0;
};

struct IndexConfig : StatePart<IndexConfig> {
  IndexConfig();

  // Index options.
  std::string index_name;
  std::string access_module = kDefaultAccessModule;
  bool concurrent = false;
  bool date_recognition = false;
  bool number_recognition = false;
  bool summary_indexing = false;
  bool dot_handling = false;
  bool file_name_indexing = false;
  bool annotation_indexing = false;
  bool native_long_file_names = true;
  bool numbers_common = false;
  bool foreign_file_system = false;
  bool fuzzy_precompensation = false;
  std::int16_t auto_index_backups = 0;
  std::int32_t close_every_docs = 0;
  std::int32_t close_every_docs_reset = 0;  // the value the host gave for resets
  std::int32_t close_every_words = 0;
  bool images_with_docs = false;
  std::int32_t title_after = 0;
  bool meta_titles = false;
  std::int16_t latency = 0;
  std::int16_t version = 0;
  std::int32_t wide_width = 162;
  std::string front_page;
  std::string title_contains;
  std::string annotation_drive;
  std::uint8_t language = 0;
  std::uint16_t title_settings = 0;

  // Word characters: 2 significant, 1 insignificant, 0 neither.
  std::array<std::uint8_t, 256> char_class{};
  std::bitset<kFormatOrdinals> formats_in_use;
  std::bitset<kFormatOrdinals> formats_set;
  std::array<std::string, kStaticSlots> statics;
  bool statics_used = false;

  std::vector<Config_Rule> rules;  // rule n at index n - 1
  std::array<Rule_Area, kRuleAreas> areas{};
  int current_area = kAreaHere;

  std::string folder;     // Windows form, without a trailing backslash
  std::string host_folder;  // where the file lies on this machine (empty: from `folder`)
  std::string file_name;  // "TARQ.CFG" when one was read
  // A bad line ended the read, or a file at the name was refused or could
  // not be read: what it holds is unknown.
  bool not_read_whole = false;

  std::array<bool, 26> drives{};  // drive letters A to Z present (Scan_Drives)

  // Result of the last Format_From_Rules.
  std::uint8_t rule_format = 0;
  std::uint16_t rule_flags = 0;
  std::string rule_ident;
};

// The configuration of the current instance.
IndexConfig& Config();

// Word characters of an index before TARQ.CFG changes them: 2 for digits,
// letters and the Windows-1252 letters, 1 for the joiners ' / _ ` and the
// typographic single quotes, 0 for every other byte.
const std::array<std::uint8_t, 256>& Default_Character_Classes();

// Resets the configuration and reads TARQ.CFG of `folder` (Windows form).
// A bad line ends the read (not_read_whole) with its error reported and the
// Abort_Flag left set: nothing is to be written from a configuration that
// did not read whole. So is a file at the name that was refused or could not
// be read (error 2011); a missing file is reported with the flag clear.
void Reset_Config(IndexConfig& config, const std::string& folder, std::uint16_t ansi_code_page = 1252);
// The external access module file a LOAD value names: only its file name,
// so that a configuration binds a module of the engine folder and none from
// elsewhere.
std::string Access_Module_File(std::string_view load_value);
// Parses one line; a rule line gives its rule.
std::optional<Config_Rule> Parse_Config_Line(IndexConfig& config, std::string_view line);
// Writes TARQ.CFG of the configuration's folder (through a temporary file).
void Write_Config_File(IndexConfig& config);
void Free_Config(IndexConfig& config);

void Insert_Rule(IndexConfig& config, int position, Config_Rule rule);
void Delete_Rule(IndexConfig& config, int position);
std::string Rule_To_Text(const Config_Rule& rule, bool quoted);

std::uint8_t Format_Keyword_Ordinal(std::string_view keyword);
std::string Format_Ordinal_Keyword(std::uint8_t ordinal);
// The choice list's entry that offers a format; 0 where none does.
int Format_Choice_Entry(std::uint8_t ordinal);
// The display name of choice entry 1..53; "?Format?" outside them.
std::string Format_Choice_Display_Name(int entry);
// The Format_Ordinal and FORMATS keyword of choice entry 1..53 (0 and "" outside).
std::uint8_t Format_Choice_Ordinal(int entry);
std::string Format_Choice_Keyword(int entry);

// The names of format 38 (External), which the bound access module may
// change: its display name (at most 30 characters) and its short name in the
// format name table (at most 11).
struct ExternalFormatNames : StatePart<ExternalFormatNames> {
  std::string display = "External OEM DLL";
  std::string short_name = "External";
};
ExternalFormatNames& External_Format_Names();

bool Wildcard_Match(std::string_view name, std::string_view pattern);
bool Match_Rule_Folders(const std::vector<std::string>& file_folders, const Config_Rule& rule,
                        std::size_t file_start, bool full, std::size_t rule_start);
int Find_File_Rule(IndexConfig& config, const std::string& path);
std::uint8_t Format_From_Rules(IndexConfig& config, const std::string& path);
bool Match_Directory_Rules(IndexConfig& config, const std::string& folder, int& rule_number);
int Directory_Rule_Index(IndexConfig& config, const std::string& folder);
bool Directory_Is_Indexable(IndexConfig& config, const std::string& folder, const std::string& engine_folder);
bool Is_Static_Path(const IndexConfig& config, const std::string& folder);
bool Path_In_Rule_Area(IndexConfig& config, const std::string& path);
// Refreshes the table of present drives; the result is that of Z.
bool Scan_Drives(IndexConfig& config);
std::string Make_Area_Relative(const IndexConfig& config, const std::string& path);

}  // namespace brev::engine
