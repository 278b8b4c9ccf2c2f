// The merge of the sorted runs of TARQ.$1$ into the posting chains: all runs
// are read in parallel, each through the Page_Store page of its number, word
// by word in key order; among equal keys the oldest run goes first, so that
// a word's references arrive in ascending document order.
#include <algorithm>
#include <cstring>

#include "engine/frame/clock.h"
#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/host_messages.h"
#include "engine/query/indexing/indexing_run.h"
#include "engine/query/indexing/posting_blocks.h"

namespace brev::engine {

namespace {

struct RunReader {
  std::string key;
  bool active = false;
  int position = kRunRecordSize + 1;  // 1-based in the buffer; past the end forces a read
  std::int32_t next_record = 0;
  std::int32_t end_record = 0;  // first record of the next run
  std::uint8_t* buffer = nullptr;
};

// Reads n bytes of a run as the writer put them: an item that did not fit in
// the rest of a record starts the next one. False (error 2029) past the run.
bool Read_Run_Bytes(RecordFile& file, RunReader& run, void* out, int n) {
  if (run.position + n > kRunRecordSize + 1) {
    if (run.next_record >= run.end_record) {
      Raise_Error(2029, "TARQ.$1$ run ends inside an item");
      return false;
    }
    Record_File_Seek(file, run.next_record);
    std::int16_t got = 0;
    file.io_result = 0;
    Block_Read(file, run.buffer, 1, got);
    if (got != 1 || file.io_result != 0) {
      Raise_Error(2026, "TARQ.$1$");
      return false;
    }
    ++run.next_record;
    run.position = 1;
  }
  std::memcpy(out, run.buffer + run.position - 1, static_cast<std::size_t>(n));
  run.position += n;
  return true;
}

bool Read_Key(RecordFile& file, RunReader& run) {
  std::uint8_t length = 0;
  if (!Read_Run_Bytes(file, run, &length, 1)) return false;
  if (length == 0) {
    run.active = false;
    run.key.clear();
    return true;
  }
  if (length > 20) {
    Raise_Error(2029, "TARQ.$1$ key length " + std::to_string(length));
    return false;
  }
  char key[20];
  if (!Read_Run_Bytes(file, run, key, length)) return false;
  run.key.assign(key, length);
  run.active = true;
  return true;
}

void SendMergeStatistics(IndexingRun& run, std::int32_t merged, std::int32_t new_words, std::int32_t& tick) {
  if (Tick_Count_55() - tick <= 7) return;
  tick = Tick_Count_55();
  const std::int32_t to_merge = std::max<std::int32_t>(run.references_in_runs, 1);
  const auto percent = static_cast<std::int32_t>(static_cast<std::int64_t>(merged) * 100 / to_merge);
  const std::int32_t now = Database().store->blocks.Header().total_words;
  const auto estimate = static_cast<std::int64_t>(
      static_cast<double>(merged) / to_merge * (now - run.total_words_at_start) + run.total_words_at_start + 0.5);
  std::uint8_t payload[56];
  std::memset(payload, ' ', sizeof payload);
  std::memcpy(payload, &percent, 4);
  std::memcpy(payload + 4, &merged, 4);
  std::memcpy(payload + 8, &run.references_in_runs, 4);
  payload[12] = 0;
  const std::string total = std::to_string(estimate);
  std::memcpy(payload + 32, total.data(), std::min<std::size_t>(total.size(), 19));
  payload[32 + std::min<std::size_t>(total.size(), 19)] = 0;
  std::memcpy(payload + 52, &new_words, 4);
  Send_Host_Message('H', payload, sizeof payload);
}

}  // namespace

void Merge_Runs_Into_Index() {
  IndexingRun& run = Run();
  if (run.references_in_runs == 0 || run.run_count == 0 || !run.runs) return;
  IndexStore& store = *Database().store;
  PostingWriter writer(store.blocks, store.trees, store.vocabulary, store.report);
  Send_Host_Message('G', nullptr, 0);
  std::int32_t tick = -1000;
  SendMergeStatistics(run, 0, 0, tick);
  std::vector<RunReader> readers(static_cast<std::size_t>(run.run_count));
  const auto total_records = static_cast<std::int32_t>(Record_File_Size(*run.runs));
  for (std::size_t i = 0; i < readers.size(); ++i) {
    RunReader& reader = readers[i];
    reader.buffer = run.store.Page(static_cast<int>(i) + 1);
    reader.next_record = run.run_first_record[i];
    reader.end_record = i + 1 < readers.size() ? run.run_first_record[i + 1] : total_records;
    if (!Read_Key(*run.runs, reader)) return;
  }
  // The runs by their next key, the oldest first among equal keys: a heap
  // whose top is the run to take from.
  const auto later = [&readers](std::size_t a, std::size_t b) {
    const int c = Compare_Keys(readers[a].key, readers[b].key);
    return c != 0 ? c > 0 : a > b;
  };
  std::vector<std::size_t> heap;
  for (std::size_t i = 0; i < readers.size(); ++i)
    if (readers[i].active) heap.push_back(i);
  std::make_heap(heap.begin(), heap.end(), later);
  while (!heap.empty()) {
    if (Aborted()) return;
    std::pop_heap(heap.begin(), heap.end(), later);
    RunReader* smallest = &readers[heap.back()];
    writer.Open_Word_Entry(smallest->key);
    if (Aborted()) return;
    for (;;) {
      std::uint8_t count = 0;
      if (!Read_Run_Bytes(*run.runs, *smallest, &count, 1)) return;
      if (count == 0) break;
      if (count > kMaxReferenceNybbles) {
        Raise_Error(2029, "TARQ.$1$ reference of " + std::to_string(count) + " nybbles");
        return;
      }
      std::uint8_t nybbles[(kMaxReferenceNybbles + 1) / 2];
      if (!Read_Run_Bytes(*run.runs, *smallest, nybbles, (count + 1) / 2)) return;
      if (!writer.Append_Posting(nybbles, count)) return;
      // The clock is read every 256 references: reading it for each cost more than the reference.
      if ((writer.references_merged & 255) == 0)
        SendMergeStatistics(run, writer.references_merged, writer.new_words, tick);
    }
    if (!Read_Key(*run.runs, *smallest)) return;
    if (smallest->active) {
      std::push_heap(heap.begin(), heap.end(), later);
    } else {
      heap.pop_back();
    }
  }
  writer.Close_Word_Entry();
  Send_Host_Message('E', nullptr, 0);
  Send_Document_Statistics();
  run.total_words_at_start = store.blocks.Header().total_words;
}

}  // namespace brev::engine
