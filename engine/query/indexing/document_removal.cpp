// Document removal. A word is visited only when its hash bit is set in the
// union of the removed documents' word-hash sets; its chain is walked from the
// newest block (every number bounds-checked) and the removed documents'
// references are cut out where they lie, until the chain's documents fall
// below the lowest removed one: the blocks below stay as they are, and the
// work memory is one block whatever the chain's length.
#include "engine/query/indexing/document_removal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>
#include <unordered_set>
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
#include "engine/frame/names.h"
#include "engine/frame/own_files.h"
#include "engine/frame/short_strings.h"
#include "engine/query/indexing/indexing_run.h"
#include "engine/query/indexing/posting_blocks.h"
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

void Removal_Heartbeat() {
  Poll_Timer();
  RemovalClock& clock = Clock();
  const std::int64_t now = Milliseconds_Of_Day();
  if (now - clock.last_ms <= 400 && now >= clock.last_ms) return;
  clock.last_ms = now;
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

void Delete_Annotation_File(const std::string& document_name, std::uint8_t format) {
  const std::string file = Annotation_File_Name(Make_Document_Path(document_name, format));
  std::ifstream in(Host_Path(file), std::ios::binary);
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
  bool first = false;
  int count = 0;           // nybbles
  std::int32_t next = 0;   // the next older block (none in the first)
  std::uint8_t bytes[kPostingBlockLength] = {};

  int Data_Offset() const { return first ? 2 : 6; }
  std::uint8_t* Nybbles() { return bytes + Data_Offset(); }
};

int Posting_Block_Size(bool first, int nybbles) { return (first ? 2 : 6) + (nybbles + 1) / 2; }

// The header of a posting block checked against its stored length.
bool Read_Block_Head(const BlockRef& ref, std::int32_t number, bool& first, int& count, ErrorReport& report) {
  if (ref.data == nullptr || ref.length < 2) {
    report.Post(err::kCorrupt, "(6)");
    return false;
  }
  std::uint16_t header = 0;
  std::memcpy(&header, ref.data, 2);
  first = (header & kFirstBlockBit) != 0;
  count = header & 0x7FFF;
  if (Posting_Block_Size(first, count) > ref.length || (!first && ref.length < 6)) {
    report.Post(err::kCorrupt, "posting block " + std::to_string(number) + " holds more nybbles than bytes");
    return false;
  }
  return true;
}

void Write_Block_Head(std::uint8_t* bytes, bool first, int count) {
  const auto header = static_cast<std::uint16_t>(count | (first ? kFirstBlockBit : 0));
  std::memcpy(bytes, &header, 2);
  // A freshly written block holds no stale half byte after its last nybble.
  if (count % 2 == 1) bytes[(first ? 2 : 6) + count / 2] &= 0x0F;
}

// Writes `value` as a nybble number at positions after `at`; the position of
// its last nybble.
int Write_Nybble_Number(std::uint8_t* nybbles, int at, std::uint32_t value) {
  std::uint8_t digits[11];
  const int n = Nybble_Digits(value, digits);
  for (int i = 0; i < n; ++i) Put_Nybble(nybbles, at + 1 + i, digits[i]);
  return at + n;
}

// The nybble at `position` (from 1: odd positions the low half of a byte).
inline std::uint8_t Nybble_At(const std::uint8_t* nybbles, int position) {
  const std::uint8_t byte = nybbles[(position - 1) >> 1];
  return (position & 1) != 0 ? static_cast<std::uint8_t>(byte & 0x0F) : static_cast<std::uint8_t>(byte >> 4);
}

// The highest nybble position at or below `position` that holds a stop mark
// (bit 3, the first digit of a number); 0 when none does. Sixteen nybbles are
// tested at once: the stream is little-endian, nybble q at bit 4 (q - 1).
inline std::int32_t Stop_At_Or_Below(const std::uint8_t* nybbles, std::int32_t position) {
  static_assert(std::endian::native == std::endian::little);
  constexpr std::uint64_t kStopMarks = 0x8888888888888888ULL;
  while (position > 0) {
    const std::int32_t last_byte = (position - 1) >> 1;
    const std::int32_t first_byte = std::max(0, last_byte - 7);
    std::uint64_t word = 0;
    if (last_byte - first_byte == 7) std::memcpy(&word, nybbles + first_byte, 8);
    else std::memcpy(&word, nybbles + first_byte, static_cast<std::size_t>(last_byte - first_byte + 1));
    const int top_bit = 4 * (position - 1) - 8 * first_byte + 3;
    std::uint64_t stops = word & kStopMarks;
    if (top_bit < 63) stops &= (std::uint64_t{2} << top_bit) - 1;
    if (stops != 0) return (63 - std::countl_zero(stops) - 3) / 4 + 1 + 2 * first_byte;
    position = 2 * first_byte;
  }
  return 0;
}

// The nybble number that ends at `position`, read downwards as
// Read_Nybble_Number reads it (digits past 32 bits dropped); `position` is
// left before its first nybble. The caller keeps `position` within the
// block's nybbles, so no bound is passed: this is the walk's inner loop over
// every reference of a chain.
inline std::uint32_t Number_Before(const std::uint8_t* nybbles, std::int32_t& position) {
  if (position <= 0) return 0;
  const std::int32_t stop = Stop_At_Or_Below(nybbles, position);
  const std::int32_t first = std::max(stop, 1);
  std::uint32_t value = 0;
  for (int shift = 0; position >= first && shift < 32; --position, shift += 3)
    value |= static_cast<std::uint32_t>(Nybble_At(nybbles, position) & 7) << shift;
  position = first - 1;
  return value;
}

// Steps over the nybble number that ends at `position`.
inline void Skip_Number_Before(const std::uint8_t* nybbles, std::int32_t& position) {
  if (position > 0) position = std::max(Stop_At_Or_Below(nybbles, position) - 1, 0);
}

// Reads a block's references downwards. Most references lie within sixteen
// nybbles, whose stop marks give the three numbers' bounds at once: an
// 8-byte window is turned around nybble by nybble, so that reading downwards
// is taking its stop marks from the lowest bit up, and serves the
// references below its top until fewer than three marks are left.
class Reference_Reader {
 public:
  explicit Reference_Reader(const std::uint8_t* nybbles) : nybbles_(nybbles) {}

  // The document field of the reference that ends at `position`, with
  // `position` left before the reference.
  std::uint32_t Document_Before(std::int32_t& position) {
    if (position >= 15) {
      if (position != next_) Fill(position);
      if (!Three_Or_More(stops_) && 2 * first_byte_ + 16 - position > 1) Fill(position);
      if (Three_Or_More(stops_)) {
        const int top = 4 * (2 * first_byte_ + 16 - position);  // bit of the top nybble, turned
        const int document_stop = std::countr_zero(stops_);
        stops_ &= stops_ - 1;
        stops_ &= stops_ - 1;
        const int word_stop = std::countr_zero(stops_);
        stops_ &= stops_ - 1;
        std::uint32_t value = 0;
        for (int bit = top, shift = 0; bit < document_stop && shift < 32; bit += 4, shift += 3)
          value |= static_cast<std::uint32_t>((turned_ >> bit) & 7) << shift;
        position = 2 * first_byte_ + 15 - word_stop / 4;
        next_ = position;
        return value;
      }
    }
    next_ = 0;
    const std::uint32_t document = Number_Before(nybbles_, position);
    Skip_Number_Before(nybbles_, position);  // paragraph
    Skip_Number_Before(nybbles_, position);  // word
    return document;
  }

  // The nybbles were rewritten: the window is read again.
  void Forget() { next_ = 0; }

 private:
  static constexpr std::uint64_t kStopMarks = 0x8888888888888888ULL;

  // The window of the sixteen nybbles that end at `position` (at least 15),
  // the highest nybble first; its stop marks from `position` down.
  void Fill(std::int32_t position) {
    static_assert(std::endian::native == std::endian::little);
    first_byte_ = ((position - 1) >> 1) - 7;
    std::uint64_t word = 0;
    std::memcpy(&word, nybbles_ + first_byte_, 8);
    word = __builtin_bswap64(word);
    turned_ = ((word >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((word & 0x0F0F0F0F0F0F0F0FULL) << 4);
    const int top = 4 * (2 * first_byte_ + 16 - position);
    stops_ = turned_ & kStopMarks & ~((std::uint64_t{1} << top) - 1);
    next_ = position;
  }
  static bool Three_Or_More(std::uint64_t stops) {
    const std::uint64_t above_lowest = stops & (stops - 1);
    return (above_lowest & (above_lowest - 1)) != 0;
  }

  const std::uint8_t* nybbles_;
  std::int32_t first_byte_ = 0;
  std::int32_t next_ = 0;        // the position the window's marks continue at; 0: none
  std::uint64_t turned_ = 0;     // the window, nybble 16 - k at bits 4k to 4k + 3
  std::uint64_t stops_ = 0;      // its stop marks not yet read
};

// Drops nybbles (from, to] of a block of `count`, moving those above down:
// whole bytes when the cut keeps the halves where they are, otherwise each
// byte joined from the halves of two.
int Cut_Nybbles(std::uint8_t* nybbles, int count, int from, int to) {
  int source = to + 1, target = from + 1;
  for (; source <= count && target % 2 == 0; ++source, ++target) Put_Nybble(nybbles, target, Nybble_At(nybbles, source));
  if (source <= count) {
    int t = (target - 1) / 2, s = (source - 1) / 2;
    if (source % 2 == 1) {
      std::memmove(nybbles + t, nybbles + s, static_cast<std::size_t>((count - source + 2) / 2));
    } else {
      // The source starts in a byte's high half, the target at a byte:
      // eight bytes at a time are shifted down by a nybble while sixteen
      // source nybbles and one beyond remain, then byte by byte.
      static_assert(std::endian::native == std::endian::little);
      int left = count - source + 1;
      for (; left >= 17; left -= 16, t += 8, s += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, nybbles + s, 8);
        word = (word >> 4) | (static_cast<std::uint64_t>(nybbles[s + 8]) << 60);
        std::memcpy(nybbles + t, &word, 8);
      }
      for (; left > 0; left -= 2, ++t, ++s) {
        const int high = left > 1 ? (nybbles[s + 1] & 0x0F) << 4 : nybbles[t] & 0xF0;
        nybbles[t] = static_cast<std::uint8_t>(high | nybbles[s] >> 4);
      }
    }
  }
  return count - (to - from);
}

// The blocks one chain walk has met, to tell a chain that loops. Most chains
// are a few blocks long and are told without a hash set.
class Visited_Blocks {
 public:
  // False when the block was met before.
  bool Insert(std::int32_t block) {
    if (std::find(few_.begin(), few_.begin() + few_count_, block) != few_.begin() + few_count_) return false;
    if (few_count_ < few_.size()) {
      few_[few_count_++] = block;
      return true;
    }
    return more_.insert(block).second;
  }

 private:
  std::array<std::int32_t, 8> few_{};
  std::size_t few_count_ = 0;
  std::unordered_set<std::int32_t> more_;
};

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
    Visited_Blocks seen;
    for (std::int32_t block = newest;;) {
      if (block <= 0 || !seen.Insert(block)) {
        report_.Post(err::kCorrupt, "posting chain of block " + std::to_string(newest) + " loops or breaks");
        return -1;
      }
      if (!Load(block) || !Cut_Block_References()) return -1;
      if (!Store()) return -1;
      if (ended_ || work_.first) return cut_;
      block = work_.next;
    }
  }
  // The chain's newest block after the cut; 0 when no reference is left.
  std::int32_t Head() const { return head_; }

 private:
  bool Load(std::int32_t number) {
    const BlockRef ref = blocks_.Get_Block(number);
    work_.number = number;
    if (!Read_Block_Head(ref, number, work_.first, work_.count, report_)) return false;
    const auto stored = static_cast<std::size_t>(std::min<int>(ref.length, kPostingBlockLength));
    // Only the stored bytes are copied: every read and write of the block
    // stays within its nybble count, which Read_Block_Head held to them.
    std::memcpy(work_.bytes, ref.data, stored);
    work_.next = 0;
    if (!work_.first) std::memcpy(&work_.next, work_.bytes + 2, 4);
    changed_ = false;
    return true;
  }

  bool Damaged(const std::string& what) {
    report_.Post(err::kCorrupt, what);
    return false;
  }

  bool Cut_Block_References() {
    std::uint8_t* nybbles = work_.Nybbles();
    Reference_Reader reader(nybbles);
    std::int32_t position = work_.count;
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
        const int merged_end = Write_Nybble_Number(nybbles, older_at, have_previous_ ? field + older : document - older);
        work_.count = Cut_Nybbles(nybbles, work_.count, merged_end, end);
        position = merged_end;
      } else {
        if (!work_.first && !Merge_Into_Older_Block(field, document)) return false;
        work_.count = Cut_Nybbles(nybbles, work_.count, 0, end);
        position = 0;
      }
    }
    return true;
  }

  // The removed reference was the block's oldest: the last document
  // difference of the next older block takes its difference.
  bool Merge_Into_Older_Block(std::uint32_t field, std::uint32_t document) {
    const std::int32_t older = work_.next;
    bool first = false;
    int count = 0;
    if (!Read_Block_Head(blocks_.Get_Block(older), older, first, count, report_)) return false;
    std::uint8_t* data = blocks_.Resize_Block(older, kPostingBlockLength);
    if (data == nullptr) return false;
    std::uint8_t* nybbles = data + (first ? 2 : 6);
    std::int32_t at = count;
    const std::uint32_t value = Number_Before(nybbles, at);
    if (count == 0 || (!have_previous_ && value >= document)) return Damaged("(6)");
    std::uint8_t digits[11];
    const std::uint32_t merged = have_previous_ ? field + value : document - value;
    count = at + Nybble_Digits(merged, digits);
    const int size = Posting_Block_Size(first, count);
    if (size > kPostingBlockLength) {
      report_.Post(err::kInternal, "HwIndex-53 " + std::to_string(size));
      return false;
    }
    Write_Nybble_Number(nybbles, at, merged);
    Write_Block_Head(data, first, count);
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
    if (work_.count > 0) {
      Write_Block_Head(work_.bytes, work_.first, work_.count);
      const int size = Posting_Block_Size(work_.first, work_.count);
      std::uint8_t* data = blocks_.Resize_Block(work_.number, static_cast<std::int16_t>(size));
      if (data == nullptr) return false;
      std::memcpy(data, work_.bytes, static_cast<std::size_t>(size));
      blocks_.Mark_Block_Dirty(work_.number);
      blocks_.Release_Block_Buffer(work_.number);
      kept_ = work_.number;
      return !report_.Aborted();
    }
    const std::int32_t older = work_.first ? 0 : work_.next;
    blocks_.Free_Block(work_.number);
    if (kept_ == 0) {
      head_ = older;  // 0: the chain is gone
      return !report_.Aborted();
    }
    // The newer kept block now links past the freed one; when the freed one
    // was the oldest, the kept block becomes the chain's first.
    bool first = false;
    int count = 0;
    const BlockRef ref = blocks_.Get_Block(kept_);
    if (!Read_Block_Head(ref, kept_, first, count, report_)) return false;
    std::uint8_t bytes[kPostingBlockLength] = {};
    std::memcpy(bytes, ref.data, static_cast<std::size_t>(ref.length));
    int size = Posting_Block_Size(first, count);
    if (older != 0) {
      std::memcpy(bytes + 2, &older, 4);
    } else {
      std::memmove(bytes + 2, bytes + 6, static_cast<std::size_t>(size - 6));
      Write_Block_Head(bytes, true, count);
      size = Posting_Block_Size(true, count);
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
  Send_Message_Line("");
  Send_Message_Line("");
  Send_Message_Line(std::to_string(documents) + " files of " + std::to_string(word_total) + " words removed.");
  Send_Message_Line(std::to_string(reference_total) + " word references removed.");
  blocks.End_Index_Update();
}

}  // namespace brev::engine
