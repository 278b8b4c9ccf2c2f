// Transaction files. The first pass marks the documents to remove and
// counts; the marked documents are removed; the second pass indexes new and
// changed documents in one run and applies levels and renames. Records are
// read bounds-checked: a cut record ends the pass, the records before it
// stand.
#include "engine/query/maintenance/transaction_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/frame/code_pages.h"
#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/errors.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/files.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/input_file.h"
#include "engine/frame/names.h"
#include "engine/frame/own_files.h"
#include "engine/frame/short_strings.h"
#include "engine/query/find/ocr_dictionary.h"
#include "engine/query/indexing/document_bit_set.h"
#include "engine/query/indexing/current_index_store.h"
#include "engine/query/indexing/document_removal.h"
#include "engine/query/indexing/indexing_run.h"
#include "engine/query/maintenance/index_commands.h"
#include "engine/readers/frame/format_detection.h"
#include "engine/readers/frame/format_tables.h"

namespace brev::engine {

namespace {

class TransactionReader {
 public:
  explicit TransactionReader(const std::string& path) : in_(path) {}
  bool is_open() const { return in_.is_open(); }
  void Rewind() {
    in_.clear();
    in_.seekg(4);
  }
  // Read_Transaction_Bytes: the buffer zero-filled, up to n bytes read.
  bool Bytes(void* buffer, std::size_t n) {
    std::memset(buffer, 0, n);
    in_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(n));
    return static_cast<std::size_t>(in_.gcount()) == n;
  }
  bool String(std::string& text) {
    std::uint8_t length = 0;
    if (!Bytes(&length, 1)) return false;
    text.assign(length, '\0');
    return length == 0 || Bytes(text.data(), length);
  }
  template <class T>
  bool Value(T& value) {
    return Bytes(&value, sizeof value);
  }
  bool Skip(std::int64_t n) {
    if (n < 0) return false;
    in_.seekg(n, std::ios::cur);
    return static_cast<bool>(in_) && in_.peek() != EOF ? true : static_cast<bool>(in_);
  }
  // Extract_Embedded_Document: the next n bytes into a new temporary file.
  std::string Extract(std::int32_t n, std::int32_t file_time) {
    if (n < 0) return {};
    const std::string name = Temp_File_Name();
    Output_File out = Open_Output_File(Host_Path(name), std::ios::binary | std::ios::trunc);
    std::vector<char> piece(32000);
    std::int32_t left = n;
    while (left > 0) {
      const std::int32_t take = std::min<std::int32_t>(left, 32000);
      in_.read(piece.data(), take);
      const auto got = static_cast<std::int32_t>(in_.gcount());
      out.write(piece.data(), got);
      if (got != take) {
        out.close();
        Remove_Own_File(Host_Path(name));
        return {};
      }
      left -= take;
    }
    out.close();
    RecordFile file;
    if (file.file.Open(Host_Path(name), FileAccessMode::kUpdate, OpenDisposition::kOpenExisting) == 0 && file_time != 0)
      Set_File_Time(file, file_time);
    return name;
  }

 private:
  Input_File in_;
};

std::int32_t Indexed(const std::string& name) {
  if (name.empty()) return 0;
  IndexStore& store = Store();
  std::int32_t document = 0, field = 0;
  store.trees.Tree_Find(store.names, name, document, field);
  return store.trees.tree_found ? document : 0;
}

std::string Message_Name(const std::string& name) { return Pad_Right(Trim_Blanks(name).substr(0, 63), 63); }

// A regular file only, never a folder or through a link.
bool Is_Regular_File(const std::string& name) {
  struct stat info {};
  return ::lstat(Host_Path(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::uint8_t Format_For(std::uint8_t format, const std::string& file, const std::string& document_name,
                        std::uint16_t flags) {
  if (format == format::kAuto) format = Detect_File_Format(file, File_Extension(document_name));
  if ((flags & rule_flag::kWysiwyg) != 0 && Is_Viewer_Format(format)) format = format::kWysiwyg;
  return format;
}

// Indexes the document of a record with embedded content or from a file;
// false when it was refused.
bool Concord(const std::string& name, const std::string& file, std::int32_t time_stamp, std::int32_t size,
             std::uint8_t format) {
  const std::uint8_t ordinal = Format_For(format, file, name, 0);
  if (ordinal == format::kBypass || ordinal == format::kUnknown) {
    Send_Message_Line(Message_Name(name) + (ordinal == format::kBypass ? " Not in FORMATS list" : " Unknown file type"));
    return false;
  }
  Scan_List_Entry entry{};
  Set_Short_Field(entry.name, sizeof entry.name, name);
  entry.time_stamp = time_stamp;
  entry.size = size;
  entry.format = ordinal;
  IndexingRun& run = Run();
  run.override_name = file;
  run.pending_time_stamp = time_stamp;
  Concord_Document(entry);
  run.override_name.clear();
  run.pending_time_stamp = 0;
  run.pending_level = 0;
  return true;
}

// ---- opening --------------------------------------------------------------

// The first 128 characters of the argument, ending in "\".
std::string Database_Folder(const std::string& argument) {
  std::string folder = argument.substr(0, 128);
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

// False (error 200 posted) when the file cannot be read or is not a
// transaction file.
bool Check_Transaction_File(TransactionReader& in) {
  if (!in.is_open()) {
    Raise_Error(kErrorInterrupted, "Transaction file cannot be opened");
    return false;
  }
  char magic[4];
  if (!in.Bytes(magic, 4) || std::memcmp(magic, kTransactionMagic, 4) != 0) {
    Raise_Error(kErrorInterrupted, "Not a valid transaction file");
    return false;
  }
  return true;
}

// Opens the folder's index for update with its configuration loaded; false
// (the files closed again) when it could not be opened.
bool Open_Index_For_Transactions(const std::string& folder) {
  Database().database_folder = folder;
  Open_Database_Files(true, FileAccessMode::kUpdate);
  if (Aborted()) {
    Close_Database_Files();
    return false;
  }
  // Another user's update shows here as an error.
  IndexStore& store = Store();
  store.blocks.Lock_Block(1);
  store.blocks.Unlock_Block(1);
  Reset_Config(Config(), folder.substr(0, folder.size() - 1), State().ansi_code_page);
  if (Aborted()) {
    Close_Database_Files();
    return false;
  }
  Load_Allowed_Formats();
  return true;
}

// ---- records --------------------------------------------------------------

namespace record_type {
constexpr std::uint8_t kStatic = 1;
constexpr std::uint8_t kDeleted = 2;
constexpr std::uint8_t kChangedEmbedded = 3;
constexpr std::uint8_t kNewEmbedded = 4;
constexpr std::uint8_t kReleveled = 5;
constexpr std::uint8_t kFromFile = 6;
constexpr std::uint8_t kRenamed = 7;
}  // namespace record_type

struct Record_Head {
  std::uint8_t type = 0;
  std::string name;
};

// The next record's type and document name; false where the records end (the
// end of the file, an unknown type or an empty name).
bool Read_Record_Head(TransactionReader& in, Record_Head& head) {
  return in.Value(head.type) && head.type != 0 && head.type <= record_type::kRenamed && in.String(head.name) &&
         !head.name.empty();
}

// What follows the head of a record with embedded content.
struct Embedded_Content {
  std::int32_t level = 0, time = 0, length = 0;
  std::uint8_t format = 0;
};
bool Read_Embedded_Content(TransactionReader& in, Embedded_Content& content) {
  return in.Value(content.level) && in.Value(content.time) && in.Value(content.format) && in.Value(content.length);
}

// ---- first pass: the counts and the documents to remove -------------------

struct Counts {
  std::int32_t changed = 0, added = 0, statics = 0, deleted = 0, renamed = 0, releveled = 0, expired = 0;
};

// A changed document is removed before it is indexed again.
void Count_Document(std::int32_t document, Document_Bit_Set& removal, Counts& counts) {
  if (document != 0) {
    removal.Set_Document_Bit(document);
    ++counts.changed;
  } else {
    ++counts.added;
  }
}

// A static document's confirmation stamp is renewed and it stays.
bool Confirm_Static(TransactionReader& in, std::int32_t document, Document_Bit_Set& removal, Counts& counts) {
  std::int32_t stamp = 0;
  if (!in.Value(stamp)) return false;
  if (document == 0) return true;
  IndexStore& store = Store();
  TDocumentRecord record{};
  store.catalogue.Read(document, record);
  record.kept_since = stamp;
  store.catalogue.Write(record, document);
  removal.Clear_Document_Bit(document);
  ++counts.statics;
  return true;
}

// One record's part in the first pass; false when the record is cut short.
bool Scan_Record(TransactionReader& in, const Record_Head& head, Document_Bit_Set& removal, Counts& counts) {
  const std::int32_t document = Indexed(head.name);
  switch (head.type) {
    case record_type::kStatic:
      return Confirm_Static(in, document, removal, counts);
    case record_type::kDeleted:
      if (document != 0) {
        removal.Set_Document_Bit(document);
        ++counts.deleted;
      }
      return true;
    case record_type::kChangedEmbedded:
    case record_type::kNewEmbedded: {
      Embedded_Content content;
      if (!Read_Embedded_Content(in, content) || content.length < 0 || !in.Skip(content.length)) return false;
      Count_Document(document, removal, counts);
      return true;
    }
    case record_type::kReleveled: {
      std::int32_t level = 0;
      if (!in.Value(level)) return false;
      ++counts.releveled;
      return true;
    }
    case record_type::kFromFile: {
      std::string source;
      std::int32_t time = 0;
      std::uint8_t rest[4];
      if (!in.String(source) || !in.Value(time) || !in.Bytes(rest, 4)) return false;
      Count_Document(document, removal, counts);
      return true;
    }
    case record_type::kRenamed: {
      std::string renamed;
      if (!in.String(renamed)) return false;
      ++counts.renamed;
      return true;
    }
  }
  return true;
}

Counts Scan_Transactions(TransactionReader& in, Document_Bit_Set& removal) {
  Counts counts;
  Record_Head head;
  while (Read_Record_Head(in, head) && Scan_Record(in, head, removal, counts)) {
  }
  return counts;
}

void Report_Counts(const Counts& counts) {
  Send_Message_Line(" Changed entries = " + std::to_string(counts.changed));
  Send_Message_Line(" New entries = " + std::to_string(counts.added));
  Send_Message_Line(" Static entries = " + std::to_string(counts.statics));
  Send_Message_Line(" Deleted entries = " + std::to_string(counts.deleted));
  if (counts.renamed != 0) Send_Message_Line(" Renamed entries = " + std::to_string(counts.renamed));
  if (counts.releveled != 0) Send_Message_Line(" Releveled entries = " + std::to_string(counts.releveled));
}

// ---- expiry and removal ---------------------------------------------------

// Marks every catalogue record, removed ones included, that no transaction
// confirmed and no indexing stamped within the last `minutes`.
void Mark_Expired(std::int32_t minutes, std::int32_t highest, Document_Bit_Set& removal, Counts& counts) {
  Send_Message_Line(" Checking for expired entries");
  const std::int32_t cutoff = Dos_Time_Of(std::time(nullptr) - static_cast<std::time_t>(minutes) * 60);
  IndexStore& store = Store();
  for (std::int32_t n = 1; n <= highest; ++n) {
    TDocumentRecord record{};
    store.catalogue.Read(n, record);
    const std::int32_t stamp = record.kept_since != 0 ? record.kept_since : record.indexed_on;
    if (static_cast<std::uint32_t>(stamp) < static_cast<std::uint32_t>(cutoff)) {
      removal.Set_Document_Bit(n);
      ++counts.expired;
    }
  }
  Send_Message_Line(" Expired entries = " + std::to_string(counts.expired));
}

void Remove_Marked_Documents(Document_Bit_Set& removal, const Counts& counts) {
  if (!Aborted() && counts.expired + counts.deleted + counts.changed > 0) {
    Start_Removal_Clock();
    Remove_Documents(removal);
  }
  removal.Free_Document_Bit_Set();
}

// ---- second pass: indexing, levels and names ------------------------------

// The content is copied out to a temporary file, indexed from there under
// the document's name and deleted; false when the record is cut short.
bool Index_Embedded(TransactionReader& in, const std::string& name) {
  Embedded_Content content;
  if (!Read_Embedded_Content(in, content)) return false;
  const std::string temp = in.Extract(content.length, content.time);
  if (temp.empty()) return false;
  Run().pending_level = content.level;
  Concord(name, temp, content.time, content.length, content.format);
  Remove_Own_File(Host_Path(temp));
  return true;
}

bool Set_Level(TransactionReader& in, const std::string& name) {
  std::int32_t level = 0;
  const bool complete = in.Value(level);
  const std::int32_t document = Indexed(name);
  if (complete && document != 0) {
    IndexStore& store = Store();
    TDocumentRecord record{};
    store.catalogue.Read(document, record);
    record.transaction_value = level;
    store.catalogue.Write(record, document);
  }
  return complete;
}

// Indexes the source file (the document's own name when none is given) and,
// when asked, deletes it: only a plain file that was indexed.
bool Index_From_File(TransactionReader& in, const std::string& name) {
  std::string source;
  std::int32_t time = 0;
  std::uint8_t format = 0, unused[2], remove = 0;
  if (!in.String(source) || !in.Value(time) || !in.Value(format) || !in.Bytes(unused, 2) || !in.Value(remove))
    return false;
  const std::string file_name = source.empty() ? name : source;
  std::int32_t stamp = time;
  if (stamp == 0) {
    RecordFile opened;
    if (opened.file.Open(Host_Path(file_name), FileAccessMode::kRead, OpenDisposition::kOpenExisting) == 0)
      Get_File_Time(opened, stamp);
  }
  const std::int32_t before = Run().last_document_number;
  const bool taken = Concord(name, file_name, stamp, 0, format);
  const bool indexed = taken && Run().last_document_number > before;
  if (remove == 0) return true;
  if (indexed && Is_Regular_File(file_name)) {
    Remove_Own_File(Host_Path(file_name));
  } else {
    Send_Message_Line(Message_Name(name) + " source kept: not indexed or not a plain file");
  }
  return true;
}

void Rename_Document(const std::string& name, const std::string& renamed) {
  IndexStore& store = Store();
  const std::int32_t old_number = Indexed(name);
  if (Indexed(renamed) != 0) {
    Send_Message_Line("Rename failure " + renamed + " already exists in index.");
  } else if (old_number != 0) {
    TDocumentRecord record{};
    store.catalogue.Read(old_number, record);
    Set_Record_Name(record, renamed);
    store.catalogue.Write(record, old_number);
    store.trees.Tree_Delete(store.names, name);
    std::string key = renamed;
    store.trees.Tree_Insert(store.names, old_number, 1, key);
  } else {
    Send_Message_Line("Rename failure " + name + " not found.");
  }
}

// One record's part in the second pass; false when the record is cut short.
// `updating` says whether the index is already marked as being updated.
bool Apply_Record(TransactionReader& in, const Record_Head& head, bool& updating) {
  switch (head.type) {
    case record_type::kStatic: {
      std::int32_t stamp = 0;
      return in.Value(stamp);
    }
    case record_type::kChangedEmbedded:
    case record_type::kNewEmbedded:
      return Index_Embedded(in, head.name);
    case record_type::kReleveled:
      return Set_Level(in, head.name);
    case record_type::kFromFile:
      return Index_From_File(in, head.name);
    case record_type::kRenamed: {
      if (!updating) {
        Store().blocks.Mark_Index_Updating();
        updating = true;
      }
      std::string renamed;
      if (!in.String(renamed)) return false;
      Rename_Document(head.name, renamed);
      return true;
    }
  }
  return true;  // a deleted document went in the first pass
}

// New and changed documents are indexed in one run.
void Index_And_Apply(TransactionReader& in) {
  in.Rewind();
  Begin_Concording_Run();
  bool updating = false;
  Record_Head head;
  while (!Aborted() && Read_Record_Head(in, head) && Apply_Record(in, head, updating)) {
  }
  if (Aborted()) {
    Discard_Run_Work_Files();
  } else {
    Send_Message_Line("Updating index...");
    End_Concording_Run();
  }
}

// ---- the procedure --------------------------------------------------------

void Update_OCR_Dictionary() {
  Erase_OCR_Dictionary();
  if (Database().fuzzy_precompensation || Config().fuzzy_precompensation) OCR_Precompensation();
}

// Both passes over the records with the expiry and the removal between them,
// on the index opened for them; closes it.
void Apply_Transactions(TransactionReader& in, const std::string& file, std::int32_t expiry) {
  Send_Message_Line("Processing transaction file " + file);
  const std::int32_t highest = Store().catalogue.Record_Count();
  Document_Bit_Set removal;
  removal.Create_Document_Bit_Set(0, highest);
  Send_Message_Line(" Scanning transactions");
  Counts counts = Scan_Transactions(in, removal);
  Report_Counts(counts);
  if (expiry != 0) Mark_Expired(expiry, highest, removal, counts);
  Send_Message_Line(" ");
  Remove_Marked_Documents(removal, counts);
  if (!Aborted() && counts.changed + counts.added + counts.releveled + counts.renamed > 0) Index_And_Apply(in);
  if (!Aborted() && counts.expired + counts.deleted + counts.changed + counts.added > 0) Update_OCR_Dictionary();
  Free_Config(Config());
  Close_Database_Files();
  Send_Message_Line("");
  Send_Message_Line("Transaction processing complete.");
}

}  // namespace

void Process_Transaction_File(const std::string& folder_argument, const std::string& file, std::int32_t expiry) {
  const std::string folder = Database_Folder(folder_argument);
  DatabaseState& db = Database();
  const std::string remembered = db.database_folder;
  if (!File_Exists(folder + "TARQ.CFG")) {
    Raise_Error(kErrorInterrupted, "No Database exists in " + folder);
    return;
  }
  db.database_folder = folder;
  TransactionReader in(Host_Path(file));
  if (Check_Index_For_Update() && Check_Transaction_File(in) && Open_Index_For_Transactions(folder))
    Apply_Transactions(in, file, expiry);
  Set_Abort_Flag(0);
  db.database_folder = remembered;
}

}  // namespace brev::engine
