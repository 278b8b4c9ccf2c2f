// The saved-criteria tree (TARQ.SCT): titled queries in tree order, each
// with an outline level 1..6, an include-children flag, up to four
// description lines and an optional document constraint. The tree structure
// is implicit: the sub-entries of an entry are the following entries with a
// greater level. Entries are numbered 1..count in tree order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame/engine_state.h"
#include "engine/query/find/document_filter.h"

namespace brev::engine {

inline constexpr std::int32_t kMaxSavedCriteria = 3192;
inline constexpr std::int16_t kMaxCriteriaLevel = 6;

struct SCT_Item_Info {
  std::array<std::string, 4> lines;  // at most 70 characters each
  Document_Filter constraint;
};

struct SCT_Item {
  std::string title;  // at most 40 characters
  std::string query;  // at most 128 characters
  bool ored = false;  // a find of the entry ORs in its sub-entries
  std::int16_t level = 0;
  std::int32_t info = -1;  // index of its SCT_Item_Info, -1 none
};

struct SCT_Tree : StatePart<SCT_Tree> {
  std::vector<SCT_Item> items;  // never move while loaded
  std::vector<SCT_Item_Info> infos;
  std::vector<std::int32_t> order;  // entry n is items[order[n - 1]]
  bool loaded = false;
  bool changed = false;
};

SCT_Tree& Saved_Criteria_Tree();
std::int32_t SCT_Count();
SCT_Item& Get_SCT_Entry(std::int32_t n);  // n in 1..count
// The entry's info record, made when it has none.
SCT_Item_Info& Ensure_SCT_Info(SCT_Item& item);

// Reads the tree: the set file name, else the index folder's TARQ.SCT, else
// the engine folder's; no file gives an empty tree.
void Load_SCT_File();
// Writes the tree (levels as they are) and frees it; false (error 200
// "Error writing " + name, the tree kept) when the file cannot be written.
bool Save_SCT_File();
void Free_SCT_Tree();
std::string SCT_File_Name();

// Appends a blank entry; its number.
std::int32_t New_SCT_Entry();
std::int32_t SCT_Subtree_End(std::int32_t n);
// Removes entry n; its sub-entries move one level up.
void Delete_SCT_Entry(std::int32_t n);
// Moves entry p with its sub-entries to place q, levels shifted by
// Level(q) - Level(p); error 200 "Cannot move inside itself" for a place
// inside its own subtree.
bool Move_SCT_Entry_After(std::int32_t p, std::int32_t q);
void Move_SCT_Block(std::int32_t first, std::int32_t target, std::int32_t count, std::int16_t delta);
// Each level at most one deeper than the one before (the first at most 1).
void Make_SCT_Levels_Consistent();

// Called once at engine start-up. Gives the finds their reach into the saved criteria.
void Install_Saved_Criteria_Operations();

}  // namespace brev::engine
