/*
 * Turns the records and memos of a table into names, time stamps and text. Open reads the header
 * and field descriptors, chooses the title field, opens the memo file and settles the block size;
 * a failure in any of these steps closes the table again. Read_Next_Record then loads one record
 * into a buffer and takes its title and memo block numbers, which names, stamps and texts rely on
 * until the next read. Memo text is not loaded with the record but looked up by block number when
 * it is asked for.
 */
#include "engine/readers/formats/dbase_table.h"

#include <algorithm>
#include <charconv>

#include "engine/frame/code_pages.h"
#include "engine/frame/database_state.h"
#include "engine/frame/index_config.h"
#include "engine/frame/short_strings.h"
#include "engine/readers/formats/byte_fields.h"

namespace brev::engine {

namespace {

constexpr std::int64_t kDBaseBlock = 512;
constexpr std::int64_t kFoxProBlock = 64;
constexpr int kMaxFields = 128;
constexpr std::uint8_t kFieldsEnd = 0x0D;
constexpr std::uint8_t kTableEnd = 0x1A;
constexpr std::size_t kLabelWidth = 13;


// Bit 0x08 is ignored for the comparison, so 0x0B and 0x8B pass along with 0x03 and 0x83; Open
// uses that bit to choose the dBASE IV layout.
bool Accepted_Version(std::uint8_t version) {
  const std::uint8_t base = version & ~0x08;
  return base == 0x03 || base == 0x83 || version == 0xF5;
}

// The table's name with its extension replaced.
std::string With_Extension(const std::string& name, const char* extension) {
  // A dot counts only after the last folder mark: "C:\DATA.93\STAFF" keeps its folder and gets the
  // extension appended.
  const std::size_t dot = name.rfind('.');
  const std::size_t folder = name.find_last_of("\\/:");
  const std::string stem = dot != std::string::npos && (folder == std::string::npos || dot > folder)
                               ? name.substr(0, dot)
                               : name;
  return stem + extension;
}

// A number written in a record (memo block numbers); 0 when it is none.
std::int32_t Record_Number_Value(std::string_view text) {
  const std::string trimmed = Trim_Blanks(text);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  return error == std::errc() && end == trimmed.data() + trimmed.size() && value > 0 ? value : 0;
}

// One character goes out for each byte, so the length is kept; 0x8D becomes a zero character and
// is not dropped.
void Append_Mapped(std::string& out, const std::uint8_t* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char>(DBase_Text_Character(bytes[i])));
}

// The index buffers are written back for the table's memory; an update in
// progress stays marked incomplete.
void Write_Back_Index_Buffers() {
  DatabaseState& database = Database();
  if (database.store->blocks.PoolExists()) database.store->blocks.Write_Back_Buffers();
}

}  // namespace

std::uint8_t DBase_Text_Character(std::uint8_t byte) {
  if (byte == '\r') return 0x0E;
  if (byte == 0x8D) return 0;
  return byte < 0x20 ? ' ' : byte;
}

int DBaseTable::Open(const std::string& table_name, std::uint16_t flags, const std::string& ident_field) {
  Close();
  flags_ = flags;
  table_name_ = table_name;
  if (table_.Open(table_name) != 0) return dbase_open::kCannotOpen;
  const auto fail = [this](int result) {
    Close();
    return result;
  };
  std::vector<std::uint8_t> header;
  if (!table_.Read(0, 32, header)) return fail(dbase_open::kShortHeader);
  version_ = header[0];
  if (!Accepted_Version(version_)) return fail(dbase_open::kUnknownVersion);
  layout_ = version_ == 0xF5 ? MemoLayout::kFoxPro : (version_ & 0x08) != 0 ? MemoLayout::kDBase4 : MemoLayout::kDBase3;
  header_length_ = static_cast<std::int32_t>(Little16(header, 8));
  record_length_ = static_cast<std::int32_t>(Little16(header, 10));
  // A record needs at least its flag byte, which Read_Next_Record looks at without a further
  // check.
  if (record_length_ < 1) return fail(dbase_open::kFieldsCutShort);

  // Fields start at 1 because byte 0 of a record is its deletion flag; an offset above 0 therefore
  // also means that a field is set.
  std::int32_t offset = 1;
  std::vector<std::uint8_t> descriptor;
  for (int i = 0; i < kMaxFields; ++i) {
    const std::int64_t at = 32 + 32 * static_cast<std::int64_t>(i);
    // The end mark is a single byte and may be the last one in the file, so it is tested before a
    // full descriptor of 32 bytes is read.
    if (!table_.Read(at, 1, descriptor)) return fail(dbase_open::kFieldsCutShort);
    if (descriptor[0] == kFieldsEnd) break;
    if (!table_.Read(at, 32, descriptor)) return fail(dbase_open::kFieldsCutShort);
    DBaseField field;
    for (std::size_t k = 0; k < 11 && descriptor[k] != 0; ++k) field.name.push_back(static_cast<char>(descriptor[k]));
    field.type = static_cast<char>(descriptor[11]);
    field.length = descriptor[16];
    field.decimals = descriptor[17];
    field.offset = offset;
    offset += field.length;
    // Keeps later accesses to the record buffer in bounds: fields of 10 and 20 bytes end at offset
    // 31 and need a record length of at least 31.
    if (offset > record_length_) return fail(dbase_open::kFieldsCutShort);
    const std::string upper = Upper_Case_String(field.name);
    // The lock field has already moved `offset` on, so the fields behind it stay in place, but it
    // is kept out of the field list and so out of titles and record text. Its stamp is read as two
    // bytes, hence the least length.
    if (upper == "_DBASELOCK" || upper == "DBASELOCK") {
      lock_offset_ = field.length >= 2 ? field.offset : -1;
      continue;
    }
    field.label = Pad_Right(field.name + ":", static_cast<int>(kLabelWidth));
    // Memo fields after the tenth keep memo number 0: they get no document of their own, and
    // Record_Text shows their raw bytes.
    if (field.type == 'M' && static_cast<int>(memos_.size()) < kMaxMemoFields) {
      memos_.push_back({field.name, field.offset, 0});
      field.memo = static_cast<int>(memos_.size());
    }
    fields_.push_back(std::move(field));
  }

  if ((flags_ & rule_flag::kIdent) != 0) {
    const std::string wanted = Upper_Case_String(Trim_Blanks(ident_field));
    const DBaseField* title = nullptr;
    for (const DBaseField& field : fields_)
      if (Upper_Case_String(field.name) == wanted) title = &field;
    // An unknown or empty identifying name falls back to the first field that is not a memo.
    if (title == nullptr) {
      for (const DBaseField& field : fields_) {
        if (field.type != 'M') {
          title = &field;
          break;
        }
      }
    }
    if (title != nullptr) {
      title_offset_ = title->offset;
      title_length_ = std::min<std::int32_t>(title->length, static_cast<std::int32_t>(kMaxTitle));
    }
  }

  // Bit 0x80 tells that a memo file belongs to the table. Without it Find_Memo looks for blocks in
  // the table file itself.
  if ((version_ & 0x80) != 0) {
    const std::string memo_name = With_Extension(table_name, layout_ == MemoLayout::kFoxPro ? ".FPT" : ".DBT");
    if (memo_file_.Open(memo_name) != 0) return fail(dbase_open::kNoMemoFile);
  } else {
    memo_is_table_ = true;
  }
  memo_block_size_ = kDBaseBlock;
  if (layout_ == MemoLayout::kFoxPro) {
    // The memo file's head names its block size; 64 when it names none.
    std::vector<std::uint8_t> head;
    memo_block_size_ = kFoxProBlock;
    if (memo_file_.Read(0, 8, head) && (head[6] << 8 | head[7]) != 0) memo_block_size_ = head[6] << 8 | head[7];
  }
  Write_Back_Index_Buffers();
  // The size of this buffer is also the number of bytes that Read_Next_Record asks for.
  record_.assign(static_cast<std::size_t>(record_length_), 0);
  next_record_ = 1;
  record_number_ = 0;
  return dbase_open::kOpened;
}

void DBaseTable::Close() {
  table_.Close();
  memo_file_.Close();
  memo_is_table_ = false;
  fields_.clear();
  memos_.clear();
  lock_offset_ = title_offset_ = -1;
  title_length_ = 0;
  title_.clear();
  record_.clear();
  record_.shrink_to_fit();
}

bool DBaseTable::Read_Next_Record(bool skip_deleted) {
  if (!is_open() || next_record_ < 1) return false;
  for (;;) {
    // With a header of 193 bytes and records of 50, record 12 starts at 193 + 11 * 50 = 743. The
    // product is formed in 64 bits so that it cannot overflow.
    const std::int64_t at =
        header_length_ + (static_cast<std::int64_t>(next_record_) - 1) * static_cast<std::int64_t>(record_length_);
    if (!table_.Read(at, record_.size(), record_)) return false;
    if (record_[0] == kTableEnd) return false;
    // The number moves on for deleted records too, so it is the position in the table and not a
    // count of the records delivered.
    record_number_ = next_record_++;
    flag_ = record_[0];
    if (skip_deleted && Deleted()) continue;
    Take_Record_Values();
    return true;
  }
}

void DBaseTable::Take_Record_Values() {
  title_.clear();
  if (title_offset_ > 0)
    title_ = Trim_Blanks(std::string_view(reinterpret_cast<const char*>(record_.data()) + title_offset_,
                                          static_cast<std::size_t>(title_length_)));
  // The block number is taken from at most the first 10 bytes of the field, and from fewer when
  // the field is shorter, so that digits of the next field are not read. A blank field gives block
  // 0, meaning no memo.
  for (DBaseMemoField& memo : memos_) {
    std::size_t length = 10;
    for (const DBaseField& field : fields_)
      if (field.offset == memo.offset) length = field.length;
    memo.block = Record_Number_Value(std::string_view(
        reinterpret_cast<const char*>(record_.data()) + memo.offset, std::min<std::size_t>(length, 10)));
  }
}

std::string DBaseTable::Record_Name(int memo) const {
  if (memo < 0 || memo > Memo_Count()) return {};
  std::string name = table_name_ + " " + Long_To_Str_Width(record_number_, 6, true);
  if (memo > 0) name += " " + memos_[static_cast<std::size_t>(memo - 1)].name;
  name += " " + Upper_Case_String(title_);
  // The cut can shorten the title at the end, while the number that Open_DBase_Record_Document
  // seeks by comes before it.
  return name.substr(0, kMaxName);
}

int DBaseTable::Memo_Number(const std::string& name) const {
  const std::string wanted = Upper_Case_String(name);
  for (std::size_t i = 0; i < memos_.size(); ++i)
    if (Upper_Case_String(memos_[i].name) == wanted) return static_cast<int>(i) + 1;
  return 0;
}

// Finds where the text of a memo starts and how long it is. A dBASE III memo has no length, so -1
// is given; the other layouts have a head of 8 bytes with the length in its last four, high byte
// first for FoxPro and low byte first for dBASE IV. With blocks of 64 bytes, FoxPro block 8 starts
// at 512 and its text at 520; in a file of 1000 bytes the length is held to 480.
bool DBaseTable::Find_Memo(int memo, MemoHead& head) {
  if (memo < 1 || memo > Memo_Count()) return false;
  const std::int32_t block = memos_[static_cast<std::size_t>(memo - 1)].block;
  if (block == 0) return false;
  FileRange& file = memo_is_table_ ? table_ : memo_file_;
  const std::int64_t start = static_cast<std::int64_t>(block) * memo_block_size_;
  const std::int64_t size = file.Size();
  if (start >= size) return false;
  if (layout_ == MemoLayout::kDBase3) {
    head = {start, -1};
    return true;
  }
  std::vector<std::uint8_t> bytes;
  if (!file.Read(start, 8, bytes)) return false;
  const std::uint32_t length = layout_ == MemoLayout::kFoxPro ? Big32(bytes, 4) : Little32(bytes, 4);
  // A length beyond the file gives what the file holds.
  head = {start + 8, std::min<std::int64_t>(length, size - (start + 8))};
  return true;
}

std::string DBaseTable::Memo_Bytes(int memo) {
  MemoHead head;
  if (!Find_Memo(memo, head)) return {};
  FileRange& file = memo_is_table_ ? table_ : memo_file_;
  std::vector<std::uint8_t> bytes;
  if (head.length >= 0) {
    file.Read(head.start, static_cast<std::size_t>(head.length), bytes);
    return std::string(bytes.begin(), bytes.end());
  }
  // A dBASE III memo runs to its end mark, block by block.
  std::string text;
  const std::int64_t size = file.Size();
  for (std::int64_t at = head.start; at < size; at += kDBaseBlock) {
    // The last block may be short: from 1024 in a file of 1300 bytes only 276 are read.
    if (!file.Read(at, static_cast<std::size_t>(std::min(kDBaseBlock, size - at)), bytes)) break;
    const auto end = std::find(bytes.begin(), bytes.end(), kTableEnd);
    text.append(bytes.begin(), end);
    if (end != bytes.end()) break;
  }
  return text;
}

std::string DBaseTable::Memo_Text(int memo) {
  const std::string bytes = Memo_Bytes(memo);
  std::string text;
  Append_Mapped(text, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return text;
}

std::string DBaseTable::Record_Text() {
  std::string text;
  for (const DBaseField& field : fields_) {
    text += field.label;
    // An empty memo falls to the other branch and shows the field's own bytes, normally blanks.
    if (field.memo > 0 && memos_[static_cast<std::size_t>(field.memo - 1)].block != 0)
      text += Memo_Text(field.memo);
    else
      Append_Mapped(text, record_.data() + field.offset, field.length);
    text.push_back(0x0E);
  }
  return text;
}

// A lock field takes precedence over everything else, then whole records share the time of the
// table file. For single memos the stamp is the block number in dBASE III, where no length is
// stored, and the text length in the other layouts.
std::int32_t DBaseTable::Record_Time_Stamp(int memo) {
  if (lock_offset_ > 0) return static_cast<std::int32_t>(Little16(record_, static_cast<std::size_t>(lock_offset_)));
  if ((flags_ & rule_flag::kFullRec) != 0) return table_.Dos_Time();
  if (memo < 1 || memo > Memo_Count()) return 0;
  if (layout_ == MemoLayout::kDBase3) return memos_[static_cast<std::size_t>(memo - 1)].block;
  MemoHead head;
  if (!Find_Memo(memo, head)) return 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(head.length, INT32_MAX));
}

}  // namespace brev::engine
