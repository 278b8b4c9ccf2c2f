// An indexing run and the concordance of its documents.
//
// A run brackets any number of Concord_Document calls. Its memory is the
// Page_Store, 300 pages of 4,096 bytes carved by a bump pointer into word
// nodes (an AVL tree by key), packed references and pending document
// records; nothing is freed singly. A full batch is spilled to TARQ.$1$ as a
// sorted run; a merge appends every word's references to its posting chain
// and writes the pending records to the catalogue.
//
// Invariants: addresses inside the Page_Store are 32-bit (page x 4,096 +
// offset, page from 1; 0 is none), so node and reference sizes are those of
// the stored format whatever the machine's pointer width. References in
// memory and in runs are counted in 32 bits.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame/engine_state.h"
#include "engine/frame/files.h"
#include "engine/query/indexing/checkpoint_spool.h"
#include "engine/query/indexing/date_recognition.h"
#include "engine/query/indexing/index_records.h"
#include "engine/query/indexing/word_node_index.h"
#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

inline constexpr int kPageStorePages = 300;
inline constexpr int kPageStorePageSize = 4096;
inline constexpr int kRunRecordSize = 4096;
inline constexpr int kCheckpointBlockRecords = 90;
inline constexpr int kCheckpointBlockLength = 6 + 24 * kCheckpointBlockRecords;  // 2,166
inline constexpr int kCheckpointEvery = 18;
inline constexpr int kStoredCheckpointLines = 60;

class Page_Store {
 public:
  void Allocate() { bytes_.assign(static_cast<std::size_t>(kPageStorePages) * kPageStorePageSize, 0); Empty(); }
  void Free() { bytes_.clear(); bytes_.shrink_to_fit(); }
  bool Allocated() const { return !bytes_.empty(); }
  void Empty() {
    page_ = 0;
    used_ = kPageStorePageSize + 1;
  }
  // A zeroed piece of n bytes; 0 (internal error posted) when the store is full.
  std::uint32_t Allocate_From_Page_Store(int n);
  bool Nearly_Full() const { return page_ == kPageStorePages && used_ > 2900; }
  std::uint8_t* At(std::uint32_t address) { return bytes_.data() + (address - kPageStorePageSize); }
  // Page p (from 1) as a 4,096-byte buffer.
  std::uint8_t* Page(int p) { return bytes_.data() + static_cast<std::size_t>(p - 1) * kPageStorePageSize; }
  int Pages_Used() const { return page_; }

 private:
  std::vector<std::uint8_t> bytes_;
  int page_ = 0;
  int used_ = kPageStorePageSize + 1;
};

// The six counters the scanner fills (4 new, 5 unchanged and 6 changed
// documents at its end) and the run reuses (1 documents indexed, 2 words
// processed, 3 documents remaining, 4 start time in ms, 6 open failures),
// with the tick each was last sent. The free disk space the run measures
// is kept beside them, in 64 bits (-1: unknown).
struct Scan_Counters : StatePart<Scan_Counters> {
  std::array<std::int32_t, 7> value{};
  std::array<std::int32_t, 7> sent_tick{};
  std::int64_t disk_free = 0;
};
Scan_Counters& Counters();

struct IndexingRun : StatePart<IndexingRun> {
  bool active = false;  // run-active: the token reader reports corrupt documents to the run
  Page_Store store;
  std::uint32_t root = 0;
  Word_Node_Index words;  // the tree's nodes by key
  std::int32_t references_in_memory = 0;
  std::int32_t references_in_runs = 0;
  std::int32_t run_count = 0;
  std::vector<std::int32_t> run_first_record;
  std::int32_t documents_since_flush = 0;
  std::int32_t last_document_number = 0;
  std::vector<Pending_Document_Record> pending;
  std::array<std::vector<std::string>, 256> common_words;
  std::shared_ptr<RecordFile> runs, records;  // TARQ.$1$, $2$
  Checkpoint_Spool checkpoints;               // TARQ.$3$
  std::vector<std::uint8_t> output;                         // the run output buffer
  bool log_written = false;
  bool log_refused = false;  // TARQ.LOG is not the index's own: nothing is written there
  std::int32_t last_f_tick = 0;
  std::int32_t total_words_at_start = 0;
  int last_io_result = 0;

  // The document being read, in a reader state of the run's own, so that
  // documents a host has open for browsing keep their state.
  ReaderState reader;
  bool has_current = false;
  Pending_Document_Record current{};
  bool more_text = false;
  std::int32_t words_read = 0;
  std::int32_t words_indexed = 0;
  std::int32_t line_count = 0;
  bool line_has_word = false;
  bool title_found = false;
  std::int32_t title_lines = 0;
  bool title_has_word = false;
  std::string line, title_line;
  std::int16_t column = 0, title_column = 0;
  bool paragraph_start = true, title_paragraph_start = true;
  Line_Checkpoint candidate{};
  Line_Checkpoint line_checkpoint{};
  bool line_checkpoint_set = false;
  std::uint16_t pre_token_paragraph = 0, pre_token_word = 0;
  std::uint8_t title_left = 1, title_attribute = 2, title_temporary = 1;
  Date_Recogniser dates;
  Number_Recogniser numbers;
  std::int32_t last_report_tick = 0;

  // Removal by re-reading: the document's words go into the word tree
  // without references, and the batch's documents wait in the list.
  bool collecting = false;
  std::vector<std::int32_t> removal_list;
  bool strict_deconcord = false;            // multiplex code 114
  std::int32_t deconcorded_documents = 0;   // counts of the last de-concording (code 111)
  std::int32_t deconcorded_references = 0;

  // Set by the transaction file for the next document.
  std::string override_name;
  std::int32_t pending_level = 0;
  std::int32_t pending_time_stamp = 0;  // the document's time stamp, 0 = its file's
};
IndexingRun& Run();

// Installed by the export shell: called once per opened document with the
// document record and its title; its result is ignored.
using Indexing_Callback = std::function<void(TDocumentRecord&, std::string&)>;
Indexing_Callback& Indexing_Callback_Hook();

void Begin_Concording_Run();
void End_Concording_Run();
void Write_Run();
void Flush_Concordance(bool backup);
void Discard_Run_Work_Files();
void Append_Run_Log_Line(std::string_view text);
// Appends a line checkpoint of the document being read (error 2022 when the
// work file takes no write); the terminator record ends its checkpoints.
void Write_Line_Checkpoint(IndexingRun& run, const Line_Checkpoint& checkpoint);
void End_Document_Checkpoints(IndexingRun& run);
void Send_Document_Statistics();

// Indexes the document of one scan entry; its new number, 0 when it could
// not be opened.
std::int32_t Concord_Document(const Scan_List_Entry& entry);
// Tells the host's report and TARQ.LOG that a listed document is not
// indexed this run, and why, as a document that cannot be opened is told.
void Pass_Over_Document(const Scan_List_Entry& entry, const std::string& status);
void Index_Word(ReaderState& r, std::string word);
void Add_Word_Reference(const std::string& word, std::uint32_t word_number, std::uint32_t paragraph);
void Report_Corrupt_Document(ReaderState& r);

// The bucket of a word in the run's Common_Word_Table.
std::size_t Common_Word_Bucket(const std::string& word);
// Milliseconds since midnight, as the run and removal clocks count them.
std::int32_t Milliseconds_Of_Day();

// The merge of all runs into the posting chains (after Write_Run).
void Merge_Runs_Into_Index();

}  // namespace brev::engine
