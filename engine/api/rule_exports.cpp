// Shells of the format and rule-editing exports over the configuration of the
// current instance (engine/index_config.h).
#include "engine/api/rule_exports.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/frame/code_pages.h"
#include "engine/frame/config_settings.h"
#include "engine/frame/errors.h"
#include "engine/frame/export_call.h"
#include "engine/frame/index_config.h"
#include "engine/frame/parameters.h"
#include "engine/frame/short_strings.h"
#include "engine/readers/sources/external_module.h"

using namespace brev::engine;

namespace {

constexpr int kFormatCandidateEntries = 52;  // the choice list less its BYPASS entry
// The error Create_Rule raises for a line that parses without an abort but gives no rule.
constexpr int kNoRuleBuilt = 242;

// Copies at most size - 1 characters and a NUL.
void Put_Text(char* field, std::size_t size, const std::string& text) {
  // A field of 41 bytes keeps 40 characters. The size must be at least 1, since size - 1 would
  // wrap round for 0.
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// The order of this list is the contract of CFG_Formats: items[i] stands for candidate i both when
// the host reads and when it sets. The external entry is listed only while its module is loaded,
// so the positions of a read and of the set that follows it agree only if that has not changed in
// between.
std::vector<int> Format_Candidates() {
  std::vector<int> entries;
  const bool external = External_Module_Loaded();
  for (int entry = 1; entry <= kFormatCandidateEntries; ++entry) {
    const std::uint8_t ordinal = Format_Choice_Ordinal(entry);
    if (ordinal == format::kAuto || ordinal == format::kGraphic || (ordinal == format::kExternal && !external))
      continue;
    entries.push_back(entry);
  }
  return entries;
}

// NETWORK, then the drives that exist.
std::vector<int> Listed_Areas(const IndexConfig& config) {
  // The values are indexes into config.areas, not places in this list; drive C, for instance, has
  // d = 2 and gives kAreaA + 2.
  std::vector<int> areas = {kAreaNetwork};
  for (int d = 0; d < 26; ++d)
    if (config.drives[static_cast<std::size_t>(d)]) areas.push_back(kAreaA + d);
  return areas;
}

char Area_Letter(int area) { return area == kAreaNetwork ? '?' : static_cast<char>('A' + (area - kAreaA)); }

// Both ends of the range belong to it, so rules 4 to 6 count as 3. The range of an area not in use
// is not looked at.
int Area_Rule_Count(const Rule_Area& area) { return area.in_use ? area.last - area.first + 1 : 0; }

// Gives "(No Rules)" for 0, "(1 Rule)" for 1 by dropping the last letter, and "(5 Rules)" for 5.
std::string Rule_Count_Text(int count) {
  if (count == 0) return "(No Rules)";
  std::string word = "Rules";
  if (count == 1) word.pop_back();
  return "(" + std::to_string(count) + " " + word + ")";
}

// The folder a rule line names: its path parameter without a wildcard file
// part, ending in a backslash.
std::string Rule_Line_Folder(const std::string& line) {
  // The path is the second slot, so a line with fewer than two parameters names no folder and
  // gives an empty text.
  ParameterList parameters;
  Split_Parameters(line, parameters);
  if (parameters.count < 2) return {};
  std::string folder = parameters.slots[1];
  const std::size_t slash = folder.find_last_of('\\');
  // C:\DOCS\*.TXT is cut to C:\DOCS and gets its backslash back below. A bare *.TXT has no folder
  // part, becomes empty and ends as a single backslash. A path without wildcards is taken as a
  // folder whole.
  if (folder.find_first_of("*?") != std::string::npos) folder = slash == std::string::npos ? "" : folder.substr(0, slash);
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace

// The sign of *count picks the direction. A negative count asks for a list: -10 gives at most 10
// items, and *count comes back as the number written. Zero or more sets the enabled formats from
// that many items and leaves *count alone.
extern "C" void CFG_Formats(int16_t* count, TFormatItem* items, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (count == nullptr) return;
    IndexConfig& config = Config();
    const std::vector<int> candidates = Format_Candidates();
    if (*count < 0) {
      const auto wanted = static_cast<std::size_t>(-*count);
      std::int16_t written = 0;
      for (std::size_t i = 0; i < candidates.size() && i < wanted && items != nullptr; ++i) {
        TFormatItem& item = items[i];
        Put_Text(item.name, sizeof item.name, Format_Choice_Display_Name(candidates[i]));
        Put_Text(item.keyword, sizeof item.keyword, Format_Choice_Keyword(candidates[i]));
        const std::uint8_t ordinal = Format_Choice_Ordinal(candidates[i]);
        // A candidate whose ordinal has no place in formats_set is still listed, as disabled,
        // which keeps the later positions in step.
        item.enabled = ordinal < kFormatOrdinals && config.formats_set.test(ordinal) ? -1 : 0;
        ++written;
      }
      *count = written;
      return;
    }
    // The set is rebuilt from nothing, so a format the host does not pass, or that is no
    // candidate, ends up off. A count of 0 or null items turns all of them off.
    config.formats_set.reset();
    for (std::size_t i = 0; i < candidates.size() && i < static_cast<std::size_t>(*count) && items != nullptr; ++i) {
      const std::uint8_t ordinal = Format_Choice_Ordinal(candidates[i]);
      if (items[i].enabled != 0 && ordinal < kFormatOrdinals) config.formats_set.set(ordinal);
    }
  });
}

extern "C" void Open_Rules(char* message_buffer) {
  Export_Call(message_buffer, [&] {
    IndexConfig& config = Config();
    Free_Config(config);
    Scan_Drives(config);
    // The scanned drives are held in a copy across the reset and put back after it, so the area
    // list rests on this scan whatever the reset does to the field.
    const auto drives = config.drives;
    Reset_Config(config, Current_Config_Folder());
    config.drives = drives;
  });
}

extern "C" void Fetch_Rule_Areas(int16_t* count, int16_t* current_area, char* entries, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (count == nullptr) return;
    const IndexConfig& config = Config();
    const std::vector<int> areas = Listed_Areas(config);
    // The host gets a place in the list, counted from 1, not an area number. With drives A and C
    // present the list is network, A, C, and a current area of C answers 3. A current area that is
    // not listed answers 1, the network entry.
    std::int16_t current = 1;
    for (std::size_t i = 0; i < areas.size(); ++i)
      if (areas[i] == config.current_area) current = static_cast<std::int16_t>(i + 1);
    std::int16_t written = 0;
    // On input *count is the room in entries; on return it is the number written.
    for (std::size_t i = 0; i < areas.size() && written < *count && entries != nullptr; ++i) {
      const Rule_Area& area = config.areas[static_cast<std::size_t>(areas[i])];
      const std::string text = std::string(" ") + Area_Letter(areas[i]) + ":\t" +
                               Pad_Left(Rule_Count_Text(Area_Rule_Count(area)), 12);
      Put_Text(entries + kRuleAreaEntryBytes * static_cast<std::size_t>(written), kRuleAreaEntryBytes, text);
      ++written;
    }
    *count = written;
    if (current_area != nullptr) *current_area = current;
  });
}

extern "C" void Fetch_Rule_List(int16_t* count, char* entries, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (count == nullptr) return;
    const IndexConfig& config = Config();
    const Rule_Area& area = config.areas[static_cast<std::size_t>(config.current_area)];
    std::int16_t written = 0;
    // Rule numbers count from 1, hence n - 1 below. An area holding rules 4 to 6 with room for 2
    // lists rules 4 and 5.
    for (int n = area.first; area.in_use && n <= area.last && written < *count && entries != nullptr; ++n) {
      Put_Text(entries + kRuleEntryBytes * static_cast<std::size_t>(written), kRuleEntryBytes,
               Rule_To_Text(config.rules[static_cast<std::size_t>(n - 1)], true));
      ++written;
    }
    *count = written;
  });
}

extern "C" void Create_Rule(const char* rule_line, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    IndexConfig& config = Config();
    const std::string line = PChar_To_Text(rule_line);
    // The reader's UNDER handling starts an area's range after the rules read
    // so far; while editing, a line that builds no rule only selects its area.
    const auto ranges = config.areas;
    std::optional<Config_Rule> rule = Parse_Config_Line(config, line);
    // Only the ranges are put back; current_area keeps what the parse selected, and the insertion
    // below reads the area through it.
    if (!rule || Aborted()) config.areas = ranges;
    if (Aborted()) return;
    if (!rule) {
      Raise_Error_Code(kNoRuleBuilt);
      return;
    }
    // In front of the rule of the current area that applies to the folder now.
    const Rule_Area& area = config.areas[static_cast<std::size_t>(config.current_area)];
    // The search covers the whole configuration and may hit a rule of another area. With an area
    // of rules 4 to 6, a hit on 5 inserts at 5, while a hit on 2 passes 0, meaning no rule to go
    // in front of.
    const int applies = Directory_Rule_Index(config, Rule_Line_Folder(line));
    const bool in_area = area.in_use && applies >= area.first && applies <= area.last;
    Insert_Rule(config, in_area ? applies : 0, std::move(*rule));
  });
}

// Both numbers count from 1 within the current area. A target outside the area's rules, such as 0,
// deletes the rule instead of moving it.
extern "C" void Move_Rule(int16_t from, int16_t to, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    IndexConfig& config = Config();
    // A copy, not a reference: the target below is worked out from the first rule as it was before
    // Delete_Rule changed the configuration.
    const Rule_Area area = config.areas[static_cast<std::size_t>(config.current_area)];
    const int rules = Area_Rule_Count(area);
    if (from < 1 || from > rules) return;
    const int position = area.first + from - 1;
    if (to < 1 || to > rules) {
      Delete_Rule(config, position);
      return;
    }
    if (from == to) return;
    // The rule is copied out before its slot is deleted. In an area of rules 4 to 6, moving 1 to 3
    // deletes rule 4 and inserts at 4 + 3 - 1 = 6, behind the two that are left.
    Config_Rule rule = config.rules[static_cast<std::size_t>(position - 1)];
    Delete_Rule(config, position);
    Insert_Rule(config, area.first + to - 1, std::move(rule));
  });
}

extern "C" void Close_Rules(int32_t write, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    IndexConfig& config = Config();
    // Writing comes first because it takes the rules from the configuration that the next step
    // frees. With write at 0 the edits are not written.
    if (write != 0) Write_Config_File(config);
    Free_Config(config);
  });
}

// The answer overwrites the question, so the host's buffer must hold 256 bytes however short the
// name is.
extern "C" void Find_Applicable_Rule(char* name, int32_t directory, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (name == nullptr) return;
    IndexConfig& config = Config();
    const std::string upper = Upper_Case_String(PChar_To_Text(name));
    const int rule = directory != 0 ? Directory_Rule_Index(config, upper) : Find_File_Rule(config, upper);
    std::string text;
    // Any index outside the rules, 0 included, is taken as no rule applying.
    if (rule >= 1 && rule <= static_cast<int>(config.rules.size())) {
      text = Rule_To_Text(config.rules[static_cast<std::size_t>(rule - 1)], true);
    } else {
      text = std::string("No Rules apply. This ") + (directory != 0 ? "directory" : "file") +
             " will be bypassed for indexing";
    }
    Put_Text(name, 256, text);
  });
}
