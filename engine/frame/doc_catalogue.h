// The document catalogue TARQ.IXC: one fixed-length record per indexed
// document, record n (from 1) at (n - 1) x record length, no header. The
// record length is 612 bytes, or 484 in a CD-optimised index (the word-hash
// set is left out and reads as zeros). A record whose name is empty is a
// removed document.
//
// Invariants:
// - The record count is the file size / record length; a partial record at
//   the end is not counted, and reading it is a short read.
// - A read fills the whole 612-byte record: the bytes a 484-byte record
//   lacks are zeros. A failed read returns false and is reported through
//   the block manager's I/O check as file C; after a number below 1 or a
//   short read the record is all zeros.
// - The name and title are short strings read through their length byte
//   capped to the field (255 and 150 characters), so a damaged length byte
//   never reads past its field; longer texts are cut to fit when set.
// - The numbers in a record are taken as stored: nothing here checks them.
//   The first checkpoint block is a block number, which the block manager
//   checks when it is read.
// - Records are kept between reads only while the catalogue is open
//   read-only, the block files are not open for update and the index is not
//   CONCURRENT; a write, a new record length, a create, an open or a close
//   forgets them, and each record count confirms them against the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/frame/block_manager.h"
#include "engine/frame/index_file.h"
#include "engine/frame/kept_catalogue_records.h"

namespace brev::engine {

inline constexpr int kDocumentRecordLength = 612;
inline constexpr int kCdDocumentRecordLength = 484;

struct [[gnu::packed]] TDocumentRecord {
  std::uint8_t name[256];   // short string: length byte, then the characters
  std::uint8_t title[151];  // short string of at most 150 characters
  std::int32_t file_time;   // DOS date-time of the document when indexed
  std::uint8_t format;      // Format_Ordinal; '&' marks a foreign file system
  std::int32_t word_count;
  std::int32_t hashed_word_count;
  std::uint8_t format_option[21];  // short string of at most 20 characters
  std::int32_t source_format;
  std::int32_t transaction_value;
  std::int16_t format_code;
  std::uint8_t complete;  // set by the indexing code once the document is fully read
  std::int32_t first_checkpoint_block;
  std::int32_t line_count;
  std::int32_t length;
  std::int32_t indexed_on;
  std::int32_t document_date;
  std::int32_t kept_since;  // DOS date-time from which expiry and confirmation count
  std::uint8_t reserved[8];
  std::uint8_t word_hash[128];
};

struct [[gnu::packed]] THostDocumentRecord {
  std::int32_t document_number;
  char name[255];
  char title[150];
  char blanks[3];
  std::int32_t word_count;
  std::int32_t hit_count;
  std::int32_t hit_groups;
  std::int32_t relevance;
};

static_assert(sizeof(TDocumentRecord) == kDocumentRecordLength);
static_assert(offsetof(TDocumentRecord, title) == 256);
static_assert(offsetof(TDocumentRecord, file_time) == 407);
static_assert(offsetof(TDocumentRecord, format) == 411);
static_assert(offsetof(TDocumentRecord, format_option) == 420);
static_assert(offsetof(TDocumentRecord, source_format) == 441);
static_assert(offsetof(TDocumentRecord, format_code) == 449);
static_assert(offsetof(TDocumentRecord, complete) == 451);
static_assert(offsetof(TDocumentRecord, first_checkpoint_block) == 452);
static_assert(offsetof(TDocumentRecord, indexed_on) == 464);
static_assert(offsetof(TDocumentRecord, document_date) == 468);
static_assert(offsetof(TDocumentRecord, kept_since) == 472);
static_assert(offsetof(TDocumentRecord, word_hash) == kCdDocumentRecordLength);
static_assert(sizeof(THostDocumentRecord) == 428);
static_assert(offsetof(THostDocumentRecord, title) == 259);
static_assert(offsetof(THostDocumentRecord, word_count) == 412);
static_assert(offsetof(THostDocumentRecord, relevance) == 424);

std::string Record_Name(const TDocumentRecord& record);
std::string Record_Title(const TDocumentRecord& record);
// The same texts where the record holds them (valid while the record is).
std::string_view Record_Name_View(const TDocumentRecord& record);
std::string_view Record_Title_View(const TDocumentRecord& record);
void Set_Record_Name(TDocumentRecord& record, std::string_view name);
void Set_Record_Title(TDocumentRecord& record, std::string_view title);

// What a catalogue read needs to turn a stored name into the one to use now
// (the texts are the caller's).
struct NameRewrite {
  bool net_table_loaded = false;       // a TARQ.NET table stops the drive-letter change
  std::string_view database_folder;    // Windows form
  char creation_drive = 0;             // drive letter stored in the index header
  std::string_view documents_folder;   // PATHTODOCS, ends in "\" when set
};

// Drive-letter change and PATHTODOCS replacement of a stored document name.
std::string Rewrite_Document_Name(std::string_view stored, const NameRewrite& rewrite);
// The same, nothing when no rule applies to the name (it is used as stored).
std::optional<std::string> Rewritten_Document_Name(std::string_view stored, const NameRewrite& rewrite);

// The host's record of a found document: blanks, then the fields.
THostDocumentRecord Build_Host_Document_Record(std::int32_t document_number, const TDocumentRecord& record,
                                               std::int32_t hit_count, std::int32_t hit_groups,
                                               std::int32_t relevance);

class DocCatalogue {
 public:
  // I/O failures are reported through the block manager's I/O check (file C).
  explicit DocCatalogue(BlockManager& io) : io_(io) {}

  // The new catalogue file (IndexFile::Create).
  void Create(const std::string& engine_path, OpenDisposition disposition = OpenDisposition::kCreateAlways);
  void Open(const std::string& engine_path, FileAccessMode mode);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  void Flush() { file_.Flush(); }
  void SetRecordLength(int length) {
    record_length_ = length;
    kept_.Forget();
  }
  int RecordLength() const { return record_length_; }
  // Also confirms the kept records against the file as it is now.
  std::int32_t Record_Count() const;
  std::int64_t Bytes() const { return file_.Size(); }
  std::int32_t TimeStamp() const { return time_stamp_; }

  // Record n of this file (no chain, no name rewriting); zeros when it fails.
  // A catalogue open read-only and unshared keeps the records it read (see
  // Kept_Catalogue_Records); a failed read is never kept.
  bool Read(std::int32_t n, TDocumentRecord& record);
  void Write(const TDocumentRecord& record, std::int32_t n);

 private:
  BlockManager& io_;
  IndexFile file_;
  std::string host_path_;
  // Whether records read may be kept: read-only, nothing written or shared.
  bool May_Keep_Records() const;

  int record_length_ = kDocumentRecordLength;
  std::int32_t time_stamp_ = 0;
  FileAccessMode mode_ = FileAccessMode::kRead;
  mutable Kept_Catalogue_Records kept_;
};

}  // namespace brev::engine
