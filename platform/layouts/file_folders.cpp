// File folders and what hangs off them: profiles, movements, resubmits,
// freezes, picking lists.
//
// Generated once from the layout tables and kept by hand since: one row per
// dictionary field or SQL column, in offset order.
#include "layout_groups.h"

namespace brev::layouts {

namespace {

using enum FieldType;
using enum FieldUse;

constexpr ColumnLayout kFileColumns[] = {
    {.column = "file_no", .offset = 0, .length = 20, .type = Text},
    {.column = "file_disposition", .offset = 20, .length = 3, .type = Text},
    {.column = "file_title_key_sep", .offset = 23, .length = 1, .type = Text},
    {.column = "file_title_key1", .offset = 24, .length = 15, .type = Text},
    {.column = "file_title_key2", .offset = 39, .length = 15, .type = Text},
    {.column = "file_title_key3", .offset = 54, .length = 15, .type = Text},
    {.column = "file_title_key34", .offset = 54, .length = 30, .type = Text, .use = FieldOnly},
    {.column = "file_title_key4", .offset = 69, .length = 15, .type = Text},
    {.column = "file_internal_no", .offset = 84, .length = 8, .type = Number},
    {.column = "file_l1key_disposition", .offset = 92, .length = 3, .type = Text},
    {.column = "file_l1key_title1", .offset = 95, .length = 50, .type = Text},
    {.column = "file_file_type", .offset = 145, .length = 3, .type = Text},
    {.column = "file_title1", .offset = 148, .length = 50, .type = Text},
    {.column = "file_title2", .offset = 198, .length = 50, .type = Text},
    {.column = "file_title3", .offset = 248, .length = 50, .type = Text},
    {.column = "file_title4", .offset = 298, .length = 50, .type = Text},
    {.column = "file_department", .offset = 348, .length = 4, .type = Text},
    {.column = "file_location", .offset = 352, .length = 4, .type = Text},
    {.column = "file_x356", .offset = 356, .length = 6, .type = Text},
    {.column = "file_date_created", .offset = 362, .length = 4, .type = Date},
    {.column = "file_date_closed", .offset = 366, .length = 4, .type = Date},
    {.column = "file_date_archived", .offset = 370, .length = 4, .type = Date},
    {.column = "file_x374_4", .offset = 374, .length = 4, .type = Date},
    {.column = "file_x374_6", .offset = 374, .length = 6, .type = Text, .use = FieldOnly},
    {.column = "file_old_series_no", .offset = 380, .length = 30, .type = Text},
    {.column = "file_related_no", .offset = 410, .length = 20, .type = Text, .repeat = 10},
    {.column = "file_description", .offset = 610, .length = 65, .type = Text, .repeat = 5},
    {.column = "file_barcode", .offset = 935, .length = 20, .type = Text},
    {.column = "file_x955", .offset = 955, .length = 4, .type = Number},
    {.column = "file_x959", .offset = 959, .length = 10, .type = Text},
    {.column = "file_trap_reason", .offset = 969, .length = 25, .type = Text},
    {.column = "file_event_date1", .offset = 994, .length = 4, .type = Date},
    {.column = "file_event_date2", .offset = 998, .length = 4, .type = Date},
    {.column = "file_active_until", .offset = 1002, .length = 4, .type = Date},
    {.column = "file_series", .offset = 1006, .length = 10, .type = Text},
    {.column = "file_x1016", .offset = 1016, .length = 2, .type = Text},
    {.column = "file_retention", .offset = 1018, .length = 10, .type = Text},
    // Text, not a number: "0001" and "1" are different parts.
    {.column = "file_part_no", .offset = 1028, .length = 4, .type = Text},
    {.column = "file_x1032", .offset = 1032, .length = 1, .type = Text},
    {.column = "file_foreign", .offset = 1033, .length = 1, .type = Text},
    {.column = "file_l12key_disposition", .offset = 1041, .length = 3, .type = Text},
    {.column = "file_l12key_title1", .offset = 1044, .length = 50, .type = Text},
    {.column = "file_l12key_title2", .offset = 1094, .length = 49, .type = Text},
    {.column = "file_x1143", .offset = 1143, .length = 1, .type = Text},
    {.column = "file_x1144", .offset = 1144, .length = 2, .type = Text},
    {.column = "file_x1146", .offset = 1146, .length = 2, .type = Text},
    {.column = "file_x1148", .offset = 1148, .length = 3, .type = Text},
    {.column = "file_x1151", .offset = 1151, .length = 2, .type = Text},
    {.column = "file_sec", .offset = 1153, .length = 6, .type = Number},
    {.column = "file_vital_record_type", .offset = 1159, .length = 10, .type = Text},
    {.column = "file_last_review", .offset = 1169, .length = 4, .type = Date},
    {.column = "file_permanent", .offset = 1173, .length = 1, .type = Text},
    {.column = "file_supplemental1", .offset = 1174, .length = 10, .type = Text},
    {.column = "file_supplemental2", .offset = 1184, .length = 10, .type = Text},
    {.column = "file_supplemental3", .offset = 1194, .length = 10, .type = Text},
    {.column = "file_supplemental4", .offset = 1204, .length = 10, .type = Text},
    {.column = "file_supplemental5", .offset = 1214, .length = 10, .type = Text},
    {.column = "file_supplemental6", .offset = 1224, .length = 10, .type = Text},
    {.column = "file_supplemental7", .offset = 1234, .length = 10, .type = Text},
    {.column = "file_supplemental8", .offset = 1244, .length = 10, .type = Text},
    {.column = "file_supplemental9", .offset = 1254, .length = 10, .type = Text},
    {.column = "file_supplemental10", .offset = 1264, .length = 10, .type = Text},
    {.column = "file_user_code1", .offset = 1274, .length = 10, .type = Text},
    {.column = "file_user_code2", .offset = 1284, .length = 10, .type = Text},
    {.column = "file_user_code3", .offset = 1294, .length = 10, .type = Text},
};
constexpr KeySegment kFileKey0Segments[] = {{0, 20}, {1028, 4}};
constexpr KeySegment kFileKey1Segments[] = {{20, 64}};
constexpr KeySegment kFileKey2Segments[] = {{84, 8}};
constexpr KeySegment kFileKey3Segments[] = {{935, 20}};
constexpr KeySegment kFileKey4Segments[] = {{92, 53}};
constexpr KeySegment kFileKey5Segments[] = {{380, 30}};
constexpr KeySegment kFileKey6Segments[] = {{1041, 102}};
constexpr KeyLayout kFileKeys[] = {
    {0, true, kFileKey0Segments},
    {1, false, kFileKey1Segments},
    {2, true, kFileKey2Segments},
    {3, false, kFileKey3Segments},
    {4, false, kFileKey4Segments},
    {5, false, kFileKey5Segments},
    {6, false, kFileKey6Segments},
};

constexpr ColumnLayout kMoveColumns[] = {
    {.column = "move_file_no", .offset = 0, .length = 20, .type = Text},
    {.column = "move_date", .offset = 20, .length = 4, .type = Date},
    {.column = "move_time", .offset = 24, .length = 4, .type = Text},
    {.column = "move_ao_no", .offset = 28, .length = 10, .type = Text},
    {.column = "move_x38", .offset = 38, .length = 1, .type = Text},
    {.column = "move_part_no", .offset = 39, .length = 4, .type = Text},
};
// Movement keys (MOVE, DOMV, BXMV): the moved thing ascending, then date and
// time descending. Every reader finds a thing's newest movement the same way:
// it writes the thing, MaxKeyDate and time "9999" into the key, starts a
// forward scan (flags 1) there and takes the first record as the newest,
// reading back in time from there on. With date and time
// descending, the first record at or after that key in key order is the
// thing's movement with the greatest date and time not beyond it, and further
// db_io_next calls walk its history from newest to oldest. A movement with no
// date (four NULs) sorts after every dated one of its thing. A file folder
// movement belongs to a part: the part number follows the file folder number
// in MOVE's key, so that a part's newest movement is not hidden behind a later
// movement of another part of the same folder (the location text compares
// both fields of the record it finds).
constexpr KeySegment kMoveKey0Segments[] = {{0, 20}, {39, 4}, {20, 4, true}, {24, 4, true}};
constexpr KeyLayout kMoveKeys[] = {
    {0, true, kMoveKey0Segments},
};

constexpr ColumnLayout kBupColumns[] = {
    {.column = "bup_file_no", .offset = 0, .length = 20, .type = Text},
    {.column = "bup_date", .offset = 20, .length = 4, .type = Date, .flag2 = -1},
    {.column = "bup_ao_no", .offset = 24, .length = 10, .type = Text},
    {.column = "bup_date2", .offset = 34, .length = 4, .type = Date, .flag2 = -1},
    {.column = "bup_x38", .offset = 38, .length = 4, .type = Date, .flag2 = -1},
    {.column = "bup_part_no", .offset = 42, .length = 4, .type = Text},
    {.column = "bup_reason", .offset = 46, .length = 60, .type = Text},
};
constexpr KeySegment kBupKey1Segments[] = {{24, 10}, {34, 4}};
constexpr KeyLayout kBupKeys[] = {
    {1, false, kBupKey1Segments},
};

constexpr ColumnLayout kFrzColumns[] = {
    // Freeze records are read through SQL by type, reason, internal number and
    // date; those four columns are named here, the other rows by offset.
    {.column = "frz_type", .offset = 0, .length = 1, .type = Text},
    {.column = "frz_x1", .offset = 1, .length = 1, .type = Text},
    {.column = "frz_internal_no", .offset = 2, .length = 8, .type = Number},
    {.column = "frz_date", .offset = 10, .length = 4, .type = Date},
    {.column = "frz_x14", .offset = 14, .length = 4, .type = Text},
    {.column = "frz_x18", .offset = 18, .length = 30, .type = Text},
    {.column = "frz_reason", .offset = 48, .length = 255, .type = Text},
    {.column = "frz_x303", .offset = 303, .length = 10, .type = Text},
};

constexpr ColumnLayout kPl18Columns[] = {
    {.column = "pl_x0", .offset = 0, .length = 4, .type = Text},
    {.column = "pl_x4", .offset = 4, .length = 1, .type = Text},
    {.column = "pl_file_no", .offset = 5, .length = 20, .type = Text},
    {.column = "pl_x25", .offset = 25, .length = 4, .type = Text},
    {.column = "pl_x29", .offset = 29, .length = 10, .type = Text},
};
// Key 1 keeps one user's entries of one kind together, ordered by number and
// part, as the picking-list updates scan them.
constexpr KeySegment kPl18Key1Segments[] = {{29, 10}, {4, 1}, {5, 20}, {25, 4}};
constexpr KeyLayout kPl18Keys[] = {
    {1, false, kPl18Key1Segments},
};

constexpr ColumnLayout kPl27Columns[] = {
    {.column = "pl_x0", .offset = 0, .length = 4, .type = Text},
    {.column = "pl_x4", .offset = 4, .length = 1, .type = Text},
    {.column = "pl_file_no", .offset = 5, .length = 20, .type = Text},
    {.column = "pl_x25", .offset = 25, .length = 4, .type = Text},
};

constexpr ColumnLayout kPl28Columns[] = {
    {.column = "pl_x0", .offset = 0, .length = 4, .type = Text},
    {.column = "pl_x4", .offset = 4, .length = 1, .type = Text},
    {.column = "pl_file_no", .offset = 5, .length = 20, .type = Text},
    {.column = "pl_x25", .offset = 25, .length = 4, .type = Text},
};

constexpr ColumnLayout kRemoColumns[] = {
    {.column = "remo_ao_no", .offset = 0, .length = 10, .type = Text},
    {.column = "remo_x10", .offset = 10, .length = 20, .type = Text},
    {.column = "remo_x30", .offset = 30, .length = 4, .type = Date},
    {.column = "remo_x34", .offset = 34, .length = 4, .type = Number},
};

}  // namespace

std::span<const FileLayout> FileFoldersFiles() {
  static constexpr FileLayout kFiles[] = {
      Laid(RecordFile::kFile, kFileColumns, kFileKeys),
      Laid(RecordFile::kMove, kMoveColumns, kMoveKeys),
      Laid(RecordFile::kBup, kBupColumns, kBupKeys),
      Laid(RecordFile::kFrz, kFrzColumns),
      Laid(RecordFile::kPl, kPl18Columns, kPl18Keys),
      Laid(RecordFile::kPl27, kPl27Columns),
      Laid(RecordFile::kPl28, kPl28Columns),
      Laid(RecordFile::kRemo, kRemoColumns),
  };
  return kFiles;
}

}  // namespace brev::layouts
