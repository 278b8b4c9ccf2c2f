/*
 * Holds an outline of saved queries in the engine state, reads and writes it as keyed text lines,
 * and edits it by entry number. Callers reach an entry through the order list, so deleting and
 * moving change that list and the levels while the item records stay where they are. A find loads
 * the tree on first use through Ensure_Loaded. A successful save frees it again, so entry numbers
 * and references do not outlive a save.
 */
#include "engine/query/stores/saved_criteria.h"

#include <algorithm>
#include <cctype>

#include "engine/frame/code_pages.h"
#include "engine/frame/database_state.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/parameters.h"
#include "engine/frame/settings.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/short_strings.h"
#include "engine/frame/store_files.h"
#include "engine/query/find/find.h"

namespace brev::engine {
namespace {

std::string Text_After(const std::string& line, std::size_t n) { return line.size() > n ? line.substr(n) : std::string(); }

std::string Date_Text(std::int32_t dos) {
  DateTimeRecord t;
  Unpack_Time(dos, t);
  return Long_To_Str_Width(t.year, 4, true) + Long_To_Str_Width(t.month, 2, true) + Long_To_Str_Width(t.day, 2, true);
}

// Shifts a level and holds it at the end it moves towards: 5 moved by 3 gives 6, 2 moved by -4
// gives 1. A delta of 0 returns the level unchecked. The sum is formed as int, so it cannot
// overflow 16 bits before it is limited.
std::int16_t Adjust_SCT_Level(std::int16_t level, std::int16_t delta) {
  const int moved = level + delta;
  if (delta > 0) return static_cast<std::int16_t>(std::min(moved, static_cast<int>(kMaxCriteriaLevel)));
  if (delta < 0) return static_cast<std::int16_t>(std::max(moved, 1));
  return level;
}

// One keyed line of an entry ("Level 2", "Info ...", "PathContains ...").
void Read_Keyed_Line(const std::string& line, const std::string& key, SCT_Item& item, int& info_lines) {
  // Keys are the first four letters in upper case, so "Level" arrives as LEVE and both date labels
  // as DATE.
  if (key == "LEVE") {
    ParameterList p;
    Split_Parameters(line, p);
    std::int32_t level = 0;
    if (p.count >= 2 && Str_To_Long(p.slots[1], level)) item.level = static_cast<std::int16_t>(std::min<std::int32_t>(level, kMaxCriteriaLevel));
  } else if (key == "QUER") {
    item.query = Trim_Blanks(Text_After(line, 6)).substr(0, 128);
  } else if (key == "ORED") {
    item.ored = true;
  } else if (key == "INFO" || key == "PATH" || key == "NAME" || key == "DATE") {
    SCT_Item_Info& info = Ensure_SCT_Info(item);
    if (key == "INFO") {
      // An empty description line still takes its slot, which keeps the later ones in place. Lines
      // after the fourth are dropped.
      if (info_lines < 4) info.lines[static_cast<std::size_t>(info_lines++)] = Text_After(line, 5).substr(0, 70);
      return;
    }
    Document_Filter& filter = info.constraint;
    // The sixth character alone tells the labels apart: PathContains has O, PathOmits M, NameLike
    // I, NameUnlike N, DatedAfter A and DatedBefore B.
    const char kind = line.size() > 5 ? static_cast<char>(std::toupper(static_cast<unsigned char>(line[5]))) : ' ';
    // label is the length of the label word, for example 12 for PathContains. Trimming then
    // removes the padding that Write_Entry puts after shorter labels.
    const auto text = [&](std::size_t label) { return Upper_Case_String(Trim_Blanks(Text_After(line, label)).substr(0, 100)); };
    switch (kind) {
      case 'O': filter.path_contains = text(12); break;
      case 'M': filter.path_omits = text(9); break;
      case 'I': filter.name_like = text(8); break;
      case 'N': filter.name_unlike = text(10); break;
      case 'A': filter.dated_after = Parse_Date_Digits(Trim_Blanks(Text_After(line, 10))); break;
      case 'B': filter.dated_before = Parse_Date_Digits(Trim_Blanks(Text_After(line, 11))); break;
      default: return;
    }
    // Reached only for a recognised label. Without the flag, neither a find nor Write_Entry would
    // see the constraint.
    filter.active = true;
  }
}

void Write_Entry(std::string& out, const SCT_Tree& tree, const SCT_Item& item) {
  const auto line = [&](const std::string& text) { out += text + "\r\n"; };
  line("Title " + item.title);
  line("Level " + std::to_string(item.level));
  line("Query " + item.query);
  if (item.ored) line("ORed");
  if (item.info >= 0) {
    const SCT_Item_Info& info = tree.infos[static_cast<std::size_t>(item.info)];
    // All four lines are written, empty ones too, so that each comes back in its own slot.
    for (const std::string& text : info.lines) line("Info " + text);
    const Document_Filter& c = info.constraint;
    if (c.active) {
      const std::pair<const char*, const std::string*> texts[] = {
          {"PathContains", &c.path_contains}, {"PathOmits", &c.path_omits}, {"NameLike", &c.name_like}, {"NameUnlike", &c.name_unlike}};
      for (const auto& [label, text] : texts)
        if (!text->empty()) line(Pad_Right(label, 13) + *text);
      if (c.dated_before != 0) line(Pad_Right("DatedBefore", 13) + Date_Text(c.dated_before));
      if (c.dated_after != 0) line(Pad_Right("DatedAfter", 13) + Date_Text(c.dated_after));
    }
  }
  // The blank line closes the entry for Load_SCT_File.
  line("");
}

}  // namespace

void Install_Saved_Criteria_Operations() {
  Saved_Criteria_Operations& find_side = Saved_Criteria();
  find_side.Ensure_Loaded = [] {
    // Load_SCT_File sets loaded even when it finds no file, so a missing file is not looked for
    // again at each find.
    if (!Saved_Criteria_Tree().loaded) Load_SCT_File();
  };
  find_side.Entry_Count = [] { return SCT_Count(); };
  find_side.Entry = [](std::int32_t n) {
    const SCT_Item& item = Get_SCT_Entry(n);
    Saved_Criteria_Entry entry;
    entry.query = item.query;
    entry.level = item.level;
    entry.include_children = item.ored;
    // The constraint is copied with the entry, but counts only when its active flag is set.
    if (item.info >= 0) {
      entry.constraints = Saved_Criteria_Tree().infos[static_cast<std::size_t>(item.info)].constraint;
      entry.has_constraints = entry.constraints.active;
    }
    return entry;
  };
}

SCT_Tree& Saved_Criteria_Tree() { return State().Part<SCT_Tree>(); }

std::int32_t SCT_Count() { return static_cast<std::int32_t>(Saved_Criteria_Tree().order.size()); }

// Goes from entry number to order slot to item. n is not checked here. The reference holds only
// until the next New_SCT_Entry, which may reallocate the items.
SCT_Item& Get_SCT_Entry(std::int32_t n) {
  SCT_Tree& tree = Saved_Criteria_Tree();
  return tree.items[static_cast<std::size_t>(tree.order[static_cast<std::size_t>(n - 1)])];
}

// The reference holds only until another info record is added. The item keeps an index instead,
// which stays right when infos grows.
SCT_Item_Info& Ensure_SCT_Info(SCT_Item& item) {
  SCT_Tree& tree = Saved_Criteria_Tree();
  if (item.info < 0) {
    tree.infos.emplace_back();
    item.info = static_cast<std::int32_t>(tree.infos.size() - 1);
  }
  return tree.infos[static_cast<std::size_t>(item.info)];
}

std::string SCT_File_Name() { return Settings().saved_criteria_file; }

std::int32_t New_SCT_Entry() {
  SCT_Tree& tree = Saved_Criteria_Tree();
  tree.items.emplace_back();
  tree.order.push_back(static_cast<std::int32_t>(tree.items.size() - 1));
  return SCT_Count();
}

void Load_SCT_File() {
  Free_SCT_Tree();
  SCT_Tree& tree = Saved_Criteria_Tree();
  tree.loaded = true;
  // A reference, so the default name chosen below is stored in the settings and a later save goes
  // to the same file.
  std::string& name = Settings().saved_criteria_file;
  if (name.empty()) {
    name = Database().database_folder + "TARQ.SCT";
    if (!File_Exists(name) && File_Exists(State().engine_folder + "TARQ.SCT")) name = State().engine_folder + "TARQ.SCT";
  }
  if (!File_Exists(name)) return;
  std::string bytes;
  if (!Read_File_Contents(name, bytes)) {
    Raise_Error(kErrorInterrupted, "Error opening " + name);
    Set_Abort_Flag(0);
    return;
  }
  // The two flags are always opposite: inside is true from a Title line up to the line that ends
  // its entry, and keyed lines are read only then.
  bool inside = false, skipping = true;
  int info_lines = 0;
  const auto end_entry = [&] {
    inside = false;
    skipping = true;
    // An entry without a Level line still has level 0 here and becomes a top-level one.
    if (!tree.order.empty() && Get_SCT_Entry(SCT_Count()).level < 1) Get_SCT_Entry(SCT_Count()).level = 1;
  };
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    // One byte more than the 255 kept, so that a full line's CR is still cut off as a line end.
    std::string line = bytes.substr(at, std::min<std::size_t>(end - at, 256));
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = Trim_Blanks(line.substr(0, 255));
    if (line.empty() || line == "*" || SCT_Count() >= kMaxSavedCriteria) {
      end_entry();
      continue;
    }
    const std::size_t equals = line.find('=');
    // Inside an entry an equals sign is plain text, so "Query a = b" stays a query. Outside one it
    // marks the one-line form.
    if (inside || equals == std::string::npos) {
      const std::string key = Upper_Case_String(line.substr(0, 4));
      if (key == "TITL") {
        SCT_Item& item = Get_SCT_Entry(New_SCT_Entry());
        item.title = Trim_Blanks(Text_After(line, 5)).substr(0, 40);
        inside = true;
        skipping = false;
        info_lines = 0;
      } else if (!skipping) {
        Read_Keyed_Line(line, key, Get_SCT_Entry(SCT_Count()), info_lines);
      }
      continue;
    }
    // "title = query" on a line of its own.
    SCT_Item& item = Get_SCT_Entry(New_SCT_Entry());
    item.title = Trim_Blanks(line.substr(0, equals)).substr(0, 40);
    item.query = Trim_Blanks(line.substr(equals + 1)).substr(0, 128);
    item.level = 1;
    // The one-line form is complete in itself, so keyed lines after it are ignored until the next
    // Title.
    skipping = true;
  }
  // The last entry may end with the file, without a blank line to close it.
  if (!tree.order.empty() && Get_SCT_Entry(SCT_Count()).level < 1) Get_SCT_Entry(SCT_Count()).level = 1;
}

// Writes whatever the tree holds without looking at loaded or changed, so the tree must have been
// loaded first.
bool Save_SCT_File() {
  const SCT_Tree& tree = Saved_Criteria_Tree();
  std::string out;
  for (std::int32_t n = 1; n <= SCT_Count(); ++n) Write_Entry(out, tree, Get_SCT_Entry(n));
  const std::string name = SCT_File_Name().empty() ? Database().database_folder + "TARQ.SCT" : SCT_File_Name();
  if (!Replace_File_Contents(name, out)) {
    // The tree stays, so the edits can be saved again.
    Raise_Error(kErrorInterrupted, "Error writing " + name);
    Set_Abort_Flag(0);
    return false;
  }
  Set_Abort_Flag(0);
  Free_SCT_Tree();
  return true;
}

void Free_SCT_Tree() {
  SCT_Tree& tree = Saved_Criteria_Tree();
  tree = SCT_Tree{};
}

// The last entry of n's subtree, or n itself when it has no sub-entries. With levels 1, 2, 3, 2,
// 1, entry 1 ends at 4 and entry 2 at 3.
std::int32_t SCT_Subtree_End(std::int32_t n) {
  const std::int16_t level = Get_SCT_Entry(n).level;
  std::int32_t end = n;
  while (end < SCT_Count() && Get_SCT_Entry(end + 1).level > level) ++end;
  return end;
}

void Delete_SCT_Entry(std::int32_t n) {
  SCT_Tree& tree = Saved_Criteria_Tree();
  tree.changed = true;
  const std::int32_t end = SCT_Subtree_End(n);
  // Done before the erase, while the numbers n + 1 to end still fit. Levels 1, 2, 3, 2 without
  // entry 1 become 1, 2, 1. The item record stays in items, so the other indexes in order remain
  // valid.
  for (std::int32_t k = n + 1; k <= end; ++k) --Get_SCT_Entry(k).level;
  tree.order.erase(tree.order.begin() + (n - 1));
}

bool Move_SCT_Entry_After(std::int32_t p, std::int32_t q) {
  const std::int32_t end = SCT_Subtree_End(p);
  // An entry without sub-entries may be moved to its own place, which changes nothing but the
  // changed flag. One with sub-entries may not.
  if (p <= q && q <= end && !(p == q && q == end)) {
    Raise_Error(kErrorInterrupted, "Cannot move inside itself");
    Set_Abort_Flag(0);
    return false;
  }
  // Taken before the move, since the move renumbers the entries.
  const std::int16_t delta = static_cast<std::int16_t>(Get_SCT_Entry(q).level - Get_SCT_Entry(p).level);
  Move_SCT_Block(p, q, end - p + 1, delta);
  return true;
}

// Puts count entries from first directly before the entry now numbered target, then shifts their
// levels. target may be count of all entries + 1 for the end, but must not lie inside the block.
// With target equal to first only the levels change.
void Move_SCT_Block(std::int32_t first, std::int32_t target, std::int32_t count, std::int16_t delta) {
  SCT_Tree& tree = Saved_Criteria_Tree();
  tree.changed = true;
  std::vector<std::int32_t>& order = tree.order;
  std::int32_t placed = first;
  if (target != first) {
    const auto begin = order.begin() + (first - 1);
    if (target > first) {
      // For A B C D E with first 2, count 2 and target 5, B C D turns into D B C, giving A D B C E
      // with the block at 5 - 2 = 3.
      std::rotate(begin, begin + count, order.begin() + (target - 1));
      placed = target - count;
    } else {
      // For A B C D E with first 4, count 2 and target 2, the result is A D E B C with the block
      // at 2.
      std::rotate(order.begin() + (target - 1), begin, begin + count);
      placed = target;
    }
  }
  for (std::int32_t k = placed; k < placed + count; ++k) {
    SCT_Item& item = Get_SCT_Entry(k);
    // Each entry is limited on its own, so levels 5 and 6 shifted by 1 both end at 6 and the
    // nesting between them is lost.
    item.level = Adjust_SCT_Level(item.level, delta);
  }
}

void Make_SCT_Levels_Consistent() {
  std::int16_t previous = 0;
  for (std::int32_t n = 1; n <= SCT_Count(); ++n) {
    SCT_Item& item = Get_SCT_Entry(n);
    // Compares with the level already corrected, so one pass is enough: 3, 1, 4 becomes 1, 1, 2.
    if (item.level > previous + 1) item.level = static_cast<std::int16_t>(previous + 1);
    previous = item.level;
  }
}

}  // namespace brev::engine
