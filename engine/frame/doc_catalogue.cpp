/*
 * Reads and writes fixed-length document records by number, and turns their stored names into the
 * ones to use or show. Open or Create sets the path and access mode; Read then answers from the
 * kept records where the mode allows it and from the file otherwise, while Write drops the kept
 * ones. The name functions work on a record in memory and never touch the file.
 */
#include "engine/frame/doc_catalogue.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "engine/frame/code_pages.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/host_path.h"
#include "engine/frame/names.h"

namespace brev::engine {
namespace {

std::string_view ShortStringView(const std::uint8_t* field, std::size_t capacity) {
  const std::size_t length = std::min<std::size_t>(field[0], capacity - 1);
  return {reinterpret_cast<const char*>(field + 1), length};
}

void SetShortString(std::uint8_t* field, std::size_t capacity, std::string_view text) {
  const std::size_t length = std::min(text.size(), capacity - 1);
  field[0] = static_cast<std::uint8_t>(length);
  std::memcpy(field + 1, text.data(), length);
}

// Writes only the text and no terminator: the padding is whatever the field already holds, so the
// caller must blank it first.
void CopyBlankPadded(char* field, std::size_t width, std::string_view text) {
  std::memcpy(field, text.data(), std::min(width, text.size()));
}

bool HasDrive(std::string_view path) { return path.size() >= 2 && path[1] == ':'; }

// The name a host is shown for a stored name: message and mail-store names
// lose their bracketed parts, archive members get their member name in the
// ANSI code page.
std::string Readable_Document_Name(std::string_view stored) {
  std::string readable = Display_Document_Name(stored);
  // The member test runs on the display form, so the bracketed parts have to be gone before it.
  if (Is_Zip_Member_Name(readable)) readable = Oem_Member_To_Ansi(readable);
  return readable;
}

// True when Readable_Document_Name gives the name back unchanged, without
// its string work: the display form changes only names with a "[" (message
// members, bracketed parts) or a ": " (mail stores), and the member form only
// names that end in ")".
bool Readable_As_Stored(std::string_view name) {
  return (name.empty() || name.back() != ')') && name.find('[') == std::string_view::npos &&
         name.find(": ") == std::string_view::npos;
}

}  // namespace

std::string_view Record_Name_View(const TDocumentRecord& record) {
  return ShortStringView(record.name, sizeof record.name);
}
std::string_view Record_Title_View(const TDocumentRecord& record) {
  return ShortStringView(record.title, sizeof record.title);
}
std::string Record_Name(const TDocumentRecord& record) { return std::string(Record_Name_View(record)); }
std::string Record_Title(const TDocumentRecord& record) { return std::string(Record_Title_View(record)); }
void Set_Record_Name(TDocumentRecord& record, std::string_view name) {
  SetShortString(record.name, sizeof record.name, name);
}
void Set_Record_Title(TDocumentRecord& record, std::string_view title) {
  SetShortString(record.title, sizeof record.title, title);
}

std::optional<std::string> Rewritten_Document_Name(std::string_view stored, const NameRewrite& rewrite) {
  // The drive letter changes only for names on the drive the index was created on. With creation
  // drive C and the database now in D:\idx\, C:\a.txt becomes D:\a.txt, while E:\a.txt stays as it
  // is.
  const bool new_drive = !rewrite.net_table_loaded && HasDrive(rewrite.database_folder) &&
                         rewrite.creation_drive != 0 && rewrite.database_folder[0] != rewrite.creation_drive &&
                         HasDrive(stored) && stored[0] == rewrite.creation_drive;
  const bool new_folder = !rewrite.documents_folder.empty() && HasDrive(stored);
  if (!new_drive && !new_folder) return std::nullopt;
  std::string name(stored);
  if (new_drive) name[0] = rewrite.database_folder[0];
  if (new_folder) {
    name = std::string(rewrite.documents_folder) + (name.size() > 3 ? name.substr(3) : std::string());
    // 255 characters is the most a record's name field can hold beside its length byte.
    if (name.size() > 255) name.resize(255);
  }
  return name;
}

std::string Rewrite_Document_Name(std::string_view stored, const NameRewrite& rewrite) {
  return Rewritten_Document_Name(stored, rewrite).value_or(std::string(stored));
}

THostDocumentRecord Build_Host_Document_Record(std::int32_t document_number, const TDocumentRecord& record,
                                               std::int32_t hit_count, std::int32_t hit_groups,
                                               std::int32_t relevance) {
  THostDocumentRecord host;
  // Blanks the whole record, so text fields come out padded and the filler bytes are spaces; each
  // number must therefore be assigned afterwards.
  std::memset(&host, ' ', sizeof host);
  host.document_number = document_number;
  host.word_count = record.word_count;
  host.hit_count = hit_count;
  host.hit_groups = hit_groups;
  host.relevance = relevance;
  // Most names are shown as stored: they are copied from the record.
  const std::string_view stored = Record_Name_View(record);
  if (Readable_As_Stored(stored)) CopyBlankPadded(host.name, sizeof host.name, stored);
  else CopyBlankPadded(host.name, sizeof host.name, Readable_Document_Name(stored));
  std::string_view title = Record_Title_View(record);
  // An untitled document shows the start of its name as stored, not the readable form, cut to the
  // 150 characters of the title field.
  if (title.empty()) title = stored.substr(0, 150);
  CopyBlankPadded(host.title, sizeof host.title, title);
  return host;
}

void DocCatalogue::Create(const std::string& engine_path, OpenDisposition disposition) {
  host_path_ = Host_Path(engine_path);
  record_length_ = kDocumentRecordLength;
  mode_ = FileAccessMode::kExclusive;
  kept_.Forget();
  io_.Check_Io(file_.Create(host_path_, disposition), 0, 'C', 'I');
}

void DocCatalogue::Open(const std::string& engine_path, FileAccessMode mode) {
  host_path_ = Host_Path(engine_path);
  mode_ = mode;
  kept_.Forget();
  io_.Check_Io(file_.Open(host_path_, mode), 0, 'C', 'O');
  struct stat st {};
  // The time stamp is 0 when the file's status cannot be had.
  time_stamp_ = ::stat(host_path_.c_str(), &st) == 0 ? Dos_Time_Of(st.st_mtime) : 0;
}

void DocCatalogue::Close() {
  kept_.Forget();
  file_.Close();
}

// Worked out anew on each call, because the block manager's update and concurrent settings can
// change while the catalogue stays open.
bool DocCatalogue::May_Keep_Records() const {
  return mode_ == FileAccessMode::kRead && !io_.OpenForUpdate() && !io_.concurrent;
}

std::int32_t DocCatalogue::Record_Count() const {
  struct stat status {};
  if (!file_.Stat(status)) {
    kept_.Forget();
    return 0;
  }
  kept_.Confirm(status, May_Keep_Records());
  // The division drops a partial last record: 1300 bytes at 612 each count as 2.
  return static_cast<std::int32_t>(status.st_size / record_length_);
}

bool DocCatalogue::Read(std::int32_t n, TDocumentRecord& record) {
  const bool may_keep = May_Keep_Records();
  if (may_keep && kept_.Copy(n, record)) return true;
  // Clearing first is what makes the word-hash set read as zeros when only 484 bytes come from the
  // file.
  std::memset(&record, 0, sizeof record);
  // Widened to 64 bits before multiplying: record 4,000,001 at 612 bytes starts at 2,448,000,000,
  // beyond a 32-bit integer.
  const std::int64_t position = (static_cast<std::int64_t>(n) - 1) * record_length_;
  // Record 0 would give the position -612, so numbers below 1 are reported and returned before the
  // file is touched.
  if (n < 1) {
    io_.Check_Io(iores::kShortRead, position, 'C', 'R');
    return false;
  }
  std::size_t got = 0;
  const int rc = file_.ReadAt(&record, static_cast<std::size_t>(record_length_), position, got);
  io_.Check_Io(rc, n - 1, 'C', 'R');
  if (rc == iores::kOk && got < static_cast<std::size_t>(record_length_)) {
    // Wipes the bytes that did arrive, so a caller never sees half a record.
    std::memset(&record, 0, sizeof record);
    io_.Check_Io(iores::kShortRead, n - 1, 'C', 'R');
    return false;
  }
  if (rc != iores::kOk) return false;
  // Reached only after a full read, so a failed or partial record is never kept.
  if (may_keep) kept_.Keep(n, record);
  return true;
}

void DocCatalogue::Write(const TDocumentRecord& record, std::int32_t n) {
  if (n < 1) {
    io_.Check_Io(iores::kShortRead, 0, 'C', 'W');
    return;
  }
  // Forgetting comes before the write, so even a write that fails partway leaves no old copy to be
  // served.
  kept_.Forget();
  const std::int64_t position = (static_cast<std::int64_t>(n) - 1) * record_length_;
  std::size_t put = 0;
  // Writes record_length_ bytes, so in a 484-byte catalogue the word-hash set of the record passed
  // in is not stored.
  const int rc = file_.WriteAt(&record, static_cast<std::size_t>(record_length_), position, put);
  io_.Check_Io(rc, n - 1, 'C', 'W');
  if (rc == iores::kOk && put < static_cast<std::size_t>(record_length_)) io_.Check_Io(iores::kShortRead, n - 1, 'C', 'W');
}

}  // namespace brev::engine
