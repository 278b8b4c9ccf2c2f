/*
 * Serves the records and memos of a dBASE or FoxPro table as small documents and lists them for
 * the scanner. Scanning walks the records that are not deleted and adds a name for each record or
 * memo; opening takes such a name apart again, seeks the record by its number and puts its text
 * into the memory image that the reader delivers characters from. Both directions depend on the
 * FULLREC flag, since it decides whether the word after the number is a field name or belongs to
 * the title.
 */
#include "engine/readers/formats/dbase_reader.h"

#include <charconv>

#include "engine/frame/code_pages.h"
#include "engine/frame/document_files.h"
#include "engine/frame/errors.h"
#include "engine/frame/index_config.h"
#include "engine/frame/short_strings.h"
#include "engine/readers/formats/dbase_table.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/scan_members.h"

namespace brev::engine {

namespace {

constexpr std::int32_t kRecordDocumentSize = 1024;

std::string_view Skip_Blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// The first word of `text` and what follows its blank; false when `text`
// holds no blank and one is required.
bool Next_Word(std::string_view& text, std::string& word, bool blank_required) {
  text = Skip_Blanks(text);
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos && blank_required) return false;
  word = std::string(text.substr(0, blank));
  text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  return true;
}

// The whole text must be a number from 1 up: "000012" gives 12, while "12A", "0" and a value too
// large for 32 bits are refused.
bool Parse_Record_Number(const std::string& text, std::int32_t& n) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  return error == std::errc() && end == text.data() + text.size() && n >= 1;
}

}  // namespace

std::int16_t Open_DBase_Record_Document(ReaderState& r) {
  const Document_Name_Parts parts = Document_Name_Parts_Of(r.document_name, format::kDbase);
  if (parts.file == r.document_name) return open_result::kCannotOpen;
  DBaseTable table;
  if (table.Open(parts.file, r.flags, r.ident_field) != dbase_open::kOpened) return open_result::kCannotOpen;
  const bool whole = (r.flags & rule_flag::kFullRec) != 0;

  std::string_view rest = Skip_Blanks(parts.member);
  if (!rest.empty() && rest.front() == '(') {
    rest.remove_prefix(1);
    // Cutting at the last ')' keeps one inside the title: "(000012 SMITH (JR))" becomes "000012
    // SMITH (JR)".
    if (const std::size_t close = rest.rfind(')'); close != std::string_view::npos) rest = rest.substr(0, close);
  }
  std::string number_text;
  std::int32_t number = 0;
  // Without FULLREC a field name must follow, so "000012" alone is refused; for a whole record it
  // is enough.
  if (!Next_Word(rest, number_text, !whole) || !Parse_Record_Number(number_text, number))
    return open_result::kCannotOpen;
  table.Seek_Record(number);
  // Deleted records are not skipped here: with skipping, a request for a deleted record 12 would
  // read on to record 13.
  if (!table.Read_Next_Record(false) || table.Record_Number() != number || table.Deleted())
    return open_result::kCannotOpen;

  std::string text;
  int memo = 1;
  if (whole) {
    text = table.Record_Text();
  } else {
    std::string field;
    Next_Word(rest, field, false);
    memo = table.Memo_Number(field);
    if (memo == 0) return open_result::kCannotOpen;
    text = table.Memo_Text(memo);
  }
  Restart_Memory_Image(r.image);
  Append_Memory_Image_String(r.image, text);
  r.document_size = Memory_Image_Length(r.image);
  // Kept now because the table closes with this function, while the time stamp is asked for later.
  r.reader_value = table.Record_Time_Stamp(memo);
  r.position = ReaderPosition{};
  return open_result::kOpened;
}

void Scan_DBase_Records(const std::string& path, const DosSearchRecord& entry, int& count, const std::string& name,
                        Scan_Members& members) {
  const Scan_Rule& scan = members.Rule();
  DBaseTable table;
  if (table.Open(path, scan.flags, scan.parameter) != dbase_open::kOpened) return;
  // Counts the table once, however many records it lists.
  ++count;
  const bool whole = (scan.flags & rule_flag::kFullRec) != 0;
  const std::size_t folder = path.find_last_of("\\:");
  const std::size_t file_name_start = folder == std::string::npos ? 0 : folder + 1;
  const auto list = [&](int view, std::int32_t time_stamp) {
    const std::string record_name = table.Record_Name(view);
    // A memo with a zero stamp is not listed; without a lock field that is what an empty memo
    // gives.
    if (!whole && (record_name.empty() || time_stamp == 0)) return;
    DosSearchRecord record = entry;
    record.size = kRecordDocumentSize;
    record.time = time_stamp;
    // When the two names differ, the record name loses the folder of `path` before it joins
    // `name`: for "C:\TEMP\STAFF.DBF" the first 8 characters go.
    const std::string document_name =
        path == name ? record_name
                     : Make_Container_Member_Name(name, Upper_Case_String(record_name.substr(file_name_start)));
    members.Add(record_name, record, document_name);
  };
  while (!Aborted() && table.Read_Next_Record(true)) {
    Send_Busy_Beat();
    if (whole) {
      list(0, table.Record_Time_Stamp(1));
    } else {
      for (int memo = 1; memo <= table.Memo_Count(); ++memo) list(memo, table.Record_Time_Stamp(memo));
    }
  }
}

ReaderFormat DBase_Reader_Format() {
  ReaderFormat dbase = Reader_Format_Of(Read_Memory_Image_Character);
  dbase.open = Open_DBase_Record_Document;
  // The record's time stamp, taken at the open.
  dbase.time_stamp = [](ReaderState& r) { return r.reader_value; };
  dbase.list_members = Scan_DBase_Records;
  return dbase;
}

}  // namespace brev::engine
