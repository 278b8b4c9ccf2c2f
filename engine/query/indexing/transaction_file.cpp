// Transaction files. The first pass marks the documents to remove and
// counts; the marked documents are removed; the second pass indexes new and
// changed documents in one run and applies levels and renames. Records are
// read bounds-checked: a cut record ends the pass, the records before it
// stand.
#include "engine/query/indexing/transaction_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/frame/code_pages.h"
#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/names.h"
#include "engine/frame/short_strings.h"
#include "engine/query/indexing/document_bit_set.h"
#include "engine/query/indexing/document_removal.h"
#include "engine/query/indexing/index_commands.h"
#include "engine/query/indexing/indexing_run.h"
#include "engine/query/maintenance/ocr_dictionary.h"
#include "engine/readers/frame/format_detection.h"
#include "engine/readers/frame/format_tables.h"

namespace brev::engine {

namespace {

// Reads the transaction file front to back. A record is a type byte and a name, followed by fields
// that depend on the type: 1 has a stamp, 2 nothing, 3 and 4 level, time, format, length and the
// document itself, 5 a level, 6 a source name, time and four single bytes, 7 the new name. There
// is no record length, so both passes must read every field of a type, used or not, to find the
// next record.
class TransactionReader {
 public:
  explicit TransactionReader(const std::string& path) : in_(path, std::ios::binary) {}
  bool is_open() const { return in_.is_open(); }
  void Rewind() {
    // The first pass usually ends on a failed read, and seekg does nothing while the fail bit is
    // set, so the state is cleared first. Offset 4 is the first record, just past the magic.
    in_.clear();
    in_.seekg(4);
  }
  // Read_Transaction_Bytes: the buffer zero-filled, up to n bytes read.
  bool Bytes(void* buffer, std::size_t n) {
    std::memset(buffer, 0, n);
    in_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(n));
    return static_cast<std::size_t>(in_.gcount()) == n;
  }
  // A length byte and then that many characters, so at most 255. A zero length succeeds with empty
  // text; a cut string returns false.
  bool String(std::string& text) {
    std::uint8_t length = 0;
    if (!Bytes(&length, 1)) return false;
    text.assign(length, '\0');
    return length == 0 || Bytes(text.data(), length);
  }
  // Copies the bytes as they lie in the file, so T must be a plain type and numbers are taken in
  // the machine's own byte order.
  template <class T>
  bool Value(T& value) {
    return Bytes(&value, sizeof value);
  }
  bool Skip(std::int64_t n) {
    // A negative count would move backwards and read earlier records again.
    if (n < 0) return false;
    in_.seekg(n, std::ios::cur);
    return static_cast<bool>(in_) && in_.peek() != EOF ? true : static_cast<bool>(in_);
  }
  // Extract_Embedded_Document: the next n bytes into a new temporary file.
  std::string Extract(std::int32_t n, std::int32_t file_time) {
    // Returns the temporary file's name, or an empty string when the length is negative or the
    // data is cut short. The caller owns the file and deletes it; after a short read the partial
    // file is already gone.
    if (n < 0) return {};
    const std::string name = Temp_File_Name();
    std::ofstream out(Host_Path(name), std::ios::binary | std::ios::trunc);
    std::vector<char> piece(32000);
    std::int32_t left = n;
    while (left > 0) {
      // Copies in pieces: 70,000 bytes go as 32,000, 32,000 and 6,000.
      const std::int32_t take = std::min<std::int32_t>(left, 32000);
      in_.read(piece.data(), take);
      const auto got = static_cast<std::int32_t>(in_.gcount());
      out.write(piece.data(), got);
      if (got != take) {
        out.close();
        std::remove(Host_Path(name).c_str());
        return {};
      }
      left -= take;
    }
    // Closed before the time is set, because flushing the last buffered bytes afterwards would
    // change the file's time again. A file_time of 0 leaves the time of writing.
    out.close();
    RecordFile file;
    if (file.file.Open(Host_Path(name), FileAccessMode::kUpdate, OpenDisposition::kOpenExisting) == 0 && file_time != 0)
      Set_File_Time(file, file_time);
    return name;
  }

 private:
  std::ifstream in_;
};

// Totals for the messages, which also decide which later steps run. They count records and not
// documents: a name that is listed twice counts twice.
struct Counts {
  std::int32_t changed = 0, added = 0, statics = 0, deleted = 0, renamed = 0, releveled = 0, expired = 0;
};

IndexStore& Store() { return *Database().store; }

// Document number of a name, or 0 if it is not in the index. 0 is free for this because documents
// are numbered from 1.
std::int32_t Indexed(const std::string& name) {
  if (name.empty()) return 0;
  IndexStore& store = Store();
  std::int32_t document = 0, field = 0;
  store.trees.Tree_Find(store.names, name, document, field);
  return store.trees.tree_found ? document : 0;
}

// Cuts or pads to exactly 63 characters, so that the text appended to it starts in the same column
// on every line.
std::string Message_Name(const std::string& name) { return Pad_Right(Trim_Blanks(name).substr(0, 63), 63); }

// A regular file only, never a folder or through a link.
bool Is_Regular_File(const std::string& name) {
  struct stat info {};
  return ::lstat(Host_Path(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::uint8_t Format_For(std::uint8_t format, const std::string& file, const std::string& document_name,
                        std::uint16_t flags) {
  // The type is detected from the contents of file but with the document name's extension, because
  // file may be a temporary copy whose own name says nothing about the format.
  if (format == format::kAuto) format = Detect_File_Format(file, File_Extension(document_name));
  if ((flags & rule_flag::kWysiwyg) != 0 && Is_Viewer_Format(format)) format = format::kWysiwyg;
  return format;
}

// Indexes a document of a type 3, 4 or 6 record; false when it was refused.
bool Concord(const std::string& name, const std::string& file, std::int32_t time_stamp, std::int32_t size,
             std::uint8_t format) {
  const std::uint8_t ordinal = Format_For(format, file, name, 0);
  // Formats 0 and 1 can't be indexed: 0 is an unknown type, 1 one that is not in the FORMATS list.
  // This is decided before anything is set in the run.
  if (ordinal == 1 || ordinal == 0) {
    Send_Message_Line(Message_Name(name) + (ordinal == 1 ? " Not in FORMATS list" : " Unknown file type"));
    return false;
  }
  Scan_List_Entry entry{};
  Set_Short_Field(entry.name, sizeof entry.name, name);
  entry.time_stamp = time_stamp;
  entry.size = size;
  entry.format = ordinal;
  IndexingRun& run = Run();
  // The entry carries the name under which the document is indexed, override_name the file its
  // text is read from. They differ for embedded documents and for records that name a source.
  run.override_name = file;
  run.pending_time_stamp = time_stamp;
  Concord_Document(entry);
  // These values belong to the document just handled and are reset so that the next one doesn't
  // take them over.
  run.override_name.clear();
  run.pending_time_stamp = 0;
  run.pending_level = 0;
  return true;
}

}  // namespace

// Applies one transaction file to the database in folder_argument. expiry is an age in minutes,
// and 0 turns the expiry check off. Marks, removals and expiry are settled before new text is
// indexed, so a changed document is never in the index twice.
void Process_Transaction_File(const std::string& folder_argument, const std::string& file, std::int32_t expiry) {
  std::string folder = folder_argument.substr(0, 128);
  // From here on the folder ends in a backslash, which the file names and the configuration folder
  // below rely on. Testing for empty first keeps back() off an empty string.
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  DatabaseState& db = Database();
  const std::string remembered = db.database_folder;
  // A plain return is enough here, as the database folder has not been switched yet. Later exits
  // go through finish.
  if (!File_Exists(folder + "TARQ.CFG")) {
    Raise_Error(kErrorInterrupted, "No Database exists in " + folder);
    return;
  }
  db.database_folder = folder;
  Counts counts;
  TransactionReader in(Host_Path(file));
  // Puts back the caller's database folder and clears the abort flag. Whatever depends on
  // Aborted() therefore has to come before it.
  const auto finish = [&] {
    Set_Abort_Flag(0);
    db.database_folder = remembered;
  };
  if (!Check_Index_For_Update()) return finish();
  if (!in.is_open()) {
    Raise_Error(kErrorInterrupted, "Transaction file cannot be opened");
    return finish();
  }
  char magic[4];
  // The four bytes checked here are the ones Rewind skips for the second pass.
  if (!in.Bytes(magic, 4) || std::memcmp(magic, kTransactionMagic, 4) != 0) {
    Raise_Error(kErrorInterrupted, "Not a valid transaction file");
    return finish();
  }
  db.database_folder = folder;
  Open_Database_Files(true, FileAccessMode::kUpdate);
  if (Aborted()) {
    Close_Database_Files();
    return finish();
  }
  IndexStore& store = Store();
  store.blocks.Lock_Block(1);
  store.blocks.Unlock_Block(1);
  std::string cfg_folder = folder;
  // Removes the backslash that was ensured at the top.
  cfg_folder.pop_back();
  Reset_Config(Config(), cfg_folder, State().ansi_code_page);
  Load_Allowed_Formats();
  Send_Message_Line("Processing transaction file " + file);
  // Taken before anything is indexed, so the removal set and the expiry check cover the documents
  // that were there at the start and none added by this file.
  const std::int32_t highest = store.catalogue.Record_Count();
  Document_Bit_Set removal;
  removal.Create_Document_Bit_Set(0, highest);
  Send_Message_Line(" Scanning transactions");

  // First pass.
  for (;;) {
    std::uint8_t type = 0;
    std::string name;
    // A failed read, a type outside 1 to 7 or an empty name ends the pass. The second pass stops
    // on the same test.
    if (!in.Value(type) || type == 0 || type > 7 || !in.String(name) || name.empty()) break;
    const std::int32_t document = Indexed(name);
    // A changed document is removed before it is indexed again.
    const auto count_document = [&] {
      // The names in the index don't change during this pass, so the answer is the same wherever
      // the record stands in the file. A second record for the same document sets a bit that is
      // already set.
      if (document != 0) {
        removal.Set_Document_Bit(document);
        ++counts.changed;
      } else {
        ++counts.added;
      }
    };
    bool complete = true;
    switch (type) {
      case 1: {
        std::int32_t stamp = 0;
        complete = in.Value(stamp);
        // A type 1 record keeps a document: it stores the new stamp, which the expiry check below
        // reads, and takes back an earlier mark. Order matters, since a type 2 record after it
        // marks the document again.
        if (complete && document != 0) {
          TDocumentRecord record{};
          store.catalogue.Read(document, record);
          record.kept_since = stamp;
          store.catalogue.Write(record, document);
          removal.Clear_Document_Bit(document);
          ++counts.statics;
        }
        break;
      }
      case 2:
        // Deleting a name that is not indexed is passed over and not counted.
        if (document != 0) {
          removal.Set_Document_Bit(document);
          ++counts.deleted;
        }
        break;
      case 3:
      case 4: {
        // The document itself is skipped in this pass; the second one extracts it.
        std::int32_t level = 0, time = 0, length = 0;
        std::uint8_t format = 0;
        complete = in.Value(level) && in.Value(time) && in.Value(format) && in.Value(length) && length >= 0 &&
                   in.Skip(length);
        if (complete) count_document();
        break;
      }
      case 5: {
        std::int32_t level = 0;
        complete = in.Value(level);
        if (complete) ++counts.releveled;
        break;
      }
      case 6: {
        std::string source;
        std::int32_t time = 0;
        // Format, two unused bytes and the remove flag, which the second pass reads one by one.
        std::uint8_t rest[4];
        complete = in.String(source) && in.Value(time) && in.Bytes(rest, 4);
        if (complete) count_document();
        break;
      }
      case 7: {
        std::string renamed;
        complete = in.String(renamed);
        // Counted without looking at the index. Whether the rename is possible is decided in the
        // second pass.
        if (complete) ++counts.renamed;
        break;
      }
    }
    if (!complete) break;
  }
  Send_Message_Line(" Changed entries = " + std::to_string(counts.changed));
  Send_Message_Line(" New entries = " + std::to_string(counts.added));
  Send_Message_Line(" Static entries = " + std::to_string(counts.statics));
  Send_Message_Line(" Deleted entries = " + std::to_string(counts.deleted));
  if (counts.renamed != 0) Send_Message_Line(" Renamed entries = " + std::to_string(counts.renamed));
  if (counts.releveled != 0) Send_Message_Line(" Releveled entries = " + std::to_string(counts.releveled));

  if (expiry != 0) {
    Send_Message_Line(" Checking for expired entries");
    // expiry is in minutes: 1440 * 60 = 86,400 seconds, one day back from now. The cast comes
    // before the multiplication so that it is done in time_t and not in 32 bits.
    std::int32_t cutoff = Dos_Time_Of(std::time(nullptr) - static_cast<std::time_t>(expiry) * 60);
    for (std::int32_t n = 1; n <= highest; ++n) {
      TDocumentRecord record{};
      store.catalogue.Read(n, record);
      // The stamp of a type 1 record takes precedence over the indexing date; 0 means that none
      // was set.
      const std::int32_t stamp = record.kept_since != 0 ? record.kept_since : record.indexed_on;
      // Compared as unsigned because packed DOS times from 2044 on have the top bit set and would
      // be negative as signed numbers.
      if (static_cast<std::uint32_t>(stamp) < static_cast<std::uint32_t>(cutoff)) {
        removal.Set_Document_Bit(n);
        ++counts.expired;
      }
    }
    Send_Message_Line(" Expired entries = " + std::to_string(counts.expired));
  }
  Send_Message_Line(" ");
  if (!Aborted() && counts.expired + counts.deleted + counts.changed > 0) {
    Start_Removal_Clock();
    Remove_Documents(removal);
  }
  removal.Free_Document_Bit_Set();

  // Second pass.
  if (!Aborted() && counts.changed + counts.added + counts.releveled + counts.renamed > 0) {
    in.Rewind();
    Begin_Concording_Run();
    // Lets the first rename mark the index as being updated and keeps later ones from repeating
    // it.
    bool updating = false;
    while (!Aborted()) {
      std::uint8_t type = 0;
      std::string name;
      if (!in.Value(type) || type == 0 || type > 7 || !in.String(name) || name.empty()) break;
      bool complete = true;
      // The stamp was applied in the first pass and is read here just to get past it. Type 2 has
      // no fields and matches none of the branches.
      if (type == 1) {
        std::int32_t stamp = 0;
        complete = in.Value(stamp);
      } else if (type == 3 || type == 4) {
        std::int32_t level = 0, time = 0, length = 0;
        std::uint8_t format = 0;
        complete = in.Value(level) && in.Value(time) && in.Value(format) && in.Value(length);
        // Stops before Extract, which would otherwise work with an incomplete header.
        if (!complete) break;
        const std::string temp = in.Extract(length, time);
        if (temp.empty()) break;
        // Set before Concord, which has no parameter for the level; the run hands it on to the
        // document.
        Run().pending_level = level;
        Concord(name, temp, time, length, format);
        // The temporary copy is deleted whether or not the document was accepted.
        std::remove(Host_Path(temp).c_str());
      } else if (type == 5) {
        std::int32_t level = 0;
        complete = in.Value(level);
        const std::int32_t document = Indexed(name);
        // A level for a name that is not indexed is dropped without a message.
        if (complete && document != 0) {
          TDocumentRecord record{};
          store.catalogue.Read(document, record);
          record.transaction_value = level;
          store.catalogue.Write(record, document);
        }
      } else if (type == 6) {
        std::string source;
        std::int32_t time = 0;
        std::uint8_t format = 0, unused[2], remove = 0;
        complete = in.String(source) && in.Value(time) && in.Value(format) && in.Bytes(unused, 2) && in.Value(remove);
        if (!complete) break;
        // Without a source, the document's own name is also the file to read.
        const std::string file_name = source.empty() ? name : source;
        std::int32_t stamp = time;
        // A time of 0 means that the file's own time is used. If the file can't be opened, the
        // stamp stays 0.
        if (stamp == 0) {
          RecordFile opened;
          if (opened.file.Open(Host_Path(file_name), FileAccessMode::kRead, OpenDisposition::kOpenExisting) == 0)
            Get_File_Time(opened, stamp);
        }
        const std::int32_t before = Run().last_document_number;
        const bool taken = Concord(name, file_name, stamp, 0, format);
        // taken merely says that the format was accepted. A higher last document number shows that
        // the run really added a document, and without that the source must not be deleted, as it
        // may be the sole copy of the text.
        const bool indexed = taken && Run().last_document_number > before;
        if (remove != 0) {
          if (indexed && Is_Regular_File(file_name)) {
            std::remove(Host_Path(file_name).c_str());
          } else {
            Send_Message_Line(Message_Name(name) + " source kept: not indexed or not a plain file");
          }
        }
      } else if (type == 7) {
        if (!updating) {
          store.blocks.Mark_Index_Updating();
          updating = true;
        }
        std::string renamed;
        complete = in.String(renamed);
        if (!complete) break;
        const std::int32_t old_number = Indexed(name);
        // The new name is tested first, so renaming a document to its own name is also reported as
        // already existing.
        if (Indexed(renamed) != 0) {
          Send_Message_Line("Rename failure " + renamed + " already exists in index.");
        } else if (old_number != 0) {
          TDocumentRecord record{};
          store.catalogue.Read(old_number, record);
          // The number stays the same and references hold numbers, so no chain has to change: just
          // the catalogue record and the name tree do. Both are updated at once, which lets a file
          // rename A to B and then B to C.
          Set_Record_Name(record, renamed);
          store.catalogue.Write(record, old_number);
          store.trees.Tree_Delete(store.names, name);
          std::string key = renamed;
          store.trees.Tree_Insert(store.names, old_number, 1, key);
        } else {
          Send_Message_Line("Rename failure " + name + " not found.");
        }
      }
      if (!complete) break;
    }
    // After an abort the run's work files are thrown away and not merged into the index.
    if (Aborted()) {
      Discard_Run_Work_Files();
    } else {
      Send_Message_Line("Updating index...");
      End_Concording_Run();
    }
  }
  // Runs when documents were removed or listed for indexing. Renames and new levels leave the
  // words as they were, so the dictionary stays valid.
  if (!Aborted() && counts.expired + counts.deleted + counts.changed + counts.added > 0) {
    Erase_OCR_Dictionary();
    if (Database().fuzzy_precompensation || Config().fuzzy_precompensation) OCR_Precompensation();
  }
  // Comes after the OCR step, which still reads the configuration. The files are closed before
  // finish switches the database folder back.
  Free_Config(Config());
  Close_Database_Files();
  Send_Message_Line("");
  Send_Message_Line("Transaction processing complete.");
  finish();
}

}  // namespace brev::engine
