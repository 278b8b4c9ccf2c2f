// The index checker. Each rule is checked by the walk over the structure that
// holds it; the counts first, as the light check needs nothing else.
#include "engine/query/maintenance/index_check.h"

#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/frame/errors.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/short_strings.h"
#include "engine/query/chain/posting_block.h"

namespace brev::engine {

namespace {

constexpr char kIntegrityFails[] = "DATABASE FAILS INTEGRITY CHECK";

using Name_Entries = std::vector<std::pair<std::string, std::int32_t>>;

std::string Block_Line(const std::string& key, std::int32_t block) {
  return "Word " + key + " Block " + std::to_string(block);
}

int Expected_Length(const ChainBlock& b) { return Posting_Block_Size(b.oldest, b.nybbles); }

void Fail(const std::string& line) {
  Send_Message_Line(line);
  Send_Message_Line(kIntegrityFails);
}

// One row of the count table; a difference fails the check unless the count
// is only shown.
void Count_Row(const std::string& label, std::int64_t saved, std::int64_t counted, bool integrity = true) {
  Send_Message_Line(Pad_Right(label, 20) + Pad_Left(std::to_string(saved), 18) + Pad_Left(std::to_string(counted), 18) +
                    (saved == counted ? "        OK" : "        FAILED"));
  if (integrity && saved != counted) Send_Message_Line(kIntegrityFails);
}

// ---- counts ---------------------------------------------------------------

void Check_Common_Words(IndexStore& store) {
  std::int64_t common = 0;
  store.trees.Reset_Tree_Cursor(store.vocabulary);
  // Stops at the first key that is empty or does not begin with byte 1, so it counts only entries
  // that stand together where the walk starts. Of those, a data_ref of -1 marks a common word.
  for (auto e = store.trees.Tree_Find_Or_Next(store.vocabulary, ""); e && !e->key.empty() && e->key[0] == '\x01';
       e = store.trees.Tree_Next(store.vocabulary))
    if (e->data_ref == -1) ++common;
  Count_Row("  Common words", store.blocks.Header().common_words, common);
  Send_Busy_Beat();
}

void Check_Document_Counts(IndexStore& store) {
  const TIndexHeader& h = store.blocks.Header();
  std::int64_t documents = 0, words = 0, indexed = 0, partial = 0;
  For_Each_Document(store, [&](std::int32_t, const TDocumentRecord& record) {
    if (Record_Name(record).empty()) return;
    ++documents;
    words += record.word_count;
    indexed += record.hashed_word_count;
    if (record.complete == 0) ++partial;
  });
  Count_Row("  Documents", h.document_count, documents, false);
  Send_Message_Line(Pad_Right("  Partial Documents", 20) + Pad_Left(std::to_string(partial), 18));
  Count_Row("  Total Words", h.total_words, words);
  Count_Row("  Indexed Words", h.indexed_words, indexed);
  Count_Row("  Document Index", store.blocks.Tree_Entry_Count(2), documents);
  Send_Busy_Beat();
}

// The tree populations; the names tree's entries are kept for the full check.
Name_Entries Check_Tree_Populations(IndexStore& store, bool keep_names) {
  std::int64_t word_entries = 0, name_entries = 0;
  For_Each_Word(store, [&](const TreeNextResult&) { ++word_entries; });
  Name_Entries names;
  store.trees.Reset_Tree_Cursor(store.names);
  for (auto e = store.trees.Tree_Find_Or_Next(store.names, ""); e && !Aborted(); e = store.trees.Tree_Next(store.names)) {
    ++name_entries;
    if (keep_names) names.emplace_back(e->key, e->data_ref);
  }
  Count_Row("  Word Population", store.blocks.Tree_Entry_Count(1), word_entries);
  Count_Row("  File Population", store.blocks.Tree_Entry_Count(2), name_entries);
  Send_Busy_Beat();
  return names;
}

// ---- names and chains -----------------------------------------------------

void Check_Names_Against_Catalogue(IndexStore& store, const Name_Entries& names) {
  for (const auto& [key, document] : names) {
    TDocumentRecord record{};
    // A document number outside 1..Record_Count() never reaches Read; the record stays zeroed and
    // its name is compared as it is.
    if (document >= 1 && document <= store.catalogue.Record_Count()) store.catalogue.Read(document, record);
    if (Record_Name(record) != key) {
      Send_Message_Line("Error: Vtree records name as " + key);
      Send_Message_Line("       But IXC records as    " + Record_Name(record));
    }
  }
}

// Whether a reference may follow the previous one, read newest first. Only
// the low 16 bits of paragraph and word are compared, and a zero paragraph or
// word before it admits anything.
bool Follows(const ChainReference& previous, const ChainReference& r) {
  const std::uint16_t p = static_cast<std::uint16_t>(r.paragraph), w = static_cast<std::uint16_t>(r.word);
  const std::uint16_t pp = static_cast<std::uint16_t>(previous.paragraph);
  const std::uint16_t pw = static_cast<std::uint16_t>(previous.word);
  // After document 7, paragraph 3, word 10, the same place again passes, as do word 9 and
  // paragraph 2 with any word; word 11, paragraph 4 and document 8 do not.
  return r.document < previous.document ||
         (r.document == previous.document && (p < pp || (p == pp && w <= pw))) || pp == 0 || pw == 0;
}

// One word's chain against its vocabulary entry; false when the command was
// aborted during the walk.
bool Check_Chain(BlockManager& blocks, const TreeNextResult& e) {
  std::int64_t counted = 0;
  // Starts at the top of the range, so the first reference of a chain passes without a special
  // case for documents up to 268,435,455.
  ChainReference previous{268435455, 65535, 65535, 0, 0};
  ChainVisitor visit;
  visit.block = [&](const ChainBlock& b) { Report_Block_Shape(e.key, b, Fail); };
  visit.reference = [&](const ChainBlock&, const ChainReference& r) {
    ++counted;
    if (!Follows(previous, r)) Fail("Word " + e.key + " Conc Sequence error");
    // Moves on even after an error, so one misplaced reference gives one line: with documents 9,
    // 5, 7, 6 (paragraphs and words nonzero) the 7 fails against 5 and the 6 passes against 7.
    previous = r;
  };
  visit.exhausted = [&](const ChainBlock& b, int, int position) {
    Fail(Block_Line(e.key, b.number) + " Went to nyb " + std::to_string(position));
  };
  if (!Walk_Chain(blocks, e.data_ref, visit)) {
    // Leaving here keeps an aborted walk's partial count from being reported as a mismatch. A
    // chain that breaks goes on to the comparison below with what was counted so far.
    if (Aborted()) return false;
    Fail("Word " + e.key + " chain breaks");
  }
  // The entry stores one less than the number of occurrences, so field 0 means one. Widening first
  // keeps the addition in 64 bits.
  const std::int64_t saved = static_cast<std::int64_t>(e.field) + 1;
  if (saved != counted)
    Fail("Word " + e.key + " Saved occs=" + std::to_string(saved) + " Counted occs=" + std::to_string(counted));
  return true;
}

void Check_Chains(IndexStore& store) {
  std::vector<TreeNextResult> chains;
  For_Each_Word(store, [&](const TreeNextResult& e) {
    // Only a positive data_ref leads to a chain; the -1 of common words is passed over.
    if (e.data_ref > 0) chains.push_back(e);
  });
  std::int64_t saved_total = 0;
  for (const TreeNextResult& e : chains) {
    if (Aborted()) break;
    // Sums what the vocabulary says, not what the walks find; Check_Chain compares the two word by
    // word.
    saved_total += static_cast<std::int64_t>(e.field) + 1;
    if (!Check_Chain(store.blocks, e)) break;
  }
  Count_Row("  References", store.blocks.Header().indexed_words, saved_total);
  Send_Busy_Beat();
}

// ---- block file -----------------------------------------------------------

// Marks the bytes of TARQ.IXB that blocks and free spaces claim and reports
// every byte claimed twice.
class Block_Integrity {
 public:
  explicit Block_Integrity(BlockManager& blocks) : blocks_(blocks) {}

  // The order matters: free block numbers must be known before Used_Space reads the directory, and
  // block bytes must be marked before Free_Space can tell that a free space lies on a block. The
  // recheck passes only read the marks.
  void Run() {
    Send_Message_Line("");
    Send_Message_Line("Checking block integrity...");
    if (blocks_.Header().cd_optimised) return;  // a CD index has neither directory nor free space
    map_.assign(static_cast<std::size_t>(blocks_.Index_File_Size('B')), 0);
    Collect_Free_Block_Numbers();
    Used_Space(false);
    if (Aborted()) return;
    Send_Message_Line("Done used space");
    Free_Space(false);
    if (Aborted()) return;
    Send_Message_Line("Done free space");
    Used_Space(true);
    if (Aborted()) return;
    Send_Message_Line("ReDone used space");
    Free_Space(true);
    if (!Aborted()) Send_Message_Line("ReDone free space");
  }

 private:
  void Collect_Free_Block_Numbers() {
    // The set doubles as the guard against a loop: a number met a second time fails to insert and
    // ends the walk, as does one outside 1..NextNewBlock()-1.
    for (std::int32_t n = blocks_.FirstFreeBlock(); n > 0 && n < blocks_.NextNewBlock() && free_numbers_.insert(n).second;) {
      TBlockDirectoryEntry entry{};
      if (!blocks_.Read_Block_Entry(n, entry)) return;
      // For a free number the directory's address field holds the next free number, not a place in
      // the file, which is why Used_Space must skip these entries.
      n = entry.address;
    }
  }

  // The bytes of a space; false (with a line) when it lies outside the file.
  bool Span(const std::string& what, std::int64_t address, std::int64_t size, std::int64_t& first) {
    // Addresses count units of 6 bytes, so address 10 is byte 60. `first` is set even on failure,
    // as the line below prints it.
    first = address * 6;
    if (address <= 0 || first + size > static_cast<std::int64_t>(map_.size())) {
      Send_Message_Line(what + " rba=" + std::to_string(first) + " lies outside TARQ.IXB");
      return false;
    }
    return true;
  }

  void Used_Space(bool recheck) {
    for (std::int32_t n = 1; n < blocks_.NextNewBlock() && !Aborted(); ++n) {
      if (free_numbers_.count(n)) continue;
      TBlockDirectoryEntry entry{};
      if (!blocks_.Read_Block_Entry(n, entry)) return;
      if (entry.address == 0 && entry.length == 0) continue;
      // Rounded up to whole 6-byte units: length 13 gives 18 / 6 * 6 = 18, length 12 gives 17 / 6
      // * 6 = 12.
      const std::int64_t size = (entry.length + 5) / 6 * 6;
      const std::string what = "Block " + std::to_string(n) + " size=" + std::to_string(size);
      std::int64_t first = 0;
      if (!Span(what, entry.address, size, first)) continue;
      for (std::int64_t k = 0; k < size; ++k) {
        std::uint8_t& mark = map_[static_cast<std::size_t>(first + k)];
        const std::string line = what + " rba=" + std::to_string(first) + " OVERWRITES ";
        if (recheck) {
          if (mark > 1) Send_Message_Line(line + "FREESPACE at offset " + std::to_string(k + 1));
          continue;
        }
        // One line per byte, with offsets from 1. If an earlier block took bytes 60 to 77, a
        // 12-byte block at 72 gives six lines, offsets 1 to 6.
        if (mark == 1) Send_Message_Line(line + "BLOCK at offset " + std::to_string(k + 1));
        else if (mark == 2) Send_Message_Line(line + "FREESPACE at offset " + std::to_string(k + 1));
        else if (mark != 0) Send_Message_Line(line + "UNDEFINED AREA at offset " + std::to_string(k + 1));
        mark = 1;
      }
    }
  }

  void Free_Space(bool recheck) {
    const IndexHeaderImage& image = blocks_.HeaderImage();
    const std::size_t limit = map_.size() / 6 + 1;
    for (int c = 1; c <= kSizeClasses && !Aborted(); ++c) {
      // Kept per class: a repeat within one list just ends it, while a space that stands in the
      // lists of two classes is claimed twice and reported.
      std::unordered_set<std::int32_t> seen;
      for (std::int32_t space = image.free_space[c - 1].first; space != 0 && seen.size() < limit;) {
        if (!seen.insert(space).second) break;
        const std::int64_t size = c * 6;
        const std::string what = "Block size=" + std::to_string(size);
        std::int64_t first = 0;
        // The link to the next space lies in the space itself, so an address outside the file ends
        // this list.
        if (!Span(what, space, size, first)) break;
        const std::string line = what + " rba=" + std::to_string(first) + " OVERWRITES ";
        for (std::int64_t k = 0; k < size; ++k) {
          std::uint8_t& mark = map_[static_cast<std::size_t>(first + k)];
          if (recheck) {
            // Names both parties, where the first pass names only the later one. With free spaces
            // at bytes 60 to 71 and 66 to 83, it reports offsets 7 to 12 of the one and 1 to 6 of
            // the other.
            if (mark == 3) Send_Message_Line(line + "FREESPACE at offset " + std::to_string(k + 1));
            continue;
          }
          if (mark == 1) {
            Send_Message_Line(line + "BLOCK at offset " + std::to_string(k + 1));
          } else if (mark == 2) {
            Send_Message_Line(line + "FREESSPACE at offset " + std::to_string(k + 1));
            mark = 3;
          } else if (mark != 0) {
            Send_Message_Line(line + "UNDEFINED AREA at offset " + std::to_string(k + 1));
          } else {
            mark = 2;
          }
        }
        std::int32_t next = 0;
        // The first 4 bytes of a free space are the address of the next, 0 at the end. A failed
        // read ends the whole pass, not just this class.
        if (!blocks_.Read_Block_Bytes(&next, 4, first)) return;
        space = next;
      }
    }
  }

  BlockManager& blocks_;
  // One mark per byte of the file: 0 unclaimed, 1 a block, 2 one free space, 3 more than one free
  // space.
  std::vector<std::uint8_t> map_;
  std::unordered_set<std::int32_t> free_numbers_;
};

}  // namespace

void Report_Block_Shape(const std::string& key, const ChainBlock& b,
                        const std::function<void(const std::string&)>& send) {
  if (b.nybbles <= 2) send(Block_Line(key, b.number) + " Only has " + std::to_string(b.nybbles) + " Nybbles");
  if (b.length != Expected_Length(b))
    send(Block_Line(key, b.number) + " Size should be " + std::to_string(Expected_Length(b)) + " but is " +
         std::to_string(b.length) + " Nybs=" + std::to_string(b.nybbles));
}

// The light check needs only the counts, so it neither keeps the names nor walks the chains and
// the block file.
void Check_Database(IndexStore& store, bool lite) {
  Place_Report_Text("Parameter", 3);
  Place_Report_Text("Saved", 34);
  Place_Report_Text("Counted", 50);
  Place_Report_Text("Status", 64);
  Check_Common_Words(store);
  Check_Document_Counts(store);
  const Name_Entries names = Check_Tree_Populations(store, !lite);
  if (!lite) {
    Check_Names_Against_Catalogue(store, names);
    Check_Chains(store);
    Block_Integrity(store.blocks).Run();
  }
  Send_Message_Line("");
  Send_Message_Line("  End of Check - All linkages OK.");
}

}  // namespace brev::engine
