// The indexing run: its memory, common words and work files, the spilling of
// batches as sorted runs, the storing of pending document records with their
// line checkpoints, the run's progress records and its end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/frame/clock.h"
#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/errors.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/files.h"
#include "engine/frame/held_index_folder.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/own_files.h"
#include "engine/frame/own_folder.h"
#include "engine/query/chain/posting_chain.h"
#include "engine/query/indexing/current_index_store.h"
#include "engine/query/indexing/indexing_run.h"
#include "engine/query/indexing/word_tree_addresses.h"
#include "engine/readers/frame/token_reader.h"
#include "files/descriptor_writes.h"

namespace brev::engine {

namespace {

// A work file of the run (TARQ.$1$, $2$, $3$ by the names its messages
// give): a file without a name in the index folder, which only this run
// reaches, through the descriptor it keeps until the file goes with it. No
// one who may write in a shared index folder can plant one, read it or
// change it meanwhile.
std::shared_ptr<RecordFile> NewWorkFile(std::int32_t record_size, int& result) {
  const std::string& folder = Database().database_folder;
  // An empty folder name becomes ".", so the work file is then made in the current directory.
  const int fd = Create_Unnamed_File(folder.empty() ? "." : Host_Path(folder));
  if (fd < 0) {
    result = Io_Result_Of_Errno(errno);
    return nullptr;
  }
  result = 0;
  auto file = std::make_shared<RecordFile>();
  file->record_size = record_size;
  file->file.Adopt(fd, FileAccessMode::kUpdate);
  return file;
}

// Time since the start stamp in counter 4, as hh:mm:ss. Both clocks restart at midnight, so a
// negative difference gets one day added: start 86,390,000 and now 5,000 give 15,000 ms,
// "00:00:15". A run longer than a day shows only the part beyond whole days.
std::string Elapsed() {
  std::int32_t ms = Milliseconds_Of_Day() - Counters().value[4];
  if (ms < 0) ms += 86400000;
  const std::int32_t seconds = ms / 1000;
  char text[20];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60);
  return text;
}

// Units change just above their limit: 1,024 prints as "1024", 1,025 as "1k", and 1,572,864 as
// "1.5M". The value -1 for unknown space takes the first branch and prints as "-1".
std::string FreeText(std::int64_t bytes) {
  char text[24];
  if (bytes <= 1024) {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(bytes));
  } else if (bytes < 1024 * 1024) {
    std::snprintf(text, sizeof text, "%lldk", static_cast<long long>(bytes / 1024));
  } else {
    std::snprintf(text, sizeof text, "%.1fM", bytes / (1024.0 * 1024.0));
  }
  return text;
}

// A 56-byte progress record: three int32, two 20-byte texts, one int32.
void SendProgress(char kind, std::int32_t a, std::int32_t b, std::int32_t c, const std::string& first,
                  const std::string& second, std::int32_t last) {
  std::uint8_t payload[56];
  // The bytes behind a text's closing zero stay blanks, so the host gets no leftover stack
  // contents.
  std::memset(payload, ' ', sizeof payload);
  std::memcpy(payload, &a, 4);
  std::memcpy(payload + 4, &b, 4);
  std::memcpy(payload + 8, &c, 4);
  // Nineteen characters at most, which leaves the last byte of the 20-byte field for the closing
  // zero.
  const std::size_t n1 = std::min<std::size_t>(first.size(), 19);
  std::memcpy(payload + 12, first.data(), n1);
  payload[12 + n1] = 0;
  const std::size_t n2 = std::min<std::size_t>(second.size(), 19);
  std::memcpy(payload + 32, second.data(), n2);
  payload[32 + n2] = 0;
  std::memcpy(payload + 52, &last, 4);
  Send_Host_Message(kind, payload, sizeof payload);
}

void SendE(std::int32_t value) { Send_Host_Message('E', &value, sizeof value); }

void MeasureFree() { Counters().disk_free = Disk_Free(0); }

void WriteRecord(RecordFile& file, const void* data, const char* detail, int error) {
  std::int16_t written = 0;
  // Cleared first, so that an error left from an earlier operation is not taken for a failure of
  // this write.
  file.io_result = 0;
  Block_Write(file, data, 1, written);
  if (written != 1 || file.io_result != 0) Raise_Error(static_cast<std::int16_t>(error), detail);
}

// Items of a run never straddle two 4,096-byte records.
void Write_Run_Bytes(IndexingRun& run, const void* data, std::size_t n) {
  // An item that would cross the border closes the record with zeros and starts the next one: with
  // 4,090 bytes waiting, a 10-byte item adds 6 zeros and goes to the new record. A record filled
  // exactly stays in the buffer until the next item comes. No item may be longer than a record.
  if (run.output.size() + n > static_cast<std::size_t>(kRunRecordSize)) {
    run.output.resize(kRunRecordSize, 0);
    WriteRecord(*run.runs, run.output.data(), "TARQ.$1$", 2022);
    run.output.clear();
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  run.output.insert(run.output.end(), bytes, bytes + n);
}

// Writes one word as length byte, key, references and a closing zero. In the node, the first
// reference's address is at offset 8, the key length at 17 and the key at 18. Length and key are
// separate items, so a record border may fall between them, and whoever reads the run has to apply
// the same padding rule.
void WriteWord(IndexingRun& run, std::uint32_t node_address) {
  std::uint8_t* node = run.store.At(node_address);
  const std::uint8_t length = node[17];
  Write_Run_Bytes(run, &length, 1);
  Write_Run_Bytes(run, node + 18, length);
  for (std::uint32_t ref = Tree_Address_At(node + 8); ref != 0 && !Aborted();) {
    const std::uint8_t* p = run.store.At(ref);
    const std::uint8_t count = p[4];
    Write_Run_Bytes(run, &count, 1);
    // Two units of the count share a byte, rounded up: a count of 5 takes 3 bytes. The reference
    // starts with the address of the next one (4 bytes) and the count (1 byte), so the packed part
    // begins at offset 5.
    Write_Run_Bytes(run, p + 5, static_cast<std::size_t>((count + 1) / 2));
    ++run.references_in_runs;
    ref = Tree_Address_At(p);
  }
  // A count of zero ends the word's references, so a stored reference must have a count above
  // zero.
  const std::uint8_t zero = 0;
  Write_Run_Bytes(run, &zero, 1);
}

void WriteTree(IndexingRun& run, std::uint32_t node_address) {
  // In key order without recursion: a deep tree cannot exhaust the stack.
  std::vector<std::uint32_t> stack;
  std::uint32_t at = node_address;
  while ((at != 0 || !stack.empty()) && !Aborted()) {
    // Goes down the left links (offset 0) and keeps the nodes passed; the node popped next has the
    // smallest key not yet written, and its right subtree (offset 4) follows it. A root M with
    // children C and T comes out as C, M, T, which is what makes the run sorted.
    while (at != 0) {
      stack.push_back(at);
      at = Tree_Address_At(run.store.At(at));
    }
    at = stack.back();
    stack.pop_back();
    WriteWord(run, at);
    Poll_Timer();
    at = Tree_Address_At(run.store.At(at) + 4);
  }
}

// Copies one document's checkpoints from the spool to a chain of index blocks. A block holds a
// 2-byte count, the 4-byte number of the next block, then up to 90 records of 24 bytes. 200
// checkpoints fill two blocks and put 20 in a third, which is cut to 6 + 480 = 486 bytes.
void Store_Document_Checkpoints(IndexingRun& run, Pending_Document_Record& pending) {
  IndexStore& store = Store();
  std::int64_t next_checkpoint = pending.first_checkpoint;
  std::int32_t block = 0;
  std::uint8_t* data = nullptr;
  std::int16_t count = 0;
  // The count reaches the block only here, and the block shrinks to the length in use. Clearing
  // the pointer makes a second call do nothing, so the call after the loop is harmless when no
  // block was opened.
  auto close_block = [&]() {
    if (data == nullptr) return;
    std::memcpy(data, &count, 2);
    store.blocks.Resize_Block(block, static_cast<std::int16_t>(6 + 24 * count));
    store.blocks.Mark_Block_Dirty(block);
    store.blocks.Flush_Block(block);
    store.blocks.Release_Block_Buffer(block);
    data = nullptr;
  };
  // The last block of the record's existing chain.
  std::int32_t last = pending.record.first_checkpoint_block;
  // A document flushed while being read already has a chain, and new blocks go behind its last
  // one. The guard ends the walk if a damaged chain runs in a circle, and a block too short for
  // its 6-byte head stops it too.
  for (int guard = 0; last > 0 && guard < 100000; ++guard) {
    const BlockRef ref = store.blocks.Get_Block(last);
    if (ref.data == nullptr || ref.length < 6) break;
    std::int32_t next = 0;
    std::memcpy(&next, ref.data + 2, 4);
    if (next <= 0) break;
    last = next;
  }
  for (;;) {
    Line_Checkpoint checkpoint{};
    const Checkpoint_Spool::Read_Result read = run.checkpoints.Read(next_checkpoint++, checkpoint);
    if (read == Checkpoint_Spool::Read_Result::kFailed) {
      Raise_Error(2026, "TARQ.$3$");
      break;
    }
    if (read == Checkpoint_Spool::Read_Result::kEnd || Is_Checkpoint_Terminator(checkpoint)) break;
    if (data == nullptr || count >= kCheckpointBlockRecords) {
      close_block();
      const NewBlockRef fresh = store.blocks.New_Block(kCheckpointBlockLength);
      if (fresh.data == nullptr) return;
      std::memset(fresh.data, 0, kCheckpointBlockLength);
      // The previous block was closed and released before its successor had a number, so it is
      // fetched again for the link at offset 2 and marked dirty once more.
      if (last > 0) {
        std::uint8_t* previous = store.blocks.Get_Block(last).data;
        if (previous != nullptr) {
          std::memcpy(previous + 2, &fresh.number, 4);
          store.blocks.Mark_Block_Dirty(last);
        }
      }
      // Only a document without a chain gets a new head; a continued chain keeps its first block.
      if (pending.record.first_checkpoint_block == 0) pending.record.first_checkpoint_block = fresh.number;
      block = fresh.number;
      data = store.blocks.Get_Block(block).data;
      if (data == nullptr) return;
      last = block;
      count = 0;
    }
    std::memcpy(data + 6 + 24 * count, &checkpoint, 24);
    ++count;
  }
  close_block();
}

// Enters a document in the name tree, the catalogue and the header totals. It may run several
// times for one document, when flushes fall in the middle of it; the stored and counted fields
// carry over what earlier calls have done, so nothing is counted twice.
void Store_Document_Record(IndexingRun& run, Pending_Document_Record& pending, bool forced) {
  IndexStore& store = Store();
  // Short documents go without checkpoints. A document still being read is forced, because its
  // line count so far does not tell its final length and the work file is about to be replaced.
  if (pending.first_checkpoint >= 0 && (forced || pending.record.line_count >= kStoredCheckpointLines))
    Store_Document_Checkpoints(run, pending);
  std::string name = Record_Name(pending.record);
  store.trees.Tree_Insert(store.names, pending.number, 1, name);
  // Only the first storing can report a clash, since a later one meets the document's own name.
  // The report does not stop the storing: the record is still written and counted.
  if (!store.trees.tree_found && pending.stored == 0) {
    const std::string line = "CRITICAL ERROR: NON-UNIQUE " + Record_Name(pending.record);
    Send_Message_Line(line);
    Append_Run_Log_Line(line);
    const std::string title = Record_Title(pending.record);
    if (!title.empty()) {
      Send_Message_Line("    Title: " + title);
      Append_Run_Log_Line("    Title: " + title);
    }
  }
  if (pending.record.complete != 0 && pending.record.first_checkpoint_block != 0 &&
      pending.record.line_count < kStoredCheckpointLines) {
    Free_Block_Chain(store.blocks, pending.record.first_checkpoint_block, false);
    pending.record.first_checkpoint_block = 0;
  }
  Write_Document_Record(pending.record, pending.number);
  TIndexHeader& header = store.blocks.Header();
  if (pending.stored == 0) ++header.document_count;
  // Adds only the growth since the last storing: 5,000 words at a first flush and 12,000 at the
  // end add 5,000 and then 7,000.
  header.total_words += pending.record.word_count - pending.counted_words;
  header.indexed_words += pending.record.hashed_word_count - pending.counted_indexed;
  pending.counted_words = pending.record.word_count;
  pending.counted_indexed = pending.record.hashed_word_count;
  pending.stored = 1;
}

void TruncateWorkFiles(IndexingRun& run) {
  struct Work {
    const char* name;
    std::shared_ptr<RecordFile>* file;
    std::int32_t size;
  };
  std::shared_ptr<RecordFile> checkpoints;
  // The spool must let go of its old file first; the new one is handed to it after the loop.
  run.checkpoints.Attach(nullptr);
  const Work files[] = {{"TARQ.$3$", &checkpoints, 24},
                        {"TARQ.$1$", &run.runs, kRunRecordSize},
                        {"TARQ.$2$", &run.records, sizeof(Pending_Document_Record)}};
  for (const Work& work : files) {
    int result = 0;
    work.file->reset();
    *work.file = NewWorkFile(work.size, result);
    // The loop goes on after an error, so the other files are still replaced; the failed one is
    // left as a null pointer.
    if (result != 0) Raise_Error(2009, "A/" + std::to_string(result) + " " + work.name);
  }
  run.checkpoints.Attach(std::move(checkpoints));
}

}  // namespace

IndexingRun& Run() { return State().Part<IndexingRun>(); }

// Packs 8 bits: the low three of the length, the low three of the first character and the low two
// of the last. "the" gives 3 * 32 + 4 * 4 + 1 = 113. The highest result is 255, which fits the
// table of 256 buckets. Filling and lookup must both use this function.
std::size_t Common_Word_Bucket(const std::string& word) {
  if (word.empty()) return 0;
  return ((word.size() & 7) * 32) + ((static_cast<std::uint8_t>(word.front()) & 7) * 4) +
         (static_cast<std::uint8_t>(word.back()) & 3);
}

std::int32_t Milliseconds_Of_Day() {
  std::uint16_t h = 0, m = 0, s = 0, ms = 0;
  Get_Time(h, m, s, ms);
  // At most 86,399,999, so the result fits 32 bits.
  return ((h * 60 + m) * 60 + s) * 1000 + ms;
}
Scan_Counters& Counters() { return State().Part<Scan_Counters>(); }

Indexing_Callback& Indexing_Callback_Hook() {
  // One hook for the whole process, unlike the run and the counters, which belong to the engine
  // state. It is empty until someone installs a function.
  static Indexing_Callback hook;
  return hook;
}

// The run's log is written only while TARQ.LOG is the index's own file (its
// owner and mode as the index folder gives its files), reached at the
// folder's descriptor with no link followed: a member may move a colleague's
// private file, a link or a pipe to the name. Whatever else stands there is
// left as it is, and the run says so once.
void Append_Run_Log_Line(std::string_view text) {
  IndexingRun& run = Run();
  if (run.log_refused) return;
  constexpr const char* kRunLog = "TARQ.LOG";
  // With O_NONBLOCK, opening a pipe that has no reader fails with ENXIO instead of hanging the
  // run.
  constexpr int kAppending = O_WRONLY | O_APPEND | O_NONBLOCK;
  const Own_Folder index = Own_Folder::Open(Host_Path(Index_Folder_Name()));
  if (!index.Is_Open()) return;
  int fd = index.Open_File(kRunLog, kAppending);
  if (fd < 0 && errno == ENOENT) fd = index.Create_File(kRunLog, kAppending);
  // Another process may create the log between the two calls above; its file is then opened and
  // checked like one found at first.
  if (fd < 0 && errno == EEXIST) fd = index.Open_File(kRunLog, kAppending);
  struct stat found {};
  // The check looks at the open descriptor and not at the name, so the file checked is the file
  // written, even if the name is moved meanwhile.
  const bool own = fd >= 0 && ::fstat(fd, &found) == 0 && S_ISREG(found.st_mode) && index.Held().StandsAsOwn(found);
  if (own) {
    const std::string line = std::string(text) + "\r\n";
    run.log_written = files::WriteAll(fd, line.data(), line.size()) || run.log_written;
  } else if (fd >= 0 || errno == ELOOP || errno == ENXIO) {
    // A link found was told as error 1005 already.
    if (errno != ELOOP)
      Send_Message_Line("Run log: nothing written to " + Index_Folder_Name() + kRunLog +
                        ", which is not one of the index's own files (its owner or mode)");
    // Ends logging until the next run begins. Other open errors do not set it, so the next line
    // tries again.
    run.log_refused = true;
  }
  if (fd >= 0) ::close(fd);
}

void Write_Line_Checkpoint(IndexingRun& run, const Line_Checkpoint& checkpoint) {
  // Without an attached spool the checkpoint is dropped silently; only a failed append is an
  // error.
  if (run.checkpoints.Attached() && !run.checkpoints.Append(checkpoint)) Raise_Error(2022, "TARQ.$3$");
}

// An all-zero record is the terminator. Without it, reading this document's list back would run on
// into the checkpoints of the next document.
void End_Document_Checkpoints(IndexingRun& run) { Write_Line_Checkpoint(run, Line_Checkpoint{}); }

void Send_Document_Statistics() {
  IndexingRun& run = Run();
  // Limits the messages to one in more than five ticks: after one at tick 100, calls up to 105 are
  // dropped and 106 sends. Callers that need a message at once first set last_f_tick to -1000.
  if (Tick_Count_55() - run.last_f_tick <= 5) return;
  run.last_f_tick = Tick_Count_55();
  // Counter 2 lacks the words of the document in progress, so words_read is added to keep the
  // figure moving during a long document.
  const Scan_Counters& c = Counters();
  SendProgress('F', c.value[1], c.value[2] + run.words_read, c.value[3], Elapsed(), FreeText(c.disk_free),
               c.value[6]);
}

void Begin_Concording_Run() {
  IndexingRun& run = Run();
  DatabaseState& db = Database();
  Scan_Counters& c = Counters();
  run.documents_since_flush = 0;
  run.active = true;
  // Taken before the counters are cleared, because the run reuses the scanner's slots: 12 new and
  // 5 changed documents give 17 remaining, and slot 4 then holds the start time.
  const std::int32_t remaining = c.value[4] + c.value[6];
  c.value = {};
  c.value[3] = remaining;
  c.value[4] = Milliseconds_Of_Day();
  MeasureFree();
  SendE(0);
  run.last_f_tick = -1000;
  Send_Document_Statistics();
  if (db.database_folder.empty()) db.database_folder = Index_Folder_Name();
  SendE(0);
  Remove_Own_File(Index_File_Path("TARQ.LOG"));
  run.log_written = false;
  run.log_refused = false;
  run.run_count = 0;
  run.run_first_record.clear();
  run.references_in_memory = 0;
  run.references_in_runs = 0;

  // Common words: the vocabulary keys behind 0x01 whose block is -1.
  for (auto& bucket : run.common_words) bucket.clear();
  IndexStore& store = Store();
  // The walk starts at the bare prefix and stops at the first key without it. Only the part behind
  // the prefix goes into the table, so a key of the prefix alone is skipped.
  for (auto entry = store.trees.Tree_Find_Or_Next(store.vocabulary, std::string(1, '\x01'));
       entry && !entry->key.empty() && entry->key[0] == '\x01'; entry = store.trees.Tree_Next(store.vocabulary)) {
    if (entry->data_ref != -1 || entry->key.size() < 2) continue;
    const std::string word = entry->key.substr(1);
    run.common_words[Common_Word_Bucket(word)].push_back(word);
  }

  run.store.Allocate();
  run.output.clear();
  run.root = 0;
  run.pending.clear();
  run.more_text = false;
  run.has_current = false;
  run.total_words_at_start = store.blocks.Header().total_words;
  run.last_document_number = store.catalogue.Record_Count();
  std::shared_ptr<RecordFile> checkpoints;
  const struct {
    const char* name;
    std::shared_ptr<RecordFile>* file;
    std::int32_t size;
  } files[] = {{"TARQ.$1$", &run.runs, kRunRecordSize},
               {"TARQ.$2$", &run.records, sizeof(Pending_Document_Record)},
               {"TARQ.$3$", &checkpoints, 24}};
  for (const auto& work : files) {
    int result = 0;
    *work.file = NewWorkFile(work.size, result);
    if (result != 0) {
      Raise_Error(2025, std::string(work.name) + " RC=" + std::to_string(result));
      return;
    }
  }
  // The spool gets its file only when all three work files exist.
  run.checkpoints.Attach(std::move(checkpoints));
  Corrupt_Document_Hook() = [](ReaderState& r) {
    // The hook can outlive the active phase, so it tests the flag and returns whether the run took
    // the report.
    if (!Run().active) return false;
    Report_Corrupt_Document(r);
    return true;
  };
}

// Spills the batch: pending records are appended to TARQ.$2$, the word tree becomes one sorted run
// in TARQ.$1$, and the memory is emptied for the next batch.
void Write_Run() {
  IndexingRun& run = Run();
  if (!run.records || !run.runs) return;
  for (const Pending_Document_Record& pending : run.pending) {
    Record_File_Seek(*run.records, Record_File_Size(*run.records));
    WriteRecord(*run.records, &pending, "TARQ.$2$", 2022);
    Poll_Timer();
  }
  run.pending.clear();
  ++run.run_count;
  run.output.clear();
  // Noted before anything is written. The last record of a run is padded to full size, so runs
  // start on record borders: after a first run of 3 records, the second starts at record 3.
  run.run_first_record.push_back(static_cast<std::int32_t>(Record_File_Size(*run.runs)));
  Record_File_Seek(*run.runs, Record_File_Size(*run.runs));
  Send_Document_Statistics();
  WriteTree(run, run.root);
  // A zero where the next word's length would stand ends the run.
  const std::uint8_t zero = 0;
  Write_Run_Bytes(run, &zero, 1);
  if (!run.output.empty()) {
    run.output.resize(kRunRecordSize, 0);
    WriteRecord(*run.runs, run.output.data(), "TARQ.$1$", 2027);
    run.output.clear();
  }
  run.references_in_memory = 0;
  // The root has to go together with the store's contents, as its address would otherwise lead
  // into memory given out again.
  run.root = 0;
  run.store.Empty();
  MeasureFree();
  Send_Document_Statistics();
}

// Moves all that was spilled into the index: the last batch is written out, then the document
// records are stored, the runs merged, the index flushed and the work files replaced. It may be
// called in the middle of a document, which then goes on in the next batch.
void Flush_Concordance(bool backup) {
  IndexingRun& run = Run();
  IndexStore& store = Store();
  run.documents_since_flush = 0;
  // Closes the list of the unfinished document, so that its checkpoints so far can be read back
  // below.
  if (run.has_current) End_Document_Checkpoints(run);
  MeasureFree();
  Write_Run();
  // An abort up to here leaves before the index is marked as updating, and the work files keep
  // their contents.
  if (Aborted()) return;
  store.blocks.Mark_Index_Updating();
  MeasureFree();
  Send_Document_Statistics();
  Record_File_Seek(*run.records, 0);
  const std::int64_t count = Record_File_Size(*run.records);
  for (std::int64_t i = 0; i < count && !Aborted(); ++i) {
    Pending_Document_Record pending{};
    std::int16_t got = 0;
    run.records->io_result = 0;
    Record_File_Seek(*run.records, i);
    Block_Read(*run.records, &pending, 1, got);
    if (got != 1 || run.records->io_result != 0) {
      Raise_Error(2026, "TARQ.$2$");
      break;
    }
    // Document numbers start at 1, so a lower one shows a damaged record, and storing stops before
    // it reaches the catalogue. The message counts records from 1, the loop from 0.
    if (pending.number < 1) {
      Raise_Error(2029, "TARQ.$2$ record " + std::to_string(i + 1));
      break;
    }
    // Only finished documents are in this file; the one still being read is stored separately
    // below, without this mark.
    pending.record.complete = 1;
    Store_Document_Record(run, pending, false);
    if (i % 16 == 15) Send_Document_Statistics();
    Poll_Timer();
  }
  if (run.has_current && !Aborted()) {
    Store_Document_Record(run, run.current, true);
    // Its checkpoints are now in index blocks and the work file is about to be replaced, so the
    // old position must not be used again.
    run.current.first_checkpoint = -1;
  }
  if (!Aborted()) Merge_Runs_Into_Index();
  store.blocks.Flush_Index();
  run.root = 0;
  if (backup && Config().auto_index_backups != 0) Auto_Index_Backup(Config().auto_index_backups);
  // Comes after the merge, which needs the runs. The run count and first-record list are cleared
  // with the files, since the next run starts at record 0 again.
  TruncateWorkFiles(run);
  run.run_count = 0;
  run.run_first_record.clear();
  run.references_in_runs = 0;
  MeasureFree();
  Send_Document_Statistics();
}

// Drops the run's memory and work files without storing anything; whatever should reach the index
// must have been flushed before.
void Discard_Run_Work_Files() {
  IndexingRun& run = Run();
  run.active = false;
  run.documents_since_flush = 0;
  run.store.Free();
  run.output.clear();
  run.output.shrink_to_fit();
  for (auto& bucket : run.common_words) bucket.clear();
  run.pending.clear();
  run.runs.reset();
  run.records.reset();
  run.checkpoints.Attach(nullptr);
  Corrupt_Document_Hook() = nullptr;
}

void End_Concording_Run() {
  IndexingRun& run = Run();
  if (run.runs) Flush_Concordance(false);
  run.active = false;
  run.last_io_result = 0;
  // An aborted flush can return before its own Flush_Index, so the blocks are written here. This
  // must come before the abort flag is cleared in the next step.
  if (Aborted()) Store().blocks.Flush_Index();
  Set_Abort_Flag(0);
  SendE(run.last_io_result);
  Send_Document_Statistics();
  if (run.log_written) {
    Send_Message_Line("");
    Send_Message_Line("Read errors on some documents. Details can be found in TARQ.LOG");
  }
  Send_Message_Line("");
  Send_Message_Line("");
  Send_Message_Line("Indexing Complete.");
  Discard_Run_Work_Files();
  // Measured after the work files are gone, so the final figure includes the space they gave back.
  MeasureFree();
  run.last_f_tick = -1000;
  Send_Document_Statistics();
}

}  // namespace brev::engine
