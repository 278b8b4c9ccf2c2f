// Physical storage: boxes, box types, records centers, spaces, box content,
// box movements, series.
//
// Generated once from the layout tables and kept by hand since: one row per
// dictionary field or SQL column, in offset order.
#include "layout_groups.h"

namespace brev::layouts {

namespace {

using enum FieldType;
using enum FieldUse;

// Rows run end to end with no gap: each offset is the previous offset plus the previous length, so
// box_space_no starts at 0 + 20 = 20 and the last row, box_permanent, ends at 470 + 1 = 471.
// Changing one length therefore means moving every later offset, and also the key segments below,
// which repeat offsets as bare numbers and do not follow the rows by themselves. The tables after
// this one are built the same way.
constexpr ColumnLayout kBoxColumns[] = {
    {.column = "box_no", .offset = 0, .length = 20, .type = Text},
    {.column = "box_space_no", .offset = 20, .length = 20, .type = Text},
    {.column = "box_description", .offset = 40, .length = 200, .type = Text},
    {.column = "box_contents_from", .offset = 240, .length = 4, .type = Date},
    {.column = "box_contents_to", .offset = 244, .length = 4, .type = Date, .flag2 = -1},
    {.column = "box_barcode", .offset = 248, .length = 20, .type = Text},
    {.column = "box_internal_no", .offset = 268, .length = 8, .type = Number},
    {.column = "box_date_created", .offset = 276, .length = 4, .type = Date},
    {.column = "box_event_date1", .offset = 280, .length = 4, .type = Date, .flag2 = -1},
    {.column = "box_event_date2", .offset = 284, .length = 4, .type = Date, .flag2 = -1},
    {.column = "box_active_until", .offset = 288, .length = 4, .type = Date},
    {.column = "box_date_archived", .offset = 292, .length = 4, .type = Date},
    {.column = "box_department", .offset = 296, .length = 4, .type = Text},
    {.column = "box_retention", .offset = 300, .length = 10, .type = Text},
    {.column = "box_available", .offset = 310, .length = 1, .type = Text},
    {.column = "box_series", .offset = 311, .length = 10, .type = Text},
    {.column = "box_box_type", .offset = 321, .length = 10, .type = Text},
    {.column = "box_consignment", .offset = 331, .length = 20, .type = Text},
    {.column = "box_x351", .offset = 351, .length = 6, .type = Text},
    {.column = "box_contents_count", .offset = 357, .length = 3, .type = Number},
    {.column = "box_key_contact", .offset = 360, .length = 10, .type = Text},
    {.column = "box_disposition", .offset = 370, .length = 10, .type = Text},
    {.column = "box_rc_box_no", .offset = 380, .length = 20, .type = Text},
    {.column = "box_sec", .offset = 400, .length = 6, .type = Number},
    {.column = "box_vital_record_type", .offset = 406, .length = 10, .type = Text},
    {.column = "box_last_review", .offset = 416, .length = 4, .type = Date},
    {.column = "box_record_category", .offset = 420, .length = 50, .type = Text},
    {.column = "box_permanent", .offset = 470, .length = 1, .type = Text},
};
// A segment is an offset and a length, with an optional third value that makes it descending. This
// one covers box_no, bytes 0 to 19.
constexpr KeySegment kBoxKey0Segments[] = {{0, 20}};
// Covers box_space_no, so the boxes standing in one space lie together in this key.
constexpr KeySegment kBoxKey1Segments[] = {{20, 20}};
// Covers box_internal_no, bytes 268 to 275. It has the width of cont_internal_no, the leading part
// of the CONT key.
constexpr KeySegment kBoxKey2Segments[] = {{268, 8}};
// Covers box_barcode, bytes 248 to 267. Key numbers do not follow record order: key 3 lies before
// key 2 in the record.
constexpr KeySegment kBoxKey3Segments[] = {{248, 20}};
// Each row names its key number itself. The segments are separate arrays at namespace scope
// because the key rows refer to them and they must live as long as the program.
constexpr KeyLayout kBoxKeys[] = {
    {0, true, kBoxKey0Segments},
    {1, false, kBoxKey1Segments},
    {2, true, kBoxKey2Segments},
    {3, false, kBoxKey3Segments},
};

// The code is 10 wide, as are box_box_type and spce_box_type, which hold a box type in the other
// tables. Widen them together, or a longer code no longer fits there.
constexpr ColumnLayout kBoxtColumns[] = {
    {.column = "boxt_code", .offset = 0, .length = 10, .type = Text, .caption = "Box Type Code", .flag1 = -1},
    {.column = "boxt_description", .offset = 10, .length = 50, .type = Text, .caption = "Description", .flag1 = -1},
};
// Covers boxt_code alone, the first 10 bytes.
constexpr KeySegment kBoxtKey0Segments[] = {{0, 10}};
constexpr KeyLayout kBoxtKeys[] = {
    {0, true, kBoxtKey0Segments},
};

// The code is 20 wide, the same as spce_rc_code, and the address takes the bytes up to 275.
constexpr ColumnLayout kRpstColumns[] = {
    {.column = "rpst_code", .offset = 0, .length = 20, .type = Text, .caption = "Records Center"},
    {.column = "rpst_address", .offset = 20, .length = 255, .type = Text, .caption = "Address"},
};
// Covers rpst_code alone, so records centers are read in code order.
constexpr KeySegment kRpstKey0Segments[] = {{0, 20}};
constexpr KeyLayout kRpstKeys[] = {
    {0, true, kRpstKey0Segments},
};

// The place columns from spce_floor to spce_slot are six texts of 20 bytes each, from 80 up to
// 200, where the three counts of 4 bytes begin.
constexpr ColumnLayout kSpceColumns[] = {
    {.column = "spce_no", .offset = 0, .length = 20, .type = Text, .caption = "Space No"},
    {.column = "spce_rc_space_no", .offset = 20, .length = 20, .type = Text},
    {.column = "spce_rc_code", .offset = 40, .length = 20, .type = Text},
    {.column = "spce_barcode", .offset = 60, .length = 20, .type = Text},
    {.column = "spce_floor", .offset = 80, .length = 20, .type = Text},
    {.column = "spce_room", .offset = 100, .length = 20, .type = Text},
    {.column = "spce_row", .offset = 120, .length = 20, .type = Text},
    {.column = "spce_bay", .offset = 140, .length = 20, .type = Text},
    {.column = "spce_shelf", .offset = 160, .length = 20, .type = Text},
    {.column = "spce_slot", .offset = 180, .length = 20, .type = Text},
    {.column = "spce_capacity", .offset = 200, .length = 4, .type = Number, .caption = "Capacity"},
    {.column = "spce_space_left", .offset = 204, .length = 4, .type = Number, .caption = "Space Left"},
    {.column = "spce_boxes_present", .offset = 208, .length = 4, .type = Number},
    {.column = "spce_box_type", .offset = 212, .length = 10, .type = Text, .caption = "Box Type"},
};
// Key 3 serves the free-space search: box type first, then the records
// center, then space left (read backward from 9999, roomiest first).
constexpr KeySegment kSpceKey0Segments[] = {{0, 20}};
// Segment order decides the sort, not the place in the record: bytes 212 to 221 come first
// although they are the last in the row. The first 10 + 20 = 30 bytes of the key fix box type and
// records center, so a search has left its group as soon as those 30 bytes change. Space left is
// kept ascending, which is why the roomiest are met first only when reading backward.
constexpr KeySegment kSpceKey3Segments[] = {{212, 10}, {40, 20}, {204, 4}};
// Covers spce_barcode, bytes 60 to 79.
constexpr KeySegment kSpceKey4Segments[] = {{60, 20}};
// The numbers 0, 3 and 4 have gaps, so the position in this array is not the key number: key 3
// sits at index 1. Look a key up by its number.
constexpr KeyLayout kSpceKeys[] = {
    {0, true, kSpceKey0Segments},
    {3, false, kSpceKey3Segments},
    {4, false, kSpceKey4Segments},
};

// A long text is spread over several records, each with up to 500 bytes of cont_text and its own
// line number.
constexpr ColumnLayout kContColumns[] = {
    {.column = "cont_internal_no", .offset = 0, .length = 8, .type = Number},
    {.column = "cont_line_no", .offset = 8, .length = 3, .type = Number},
    {.column = "cont_text", .offset = 11, .length = 500, .type = Text},
};
// The internal number leads and the line number follows, so all lines of one text lie together and
// are read in line order. Swapping the segments would mix the lines of different texts.
constexpr KeySegment kContKey0Segments[] = {{0, 8}, {8, 3}};
constexpr KeyLayout kContKeys[] = {
    {0, true, kContKey0Segments},
};

// The date takes 4 bytes and the time 4 bytes right after it, at 20 and 24, and the descending
// segments of the key below rely on both places.
constexpr ColumnLayout kBxmvColumns[] = {
    {.column = "bxmv_box_no", .offset = 0, .length = 20, .type = Text},
    {.column = "bxmv_date", .offset = 20, .length = 4, .type = Date},
    {.column = "bxmv_time", .offset = 24, .length = 4, .type = Text},
    {.column = "bxmv_ao_no", .offset = 28, .length = 10, .type = Text},
    {.column = "bxmv_kind", .offset = 38, .length = 1, .type = Text},
    {.column = "bxmv_to", .offset = 39, .length = 20, .type = Text},
};
// Newest first, as MOVE (file_folders.cpp).
constexpr KeySegment kBxmvKey0Segments[] = {{0, 20}, {20, 4, true}, {24, 4, true}};
// Key 0 must stay the first row: the layout test takes keys[0] of this file and expects number 0
// there, with date and time as its last two segments.
constexpr KeyLayout kBxmvKeys[] = {
    {0, true, kBxmvKey0Segments},
};

// One row ties a file part to a box. Registration and database are part of the identity too, since
// key 0 runs through all four columns after the box number.
constexpr ColumnLayout kBxctColumns[] = {
    {.column = "bxct_box_no", .offset = 0, .length = 20, .type = Text},
    {.column = "bxct_file_no", .offset = 20, .length = 20, .type = Text},
    {.column = "bxct_part_no", .offset = 40, .length = 4, .type = Text},
    {.column = "bxct_registration", .offset = 44, .length = 10, .type = Text},
    {.column = "bxct_database", .offset = 54, .length = 10, .type = Text},
};
// Starts from the file: number, part, registration and database, 44 bytes in all, leading to the
// box that holds it.
constexpr KeySegment kBxctKey0Segments[] = {{20, 20}, {40, 4}, {44, 10}, {54, 10}};
// Starts from the box and lists its files by number and part. Registration, bytes 44 to 53, is
// left out, so the last segment jumps from 44 to 54.
constexpr KeySegment kBxctKey2Segments[] = {{0, 20}, {20, 20}, {40, 4}, {54, 10}};
// Also starts from the box, but groups its content by registration and then database, without the
// file number.
constexpr KeySegment kBxctKey3Segments[] = {{0, 20}, {44, 10}, {54, 10}};
constexpr KeyLayout kBxctKeys[] = {
    {0, false, kBxctKey0Segments},
    {2, false, kBxctKey2Segments},
    {3, false, kBxctKey3Segments},
};

// The code is as wide as box_series. Retention, department and security also have the widths of
// their box_ counterparts: 10, 4 and 6.
constexpr ColumnLayout kSersColumns[] = {
    {.column = "sers_code", .offset = 0, .length = 10, .type = Text, .caption = "Series Code"},
    {.column = "sers_title", .offset = 10, .length = 50, .type = Text, .caption = "Title"},
    {.column = "sers_start_date", .offset = 60, .length = 4, .type = Date, .caption = "Start Date"},
    {.column = "sers_end_date", .offset = 64, .length = 4, .type = Date, .caption = "End Date"},
    {.column = "sers_retention", .offset = 68, .length = 10, .type = Text, .caption = "Retention Code"},
    {.column = "sers_department", .offset = 78, .length = 4, .type = Text, .caption = "Department Code"},
    {.column = "sers_sec", .offset = 82, .length = 6, .type = Number, .caption = "Security"},
};
// Covers sers_code alone, the first 10 bytes.
constexpr KeySegment kSersKey0Segments[] = {{0, 10}};
constexpr KeyLayout kSersKeys[] = {
    {0, true, kSersKey0Segments},
};

}  // namespace

// Gives a view, not a copy, so the table it points to has to outlive the call.
std::span<const FileLayout> StorageFiles() {
  // Static for that reason: a plain local array would be gone when the caller reads the span. The
  // rows stand in ascending file number, BOX 34 to BXMV 39, then BXCT 41 and SERS 42, and the
  // layout test wants the whole list sorted that way, so a new file goes in at its number.
  static constexpr FileLayout kFiles[] = {
      Laid(RecordFile::kBox, kBoxColumns, kBoxKeys),
      Laid(RecordFile::kBoxt, kBoxtColumns, kBoxtKeys),
      Laid(RecordFile::kRpst, kRpstColumns, kRpstKeys),
      Laid(RecordFile::kSpce, kSpceColumns, kSpceKeys),
      Laid(RecordFile::kCont, kContColumns, kContKeys),
      Laid(RecordFile::kBxmv, kBxmvColumns, kBxmvKeys),
      Laid(RecordFile::kBxct, kBxctColumns, kBxctKeys),
      Laid(RecordFile::kSers, kSersColumns, kSersKeys),
  };
  return kFiles;
}

}  // namespace brev::layouts
