/*
 * Opens, reads, edits and saves one tree of saved criteria that stays in memory between the host's
 * calls. Reading, inserting, replacing and moving load it when needed, so SCT_Open need not come
 * first. Entries are addressed by their place in the tree's order, from 1 to SCT_Count(), and a
 * place can change with each insertion, move or deletion. Edits reach the file through
 * SCT_Close_And_Save; SCT_Close frees the tree without saving.
 */
#include "engine/api/saved_criteria_exports.h"

#include <cstring>
#include <string>

#include "engine/frame/errors.h"
#include "engine/frame/export_call.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/short_strings.h"
#include "engine/query/stores/saved_criteria.h"

namespace brev::engine {
namespace {

// A host text: up to a NUL or the field's end, trimmed.
std::string Saved_Field_Text(const char* field, std::size_t width) {
  // The field needs no NUL: a title that fills all 40 bytes is read whole and no further.
  return Trim_Blanks(std::string(field, strnlen(field, width)));
}

// Writes neither a NUL nor padding, so the field must be filled with blanks beforehand, as
// SCT_Entry does. Longer texts are cut to the width.
void Put_Saved_Field(char* field, std::size_t width, const std::string& text) {
  std::memcpy(field, text.data(), std::min(width, text.size()));
}

// The lowest number is 0 for an insertion, which may go in front of all entries, and 1 where an
// existing entry is meant.
bool Check_Entry(std::int32_t n, std::int32_t lowest) {
  if (n >= lowest && n <= SCT_Count()) return true;
  Raise_Error(kErrorDetailOnly, "Invalid concept entry " + std::to_string(n));
  return false;
}

void Ensure_Tree() {
  if (!Saved_Criteria_Tree().loaded) Load_SCT_File();
}

// Title, query, flag and level of the record into entry n; its lines and
// constraints when any is given (always for a new entry without info).
void Store_Record(std::int32_t n, const Saved_Criteria_Record& record) {
  Document_Filter constraint;
  Filter_From_Record(record.constraints, constraint);
  SCT_Item& item = Get_SCT_Entry(n);
  item.title = Saved_Field_Text(record.title, sizeof record.title);
  item.query = Saved_Field_Text(record.query, sizeof record.query);
  item.ored = record.ored != 0;
  item.level = record.level;
  bool any_line = false;
  for (const auto& line : record.info) any_line = any_line || !Saved_Field_Text(line, sizeof line).empty();
  if (any_line || constraint.active) {
    SCT_Item_Info& info = Ensure_SCT_Info(item);
    // Once one line or a constraint is given, all four lines are stored, so a blank one clears its
    // old text.
    for (std::size_t k = 0; k < 4; ++k) info.lines[k] = Saved_Field_Text(record.info[k], sizeof record.info[k]);
    info.constraint = constraint;
  }
  Saved_Criteria_Tree().changed = true;
}

}  // namespace
}  // namespace brev::engine

using namespace brev::engine;

extern "C" int16_t SCT_Open(char* message_buffer) {
  int16_t count = 0;
  Export_Call(message_buffer, [&] {
    Ensure_Tree();
    count = static_cast<int16_t>(SCT_Count());
  });
  return count;
}

extern "C" void SCT_Set_File_Name(const char* name, char* message_buffer) {
  Export_Call(message_buffer, [&] { Settings().saved_criteria_file = Cut_Short(name ? name : ""); });
}

extern "C" void SCT_Entry(int16_t n, Saved_Criteria_Record* record, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (record == nullptr) return;
    // Blanks also land in the numbers, where an int16 would read 0x2020, or 8224; level and the
    // dates are therefore set to 0 at once.
    std::memset(record, ' ', sizeof *record);
    record->level = 0;
    TFilterRecord& c = record->constraints;
    c.before_year = c.before_month = c.before_day = c.after_year = c.after_month = c.after_day = 0;
    Ensure_Tree();
    // Entries outside the tree read as blanks.
    if (n < 1 || n > SCT_Count()) return;
    const SCT_Item& item = Get_SCT_Entry(n);
    Put_Saved_Field(record->title, sizeof record->title, item.title);
    Put_Saved_Field(record->query, sizeof record->query, item.query);
    record->ored = item.ored ? 1 : 0;
    record->level = item.level;
    // A negative index means the entry has no lines or constraint, and those fields stay as
    // prepared above.
    if (item.info < 0) return;
    const SCT_Item_Info& info = Saved_Criteria_Tree().infos[static_cast<std::size_t>(item.info)];
    for (std::size_t k = 0; k < 4; ++k) Put_Saved_Field(record->info[k], sizeof record->info[k], info.lines[k]);
    Record_From_Filter(info.constraint, record->constraints);
  });
}

extern "C" void SCT_Insert_After(int16_t n, const Saved_Criteria_Record* record, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (record == nullptr) return;
    Ensure_Tree();
    if (SCT_Count() >= kMaxSavedCriteria) {
      Raise_Error(kErrorInterrupted, "Too many concepts defined");
      return;
    }
    if (!Check_Entry(n, 0)) return;
    const std::int32_t added = New_SCT_Entry();
    // The record is stored before the move, while the number from New_SCT_Entry still names the
    // new entry. The first entry of a tree has nothing to be moved past.
    Store_Record(added, *record);
    if (added > 1) Move_SCT_Entry_After(added, n + 1);
  });
}

extern "C" void SCT_Replace(int32_t n, const Saved_Criteria_Record* record, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (record == nullptr) return;
    Ensure_Tree();
    if (Check_Entry(n, 1)) Store_Record(n, *record);
  });
}

extern "C" void SCT_Move(int32_t n, int16_t m, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    Ensure_Tree();
    if (!Check_Entry(n, 1) || (m != 0 && !Check_Entry(m, 1))) return;
    SCT_Tree& tree = Saved_Criteria_Tree();
    // A target of 0 is the request to delete.
    if (m == 0) {
      Delete_SCT_Entry(n);
      return;
    }
    // The two entries trade places and those between them stay: moving 1 to 3 also brings 3 to 1.
    // Only the order changes, not the items.
    std::swap(tree.order[static_cast<std::size_t>(n - 1)], tree.order[static_cast<std::size_t>(m - 1)]);
    tree.changed = true;
  });
}

extern "C" void SCT_Close_And_Save(char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (!Saved_Criteria_Tree().loaded) return;
    // Levels are stored as the host gives them, and moves and deletions change neighbours, so they
    // are put right just before the file is written.
    Make_SCT_Levels_Consistent();
    Save_SCT_File();
  });
}

extern "C" void SCT_Close(char* message_buffer) {
  Export_Call(message_buffer, [&] { Free_SCT_Tree(); });
}
