// dBASE III, dBASE IV and FoxPro tables (format 23): every record is a
// document, and, unless whole records are asked for, every memo of a record
// is a document of its own. This unit opens a table and its memo file,
// walks and seeks its records, names them and gives their time stamps and
// texts.
//
// Invariants:
// - Every offset and length read from the table or the memo file is checked
//   against the file's size before it is used; nothing is allocated beyond
//   what the file holds.
// - Records and memos are read whole, whatever their length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/readers/formats/file_range.h"

namespace brev::engine {

// Open_DBase_Table results.
namespace dbase_open {
inline constexpr int kOpened = 0;
inline constexpr int kCannotOpen = 1;
inline constexpr int kShortHeader = 2;
inline constexpr int kUnknownVersion = 3;
inline constexpr int kFieldsCutShort = 4;
inline constexpr int kNoMemoFile = 5;
}  // namespace dbase_open

enum class MemoLayout { kDBase3, kDBase4, kFoxPro };

struct DBaseField {
  std::string name;
  std::string label;  // the name, ':' and blanks up to 13 characters
  char type = 'C';
  std::uint8_t length = 0;
  std::uint8_t decimals = 0;
  std::int32_t offset = 0;  // in the record
  int memo = 0;             // 1..10 for the first ten memo fields, else 0
};

struct DBaseMemoField {
  std::string name;
  std::int32_t offset = 0;
  std::int32_t block = 0;  // of the current record
};

class DBaseTable {
 public:
  static constexpr int kMaxMemoFields = 10;
  static constexpr std::size_t kMaxTitle = 20;
  static constexpr std::size_t kMaxName = 128;

  // Open_DBase_Table. `flags` are the rule's Document_Flags (IDENT, FULLREC),
  // `ident_field` the rule's identifying field name.
  int Open(const std::string& table_name, std::uint16_t flags, const std::string& ident_field);
  void Close();
  bool is_open() const { return table_.is_open(); }

  // Read_Next_DBase_Record: false at the end of the table or a short read.
  bool Read_Next_Record(bool skip_deleted);
  // Seek_DBase_Record: the next read reads record n (from 1).
  void Seek_Record(std::int32_t n) { next_record_ = n; }
  bool Deleted() const { return flag_ != ' '; }
  std::int32_t Record_Number() const { return record_number_; }

  // Make_DBase_Record_Name: memo 0 names the record, 1..n its memos; empty
  // when the memo number names no memo field.
  std::string Record_Name(int memo) const;
  // Get_DBase_Record_Time_Stamp.
  std::int32_t Record_Time_Stamp(int memo);
  // The memo number of a memo field's name (case ignored); 0 when none.
  int Memo_Number(const std::string& name) const;
  int Memo_Count() const { return static_cast<int>(memos_.size()); }

  // The characters of the current record: every field's label and text,
  // each followed by a paragraph end.
  std::string Record_Text();
  // The characters of memo `memo` of the current record.
  std::string Memo_Text(int memo);

  const std::vector<DBaseField>& Fields() const { return fields_; }
  const std::string& Title() const { return title_; }
  MemoLayout Layout() const { return layout_; }

 private:
  struct MemoHead {
    std::int64_t start = 0;   // of the text
    std::int64_t length = 0;  // -1: runs to the end mark
  };
  bool Find_Memo(int memo, MemoHead& head);
  std::string Memo_Bytes(int memo);
  void Take_Record_Values();

  FileRange table_;
  FileRange memo_file_;
  bool memo_is_table_ = false;
  std::string table_name_;
  std::uint16_t flags_ = 0;
  std::uint8_t version_ = 0;
  MemoLayout layout_ = MemoLayout::kDBase3;
  std::int64_t memo_block_size_ = 512;
  std::int32_t header_length_ = 0;
  std::int32_t record_length_ = 0;
  std::vector<DBaseField> fields_;
  std::vector<DBaseMemoField> memos_;
  std::int32_t lock_offset_ = -1;
  std::int32_t title_offset_ = -1;
  std::int32_t title_length_ = 0;
  std::string title_;
  std::vector<std::uint8_t> record_;
  std::int32_t next_record_ = 1;
  std::int32_t record_number_ = 0;
  std::uint8_t flag_ = ' ';
};

// The reader's mapping of table text: CR ends a paragraph, 0x8D (a soft line
// end) is nothing, other bytes below 0x20 are blanks.
std::uint8_t DBase_Text_Character(std::uint8_t byte);

}  // namespace brev::engine
