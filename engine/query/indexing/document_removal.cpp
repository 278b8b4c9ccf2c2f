// Document removal. A word is visited only when its hash bit is set in the
// union of the removed documents' word-hash sets; its chain is walked from the
// newest block (every number bounds-checked) and the removed documents'
// references are cut out where they lie, until the chain's documents fall
// below the lowest removed one: the blocks below stay as they are, and the
// work memory is one block whatever the chain's length.
#include "engine/query/indexing/document_removal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/frame/code_pages.h"
#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/document_files.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_codings.h"
#include "engine/frame/input_file.h"
#include "engine/frame/names.h"
#include "engine/frame/own_files.h"
#include "engine/frame/short_strings.h"
#include "engine/query/chain/posting_block.h"
#include "engine/query/chain/posting_chain.h"
#include "engine/query/chain/posting_document_scan.h"
#include "engine/query/indexing/indexing_run.h"
#include "engine/readers/frame/document_names.h"

namespace brev::engine {

namespace {

struct RemovalClock {
  std::int32_t removed = 0;
  std::int64_t start_ms = 0;
  std::int64_t last_ms = 0;
};
RemovalClock& Clock() {
  static RemovalClock clock;
  return clock;
}

// Tells the host the references removed so far and the time since the removal began.
void Send_Removal_Progress(std::int64_t now) {
  const RemovalClock& clock = Clock();
  std::int64_t elapsed = now - clock.start_ms;
  if (elapsed < 0) elapsed += 86400000;
  const std::int64_t seconds = elapsed / 1000;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 100),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  std::uint8_t payload[4 + sizeof text] = {};
  std::memcpy(payload, &clock.removed, 4);
  std::memcpy(payload + 4, text, std::strlen(text) + 1);
  Send_Host_Message('D', payload, 4 + std::strlen(text) + 1);
}

void Removal_Heartbeat() {
  Poll_Timer();
  RemovalClock& clock = Clock();
  const std::int64_t now = Milliseconds_Of_Day();
  if (now - clock.last_ms <= 400 && now >= clock.last_ms) return;
  clock.last_ms = now;
  Send_Removal_Progress(now);
}

void Delete_Annotation_File(const std::string& document_name, std::uint8_t format) {
  const std::string file = Annotation_File_Name(Make_Document_Path(document_name, format));
  Input_File in(Host_Path(file));
  std::string first;
  if (!in || !std::getline(in, first)) return;
  if (!first.empty() && first.back() == '\r') first.pop_back();
  in.close();
  if (first == "TARQ Document Annotation File") Remove_Own_File(Host_Path(file));
}

}  // namespace

namespace {

// One posting block copied out of the pool while its references are cut.
struct Cut_Block {
  std::int32_t number = 0;
  Posting_Block_Head head;
  std::uint8_t bytes[kPostingBlockLength] = {};

  std::uint8_t* Nybbles() { return bytes + head.Data_Offset(); }
};

// The head of a posting block checked against its stored length.
bool Read_Checked_Head(const BlockRef& ref, std::int32_t number, Posting_Block_Head& head, ErrorReport& report) {
  if (ref.data == nullptr || ref.length < 2) {
    report.Post(err::kCorrupt, "(6)");
    return false;
  }
  if (!Decode_Posting_Block_Head(ref.data, ref.length, head)) {
    Report_Posting_Head_Damage(report, head,
                               "posting block " + std::to_string(number) + " holds more nybbles than bytes");
    return false;
  }
  return true;
}

// Cuts the references of removed documents out of one chain where they lie,
// as the chain runs from its newest block: each removed reference's document
// difference goes into the next older reference (its own block's or the
// older block's last), a block left empty is freed and unlinked. The walk
// ends at the first document below `lowest`: the chain's documents fall.
class Chain_Cutter {
 public:
  Chain_Cutter(BlockManager& blocks, ErrorReport& report, std::int32_t highest, const Removed_Documents& removed)
      : blocks_(blocks), report_(report), highest_(highest), lowest_(removed.lowest), removed_(removed) {}

  // The number of references cut; -1 when the chain is damaged (2029).
  std::int32_t Cut(std::int32_t newest) {
    head_ = newest;
    Posting_Chain_Walk walk(newest);
    for (;;) {
      if (!walk.Enter()) {
        report_.Post(err::kCorrupt, "posting chain of block " + std::to_string(newest) + " loops or breaks");
        return -1;
      }
      if (!Load(walk.Block()) || !Cut_Block_References()) return -1;
      if (!Store()) return -1;
      if (ended_ || !walk.Step(work_.head)) return cut_;
    }
  }
  // The chain's newest block after the cut; 0 when no reference is left.
  std::int32_t Head() const { return head_; }

 private:
  bool Load(std::int32_t number) {
    const BlockRef ref = blocks_.Get_Block(number);
    work_.number = number;
    if (!Read_Checked_Head(ref, number, work_.head, report_)) return false;
    const auto stored = static_cast<std::size_t>(std::min<int>(ref.length, kPostingBlockLength));
    // Only the stored bytes are copied: every read and write of the block
    // stays within its nybble count, which the head was checked to fit.
    std::memcpy(work_.bytes, ref.data, stored);
    changed_ = false;
    return true;
  }

  bool Damaged(const std::string& what) {
    report_.Post(err::kCorrupt, what);
    return false;
  }

  bool Cut_Block_References() {
    std::uint8_t* nybbles = work_.Nybbles();
    Posting_Document_Reader reader(nybbles);
    std::int32_t position = work_.head.nybbles;
    while (position > 0) {
      const std::int32_t end = position;
      std::int32_t at = position;
      const std::uint32_t field = reader.Document_Before(at);
      const std::uint32_t document = have_previous_ ? previous_ - field : field;
      if (document < 1 || document > static_cast<std::uint32_t>(highest_) || (have_previous_ && field > previous_))
        return Damaged("(6)");
      if (static_cast<std::int32_t>(document) < lowest_) {
        ended_ = true;  // no older reference can be a removed one
        return true;
      }
      if (!removed_.Holds(document)) {
        previous_ = document;
        have_previous_ = true;
        position = at;
        continue;
      }
      ++cut_;
      changed_ = true;
      reader.Forget();
      if (at > 0) {
        // The next older reference is in this block: its difference takes
        // the removed one's, written over its own and into the cut nybbles.
        std::int32_t older_at = at;
        const std::uint32_t older = Number_Before(nybbles, older_at);
        if (!have_previous_ && older >= document) return Damaged("(6)");
        const int merged_end = Write_Posting_Number(nybbles, older_at, have_previous_ ? field + older : document - older);
        work_.head.nybbles = Cut_Nybbles(nybbles, work_.head.nybbles, merged_end, end);
        position = merged_end;
      } else {
        if (!work_.head.first && !Merge_Into_Older_Block(field, document)) return false;
        work_.head.nybbles = Cut_Nybbles(nybbles, work_.head.nybbles, 0, end);
        position = 0;
      }
    }
    return true;
  }

  // The removed reference was the block's oldest: the last document
  // difference of the next older block takes its difference.
  bool Merge_Into_Older_Block(std::uint32_t field, std::uint32_t document) {
    const std::int32_t older = work_.head.older;
    Posting_Block_Head head;
    if (!Read_Checked_Head(blocks_.Get_Block(older), older, head, report_)) return false;
    std::uint8_t* data = blocks_.Resize_Block(older, kPostingBlockLength);
    if (data == nullptr) return false;
    std::uint8_t* nybbles = data + head.Data_Offset();
    std::int32_t at = head.nybbles;
    const std::uint32_t value = Number_Before(nybbles, at);
    if (head.nybbles == 0 || (!have_previous_ && value >= document)) return Damaged("(6)");
    std::uint8_t digits[kMostPostingDigits];
    const std::uint32_t merged = have_previous_ ? field + value : document - value;
    const int count = at + Nybble_Digits(merged, digits);
    const int size = Posting_Block_Size(head.first, count);
    if (size > kPostingBlockLength) {
      report_.Post(err::kInternal, "HwIndex-53 " + std::to_string(size));
      return false;
    }
    Write_Posting_Number(nybbles, at, merged);
    Encode_Rewritten_Head_Word(data, head.first, count);
    blocks_.Resize_Block(older, static_cast<std::int16_t>(size));
    blocks_.Mark_Block_Dirty(older);
    blocks_.Flush_Block(older);
    blocks_.Release_Block_Buffer(older);
    return !report_.Aborted();
  }

  // Writes the block back when references were cut, or frees and unlinks it
  // when none are left.
  bool Store() {
    if (!changed_) {
      kept_ = work_.number;
      return true;
    }
    if (work_.head.nybbles > 0) {
      Encode_Rewritten_Head_Word(work_.bytes, work_.head.first, work_.head.nybbles);
      const int size = Posting_Block_Size(work_.head.first, work_.head.nybbles);
      std::uint8_t* data = blocks_.Resize_Block(work_.number, static_cast<std::int16_t>(size));
      if (data == nullptr) return false;
      std::memcpy(data, work_.bytes, static_cast<std::size_t>(size));
      blocks_.Mark_Block_Dirty(work_.number);
      blocks_.Release_Block_Buffer(work_.number);
      kept_ = work_.number;
      return !report_.Aborted();
    }
    const std::int32_t older = work_.head.older;
    blocks_.Free_Block(work_.number);
    if (kept_ == 0) {
      head_ = older;  // 0: the chain is gone
      return !report_.Aborted();
    }
    // The newer kept block now links past the freed one; when the freed one
    // was the oldest, the kept block becomes the chain's first.
    Posting_Block_Head head;
    const BlockRef ref = blocks_.Get_Block(kept_);
    if (!Read_Checked_Head(ref, kept_, head, report_)) return false;
    std::uint8_t bytes[kPostingBlockLength] = {};
    std::memcpy(bytes, ref.data, static_cast<std::size_t>(ref.length));
    int size = Posting_Block_Size(head.first, head.nybbles);
    if (older != 0) {
      Set_Older_Block(bytes, older);
    } else {
      std::memmove(bytes + kFirstBlockHeadLength, bytes + kLinkedBlockHeadLength,
                   static_cast<std::size_t>(size - kLinkedBlockHeadLength));
      Encode_Rewritten_Head_Word(bytes, true, head.nybbles);
      size = Posting_Block_Size(true, head.nybbles);
    }
    std::uint8_t* data = blocks_.Resize_Block(kept_, static_cast<std::int16_t>(size));
    if (data == nullptr) return false;
    std::memcpy(data, bytes, static_cast<std::size_t>(size));
    blocks_.Mark_Block_Dirty(kept_);
    blocks_.Release_Block_Buffer(kept_);
    return !report_.Aborted();
  }

  BlockManager& blocks_;
  ErrorReport& report_;
  const std::int32_t highest_, lowest_;
  const Removed_Documents& removed_;
  Cut_Block work_;
  bool changed_ = false;
  bool ended_ = false;
  std::int32_t head_ = 0;
  std::int32_t kept_ = 0;  // the newest block left in the chain so far
  std::uint32_t previous_ = 0;  // the last kept document, once there is one
  bool have_previous_ = false;
  std::int32_t cut_ = 0;
};

}  // namespace

Removed_Documents::Removed_Documents(const std::vector<std::int32_t>& numbers) {
  for (const std::int32_t n : numbers) {
    if (n < 1) continue;
    if (removed.size() <= static_cast<std::size_t>(n)) removed.resize(static_cast<std::size_t>(n) + 1);
    removed[static_cast<std::size_t>(n)] = true;
    lowest = std::min(lowest, n);
  }
}

std::int32_t Remove_Chain_References(const std::string& key, std::int32_t newest, std::int32_t highest,
                                     const Removed_Documents& documents) {
  IndexStore& store = *Database().store;
  Chain_Cutter cutter(store.blocks, store.report, highest, documents);
  const std::int32_t count = cutter.Cut(newest);
  if (count <= 0) return count;
  std::string stored_key = key;
  if (cutter.Head() == 0) store.trees.Tree_Delete(store.vocabulary, key);
  else store.trees.Tree_Insert(store.vocabulary, cutter.Head(), -count, stored_key);
  return count;
}

void Start_Removal_Clock() {
  RemovalClock& clock = Clock();
  clock.removed = 0;
  clock.start_ms = Milliseconds_Of_Day();
  clock.last_ms = clock.start_ms;
  Send_Host_Message('C', nullptr, 0);
}

void Remove_Documents(const Document_Bit_Set& marked) {
  IndexStore& store = *Database().store;
  BlockManager& blocks = store.blocks;
  TIndexHeader& header = blocks.Header();
  const std::int32_t highest = store.catalogue.Record_Count();
  blocks.Mark_Index_Updating();
  Send_Message_Line("Removing references to changed and deleted documents:");
  Send_Message_Line("");

  BitSet1024 words{};
  std::vector<std::int32_t> marked_numbers;
  std::int32_t last_kept = 0, documents = 0, word_total = 0, reference_total = 0;
  for (std::int32_t n = 1; n <= highest && !Aborted(); ++n) {
    if (!marked.Test_Document_Bit(n)) {
      last_kept = n;
      continue;
    }
    marked_numbers.push_back(n);
    TDocumentRecord record{};
    store.catalogue.Read(n, record);
    const std::string name = Record_Name(record);
    if (name.empty()) continue;
    if (record.first_checkpoint_block > 0) Free_Block_Chain(blocks, record.first_checkpoint_block, false);
    --header.document_count;
    header.total_words -= record.word_count;
    header.indexed_words -= record.hashed_word_count;
    word_total += record.word_count;
    reference_total += record.hashed_word_count;
    BitSet1024 hashes;
    std::memcpy(hashes.data(), record.word_hash, 128);
    Or_Bit_Set(words, hashes);
    Delete_Annotation_File(name, record.format);
    Send_Message_Line(Display_Document_Name(Oem_Member_To_Ansi(name)) + "\t" + Count_Phrase(record.word_count, "words"));
    std::int32_t found = 0, field = 0;
    store.trees.Tree_Find(store.names, name, found, field);
    if (!store.trees.tree_found) {
      Raise_Error(2029, "document name " + name + " missing from the name tree");
      return;
    }
    store.trees.Tree_Delete(store.names, name);
    record.name[0] = 0;
    store.catalogue.Write(record, n);
    ++documents;
  }
  if (Aborted()) return;
  // Trailing removed records go; removed records in the middle stay empty.
  if (last_kept < highest) {
    const std::string path = Host_Path(blocks.Index_Base_Name() + ".IXC");
    store.catalogue.Flush();
    if (!Truncate_Own_File(path, static_cast<off_t>(last_kept) * store.catalogue.RecordLength()))
      Raise_Error(2009, " TARQ.CHP Truncate.");
  }

  // The words the removed documents may hold.
  struct Affected {
    std::string key;
    std::int32_t block;
  };
  std::vector<Affected> affected;
  std::string start;
  std::size_t scanned = 0;
  for (auto entry = store.trees.Tree_Find_Or_Next(store.vocabulary, start); entry && !Aborted();
       entry = store.trees.Tree_Next(store.vocabulary)) {
    // The heartbeat reads the clock: every 128 entries, not every entry.
    if (++scanned % 128 == 0) Removal_Heartbeat();
    if (entry->data_ref == -1 || entry->key.empty()) continue;
    if (Test_Bit(words, Name_Hash(entry->key))) affected.push_back({entry->key, entry->data_ref});
  }
  const Removed_Documents removed_documents(marked_numbers);
  for (std::size_t i = 0; i < affected.size(); ++i) {
    if (Aborted()) return;
    const std::int32_t removed = Remove_Chain_References(affected[i].key, affected[i].block, highest, removed_documents);
    if (removed < 0) return;
    Clock().removed += removed;
    if (i % 16 == 15) Removal_Heartbeat();
  }
  // The final count reaches the host however little time the removal took.
  Send_Removal_Progress(Milliseconds_Of_Day());
  Send_Message_Line("");
  Send_Message_Line("");
  Send_Message_Line(std::to_string(documents) + " files of " + std::to_string(word_total) + " words removed.");
  Send_Message_Line(std::to_string(reference_total) + " word references removed.");
  blocks.End_Index_Update();
}

}  // namespace brev::engine
