// How a numbered record file is stored: where each field lies in the
// 1,536-byte record buffer, which SQL column mirrors it, and the keys records
// are ordered and found by. The record I/O library keys, stores and converts
// a file by its FileLayout alone.
//
// The rules a layout keeps:
//  - every field and key segment lies inside the 1,536-byte buffer;
//  - rows share bytes only where declared: another record kind, a FieldOnly
//    or ColumnOnly view, or an overlay;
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
// The value is compared over its own length: "C1" is the kind of C10 to C12.
struct RecordKind {
  int16_t offset = 0;          // discriminator position in the buffer
  std::string_view value;      // discriminator bytes; empty: every record
};

// What a layout row stands for. Most rows are a dictionary field and an SQL
// column at once; a few are only one of the two.
enum class FieldUse : uint8_t {
  FieldAndColumn,
  FieldOnly,   // a second view of bytes other columns mirror (another width, a copy)
  ColumnOnly,  // an SQL column over part of a longer field (NOTE's two text halves)
};

struct ColumnLayout {
  std::string_view column;     // SQL column name, e.g. "file_title"
  int16_t offset;              // 0-based position in the record buffer
  int16_t length;              // bytes of one element
  FieldType type;
  int16_t repeat = 1;          // elements end to end (one column each: column + "_" + index from 1)
  RecordKind kind = {};        // the record kind this column is derived for
  std::string_view caption = {};  // built-in caption of the dictionary field
  int16_t flag1 = 0;           // dictionary flags, 0 or -1
  int16_t flag2 = 0;
  FieldUse use = FieldUse::FieldAndColumn;
  bool overlay = false;        // shares bytes with another row of the same kind on purpose
};

struct KeySegment {
  int16_t offset;
  int16_t length;
  bool descending = false;     // newest-first parts of movement keys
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

}  // namespace brev::layouts
