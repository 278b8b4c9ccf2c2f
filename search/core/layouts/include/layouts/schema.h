// The storage description of the numbered database files: where each field
// lies in the 1,536-byte record buffer, what SQL column mirrors it, and the
// keys the record I/O library orders and finds records by.
//
// This is plain constant data shared by the data dictionary (field access in
// the programs) and the record I/O library (tables, typed columns, key order).
// Invariants, checked by the layout tests:
//  - every field and key segment lies inside the 1,536-byte buffer;
//  - column names are unique within a file and are the lower-case file code,
//    "_" and the field name;
//  - key segments are listed in significance order; a key orders records by the
//    unsigned bytes of its segments, a descending segment by their complement.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace brev::layouts {

inline constexpr int kRecordSize = 1536;

// Same codes as the data dictionary's field types.
enum class FieldType : int16_t { Text = 1, Number = -1, Date = -2 };

// Where several record kinds share one file (CONF's C00 and C10-C12, the code
// table's letters), a field belongs to the kind whose discriminator bytes match.
struct RecordKind {
  int16_t offset = 0;          // discriminator position in the buffer
  std::string_view value;      // discriminator bytes; empty: every record
};

struct ColumnLayout {
  std::string_view column;     // SQL column name, e.g. "file_title"
  int16_t offset;              // 0-based position in the record buffer
  int16_t length;              // bytes of one element
  FieldType type;
  int16_t repeat = 1;          // elements end to end (one column each: column + "_" + index)
  RecordKind kind = {};        // the record kind this column is derived for
};

struct KeySegment {
  int16_t offset;
  int16_t length;
  bool descending = false;     // newest-first parts of date keys
};

struct KeyLayout {
  int16_t number;              // the key number callers pass to io_read/io_start
  bool unique;
  std::span<const KeySegment> segments;
};

struct FileLayout {
  int16_t file_number;         // 1-79, as in the record layer's file codes
  std::string_view code;       // file code without padding, e.g. "FILE", "AO"
  std::string_view table;      // table suffix after the prefix and "_", e.g. "file", "doc"
  std::span<const ColumnLayout> columns;
  std::span<const KeyLayout> keys;
};

// Every file that has a layout, in file-number order.
std::span<const FileLayout> AllFileLayouts();
// The layout of a file code (blank padding and case ignored), or nullptr.
const FileLayout* FindFileLayout(std::string_view code);

}  // namespace brev::layouts
