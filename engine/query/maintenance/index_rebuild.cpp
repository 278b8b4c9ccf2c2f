// The rebuild reads the old index through the open store and writes the new
// one through a second store on the side files, word by word and document by
// document, so that memory holds the vocabulary and the renumbering table but
// never the references of more than one word.
#include "engine/query/maintenance/index_rebuild.h"

#include <array>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/held_index_folder.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/index_swap.h"
#include "engine/frame/short_strings.h"
#include "engine/query/chain/posting_chain.h"
#include "engine/query/indexing/indexing_run.h"
#include "engine/query/indexing/posting_blocks.h"
#include "engine/query/maintenance/cd_optimise.h"

namespace brev::engine {

namespace {

// Builds a fresh copy of an index beside the old one and then puts it in its place. Words and
// documents are read into memory first; references, vocabulary, names and document details are
// then written in that order. Each step uses what earlier ones left in Rebuild_Run, such as the
// new document numbers and chain heads, so the steps cannot change places. The new files are
// swapped in only after they are closed, synced and, if asked, optimised for CD; a failure before
// that removes them instead.
constexpr int kStepTitleLength = 48;
constexpr std::int32_t kAlwaysEnoughSpace = 1023967232;
constexpr char kCdOptimisedRebuild[] = "Index has been CD-Optimized and cannot be updated. Recreate.";

// A static, because the block ranges must outlive the run: the CD optimiser gets them after the
// run is gone, and Last_Rebuild_Block_Ranges hands them out later.
Rebuild_Block_Ranges& Ranges() {
  static Rebuild_Block_Ranges ranges;
  return ranges;
}

// A step's lines: its title as a message line, its percentage and its done
// count as report lines behind the title.
class Rebuild_Step {
 public:
  explicit Rebuild_Step(const std::string& title) : title_(title) {
    title_.resize(kStepTitleLength, '.');
    Send_Message_Line(title_);
  }
  // Sends a line only when the whole percentage changes: items 4 and 5 of 200 both give 2, so the
  // second is silent. percent_ begins at -1 so that 0% is sent too.
  void Progress(std::int64_t done, std::int64_t total) {
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    if (percent == percent_) return;
    percent_ = percent;
    Send_Report_Line(title_ + Pad_Left(std::to_string(percent), 2) + "%");
    Poll_Timer();
  }
  void Done(std::int64_t count) { Send_Report_Line(title_ + std::to_string(count) + " Done"); }

 private:
  std::string title_;
  int percent_ = -1;
};

// field and chain come from the old vocabulary entry: field is the reference count less one, and
// chain leads to the references or is -1 for a common word.
struct Word_Entry {
  std::string key;
  std::int32_t field = 0;
  std::int32_t chain = 0;
  // The word's chain in the new index and its reference count; a word whose
  // references all belonged to removed documents has neither and is dropped.
  std::int32_t new_chain = 0;
  std::int32_t new_count = 0;
};

// The old store is borrowed and must stay open throughout; the new one belongs to the run. kept
// and new_number mirror each other: if old record 2 of 3 is empty, kept is {1, 3} and new_number
// is {0, 1, 0, 2}, entry 0 being unused.
struct Rebuild_Run {
  std::string folder;
  IndexStore& old_index;
  IndexStore fresh;
  std::vector<Word_Entry> words;
  std::vector<std::int32_t> new_number;  // by old document number; 0 = empty record
  std::vector<std::int32_t> kept;        // old numbers in new order
  std::int64_t references = 0;
};

std::string Index_Folder_With_Separator() {
  std::string folder = Database().database_folder.empty() ? Index_Folder_Name() : Database().database_folder;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

// Old and new files lie side by side until the swap, so room is asked for a second set as large as
// the first, plus 4 bytes per document and 16384. A free figure of zero or less counts as enough.
bool Enough_Disk_Space(IndexStore& old_index, const std::string& folder) {
  const std::int64_t required = old_index.blocks.Index_File_Size('A') + old_index.blocks.Index_File_Size('B') +
                                old_index.blocks.Index_File_Size('C') +
                                4LL * old_index.blocks.Header().document_count + 16384;
  // Drives are numbered from 1 for A, and & 0xDF upper-cases the letter, so c: gives 3. A path
  // without a drive letter gives 0.
  const std::uint8_t drive =
      folder.size() >= 2 && folder[1] == ':' ? static_cast<std::uint8_t>((folder[0] & 0xDF) - 'A' + 1) : 0;
  const std::int64_t free = Disk_Free(drive);
  if (required < free || free <= 0 || free >= kAlwaysEnoughSpace) return true;
  Raise_Error(1004, std::to_string(required / 1000 + 1) + "k free disk space required");
  return false;
}

void Extract_Words(Rebuild_Run& run) {
  IndexStore& old_index = run.old_index;
  Rebuild_Step step("Extracting Words");
  const std::int32_t total = old_index.blocks.Tree_Entry_Count(1);
  old_index.trees.Reset_Tree_Cursor(old_index.vocabulary);
  bool in_order = true;
  old_index.trees.Tree_Walk(old_index.vocabulary, [&](const TreeNextResult& entry) {
    if (Aborted()) return false;
    // Keys must rise strictly, so a repeated key fails as well as a misplaced one.
    if (!run.words.empty() && entry.key <= run.words.back().key) {
      Raise_Error(err::kCorrupt, "vocabulary key out of order: " + entry.key);
      in_order = false;
      return false;
    }
    run.words.push_back({entry.key, entry.field, entry.data_ref});
    step.Progress(static_cast<std::int64_t>(run.words.size()), total);
    return true;
  });
  if (!in_order) return;
  step.Done(static_cast<std::int64_t>(run.words.size()));
}

void Extract_Documents(Rebuild_Run& run) {
  DocCatalogue& catalogue = run.old_index.catalogue;
  Rebuild_Step step("Extracting Documents");
  const std::int32_t last = catalogue.Record_Count();
  run.new_number.assign(static_cast<std::size_t>(last) + 1, 0);
  std::int32_t read = 0;
  for (std::int32_t d = 1; d <= last && !Aborted(); ++d) {
    TDocumentRecord record{};
    catalogue.Read(d, record);
    ++read;
    if (!Record_Name(record).empty()) {
      // The new number is the place in kept, counted from 1, so new numbers rise in the order of
      // the old. Reload_Chain depends on this: renumbered references need no sorting.
      run.kept.push_back(d);
      run.new_number[static_cast<std::size_t>(d)] = static_cast<std::int32_t>(run.kept.size());
    }
    step.Progress(d, last);
  }
  step.Done(read);
}

// The new files, empty, with the settings and totals of the old header.
void Reinitialise_Index(Rebuild_Run& run) {
  IndexStore& fresh = run.fresh;
  const TIndexHeader old = run.old_index.blocks.Header();
  const std::string base = run.folder + kSideIndexBase;
  fresh.blocks.ansi_code_page = old.code_page;
  fresh.blocks.Create_Block_Files(base, OpenDisposition::kCreateNew);
  if (Aborted()) return;
  fresh.blocks.large_pool_requested = true;
  fresh.blocks.Open_Block_Files(base, true, FileAccessMode::kExclusive);
  if (Aborted()) return;
  // Shaped as every open shapes them: the names keep their full length.
  fresh.trees.Init_Tree(fresh.vocabulary, kVocabularyTree);
  fresh.trees.Init_Tree(fresh.names, kDocumentNameTree);
  fresh.catalogue.Create(base + ".IXC", OpenDisposition::kCreateNew);
  if (Aborted()) return;

  TIndexHeader& h = fresh.blocks.Header();
  auto* to = reinterpret_cast<std::uint8_t*>(&h);
  const auto* from = reinterpret_cast<const std::uint8_t*>(&old);
  // Both offsets are included, so copy(34, 37) moves four bytes. Bytes outside the listed ranges
  // keep what the new files were created with.
  auto copy = [&](std::size_t first, std::size_t last) { std::memcpy(to + first, from + first, last - first + 1); };
  copy(34, 37);    // creation time
  copy(69, 338);   // character classes, documents, words, references, common words
  copy(352, 354);  // creation drive, archive scrambling
  copy(393, 400);  // title settings, recognition switches and the language
  copy(403, 430);
  // The new files carry the updating mark from here until Close_New_Files ends the update.
  fresh.blocks.Mark_Index_Updating();
  Send_Message_Line("");
  Send_Message_Line("Database reinitialised");
  Send_Message_Line("");
}

// One word's references, renumbered, as a new chain in the new index.
bool Reload_Chain(Rebuild_Run& run, Word_Entry& word, std::vector<PostingTriple>& triples) {
  triples.clear();
  if (!Read_Posting_Chain(run.old_index.blocks, run.old_index.report, word.chain, triples)) return false;
  const auto highest = static_cast<std::uint32_t>(run.new_number.size() - 1);
  std::vector<PostingTriple> renumbered;
  renumbered.reserve(triples.size());
  // The chain is read newest first, while the new chain is built from the oldest reference on, so
  // the list is walked backwards.
  for (auto t = triples.rbegin(); t != triples.rend(); ++t) {
    if (t->document < 1 || t->document > highest) {
      Raise_Error(err::kCorrupt, "reference to document " + std::to_string(t->document) + " of " + word.key);
      return false;
    }
    const std::int32_t document = run.new_number[t->document];
    // A reference no document holds any more is left behind.
    if (document != 0) renumbered.push_back({static_cast<std::uint32_t>(document), t->paragraph, t->word});
  }
  // new_chain stays 0, which tells Reload_Words to leave the word out.
  if (renumbered.empty()) return true;
  PostingWriter writer(run.fresh.blocks, run.fresh.trees, run.fresh.vocabulary, run.fresh.report);
  // The writer builds only the chain. Its head and count are kept in the word for Reload_Words,
  // which makes the vocabulary entries once the chains are written.
  writer.defer_vocabulary = true;
  writer.Open_Word_Entry(word.key);
  for (const PostingTriple& t : renumbered)
    if (!writer.Append_Reference(t.word, t.paragraph, t.document)) return false;
  writer.Close_Word_Entry();
  word.new_chain = writer.closed_chain;
  word.new_count = writer.closed_count;
  return !Aborted();
}

void Reload_References(Rebuild_Run& run) {
  // Each writing step notes the next new block number as it starts, so the blocks of the steps can
  // be told apart by number.
  Ranges().References_Start = run.fresh.blocks.NextNewBlock();
  Rebuild_Step step("Reloading References");
  std::vector<PostingTriple> triples;
  std::int64_t done = 0;
  for (std::size_t i = 0; i < run.words.size() && !Aborted(); ++i) {
    Word_Entry& word = run.words[i];
    if (word.chain <= 0) continue;
    if (!Reload_Chain(run, word, triples)) return;
    // Counted from the old entry, so references left behind are included: a field of 4 adds 5.
    done += static_cast<std::int64_t>(word.field) + 1;
    step.Progress(static_cast<std::int64_t>(i + 1), static_cast<std::int64_t>(run.words.size()));
  }
  run.references = done;
  step.Done(done);
}

void Reload_Words(Rebuild_Run& run) {
  Ranges().Words_Start = run.fresh.blocks.NextNewBlock();
  Rebuild_Step step("Reloading Words");
  for (const Word_Entry& word : run.words) {
    if (Aborted()) return;
    if (word.chain > 0 && word.new_chain == 0) continue;  // no reference left
    std::string key = word.key;
    // Tree_Insert takes the full count, so new_count goes in as it is, while the old field needs
    // its 1 added back. A common word keeps its -1.
    if (word.chain > 0)
      run.fresh.trees.Tree_Insert(run.fresh.vocabulary, word.new_chain, word.new_count, key);
    else
      run.fresh.trees.Tree_Insert(run.fresh.vocabulary, word.chain, word.field + 1, key);
    if (!run.fresh.trees.tree_found) {
      Raise_Error(err::kCorrupt, "vocabulary word twice: " + word.key);
      return;
    }
  }
  step.Done(static_cast<std::int64_t>(run.words.size()));
}

void Reload_Document_Names(Rebuild_Run& run) {
  Ranges().Document_Names_Start = run.fresh.blocks.NextNewBlock();
  Rebuild_Step step("Reloading Document Names");
  for (std::size_t e = 0; e < run.kept.size() && !Aborted(); ++e) {
    TDocumentRecord record{};
    run.old_index.catalogue.Read(run.kept[e], record);
    std::string name = Record_Name(record);
    // The entry points at record e + 1, the number under which Reload_Document_Details writes the
    // same document.
    run.fresh.trees.Tree_Insert(run.fresh.names, static_cast<std::int32_t>(e + 1), 1, name);
    if (!run.fresh.trees.tree_found) {
      Raise_Error(err::kCorrupt, "document name twice: " + name);
      return;
    }
  }
  step.Done(static_cast<std::int64_t>(run.kept.size()));
}

using Checkpoint_Bytes = std::array<std::uint8_t, 24>;

// The checkpoints of an old chain, every block checked against its length.
bool Read_Checkpoints(IndexStore& old_index, std::int32_t first, std::vector<Checkpoint_Bytes>& out) {
  out.clear();
  std::unordered_set<std::int32_t> seen;
  for (std::int32_t block = first; block > 0;) {
    // Without the set of blocks seen, a link leading back would keep the loop running and the list
    // growing without end.
    if (!seen.insert(block).second) {
      Raise_Error(err::kCorrupt, "checkpoint chain loops at block " + std::to_string(block));
      return false;
    }
    const BlockRef ref = old_index.blocks.Get_Block(block);
    if (ref.data == nullptr) return false;
    std::int16_t count = 0;
    std::int32_t next = 0;
    if (ref.length >= 6) {
      std::memcpy(&count, ref.data, 2);
      std::memcpy(&next, ref.data + 2, 4);
    }
    // A block holds a 2-byte count, the 4-byte number of the next block and entries of 24 bytes.
    // So 90 entries need 6 + 24 * 90 = 2166 bytes, and a shorter block fails.
    if (ref.length < 6 || count < 0 || count > kCheckpointBlockRecords || 6 + 24 * count > ref.length) {
      Raise_Error(err::kCorrupt, "checkpoint block " + std::to_string(block));
      return false;
    }
    for (int i = 0; i < count; ++i) {
      Checkpoint_Bytes entry;
      std::memcpy(entry.data(), ref.data + 6 + 24 * i, 24);
      out.push_back(entry);
    }
    block = next;
  }
  return true;
}

// Full blocks of 90 entries, written last first so that each links to the
// one written before it; the first block's number.
std::int32_t Write_Checkpoints(BlockManager& blocks, const std::vector<Checkpoint_Bytes>& entries) {
  std::int32_t next = 0;
  const std::size_t per_block = kCheckpointBlockRecords;
  for (std::size_t end = entries.size(); end > 0;) {
    // Cuts at multiples of 90, so only the chain's last block can be part full: 200 entries are
    // written as 180-199, 90-179 and 0-89, and the block written last is the head.
    const std::size_t start = (end - 1) / per_block * per_block;
    const auto count = static_cast<std::int16_t>(end - start);
    const NewBlockRef fresh = blocks.New_Block(static_cast<std::int16_t>(6 + 24 * count));
    // An empty list gives 0 as well, so the caller tells a failure by the abort flag.
    if (fresh.data == nullptr) return 0;
    std::memcpy(fresh.data, &count, 2);
    std::memcpy(fresh.data + 2, &next, 4);
    for (std::size_t i = start; i < end; ++i) std::memcpy(fresh.data + 6 + 24 * (i - start), entries[i].data(), 24);
    blocks.Mark_Block_Dirty(fresh.number);
    blocks.Release_Block_Buffer(fresh.number);
    next = fresh.number;
    end = start;
  }
  return next;
}

void Reload_Document_Details(Rebuild_Run& run) {
  Ranges().Checkpoints_Start = run.fresh.blocks.NextNewBlock();
  Rebuild_Step step("Reloading Document Details");
  std::vector<Checkpoint_Bytes> checkpoints;
  for (std::size_t e = 0; e < run.kept.size() && !Aborted(); ++e) {
    TDocumentRecord record{};
    run.old_index.catalogue.Read(run.kept[e], record);
    // The old block number means nothing in the new file, so the chain is copied first and the
    // record gets its new head. The other fields go over unchanged.
    if (record.first_checkpoint_block != 0) {
      if (!Read_Checkpoints(run.old_index, record.first_checkpoint_block, checkpoints)) return;
      record.first_checkpoint_block = Write_Checkpoints(run.fresh.blocks, checkpoints);
      if (Aborted()) return;
    }
    run.fresh.catalogue.Write(record, static_cast<std::int32_t>(e + 1));
    step.Progress(static_cast<std::int64_t>(e + 1), static_cast<std::int64_t>(run.kept.size()));
  }
  step.Done(static_cast<std::int64_t>(run.kept.size()));
}

// Closes the new files; true when they are complete and on disk.
bool Close_New_Files(Rebuild_Run& run) {
  IndexStore& fresh = run.fresh;
  const bool complete = !Aborted();
  if (complete) {
    // A rebuilt index has to end without a free block; one found here is treated as an internal
    // error and keeps the new files from being swapped in.
    if (fresh.blocks.FirstFreeBlock() != 0) Raise_Error(kErrorInternal, "freeblk at end");
    fresh.blocks.End_Index_Update();
    fresh.blocks.Flush_Index();
  }
  fresh.blocks.Close_Block_Files();
  fresh.catalogue.Close();
  // Flushing and closing may raise an error too, so the flag is tested again. True is returned
  // only after each of the three closed files has been synced.
  if (!complete || Aborted()) return false;
  const std::string base = run.folder + kSideIndexBase;
  for (const char* ext : {".IXA", ".IXB", ".IXC"}) {
    if (!Sync_Host_File(base + ext)) {
      Raise_Error(2009, "Cannot write " + std::string(kSideIndexBase) + ext);
      return false;
    }
  }
  return true;
}

// Both extractions come before the new files are created, so a vocabulary out of order fails
// before anything is written.
void Run_Rebuild(Rebuild_Run& run) {
  Extract_Words(run);
  if (!Aborted()) Extract_Documents(run);
  if (Aborted()) return;
  Reinitialise_Index(run);
  if (!Aborted()) Reload_References(run);
  if (!Aborted()) Reload_Words(run);
  if (!Aborted()) Reload_Document_Names(run);
  if (!Aborted()) Reload_Document_Details(run);
}


}  // namespace

const Rebuild_Block_Ranges& Last_Rebuild_Block_Ranges() { return Ranges(); }

void Rebuild_Index(const ParameterList& parameters) {
  const bool cd = parameters.count >= 2 && parameters.slots[1] == "CD";
  const bool compress = cd && parameters.count >= 3 && parameters.slots[2] == "COMPRESS";
  const std::string folder = Index_Folder_With_Separator();
  // A swap left unfinished by an earlier run is completed first; clearing the side files before
  // that could delete the new index it still needs.
  Finish_Index_Swap(folder);
  Remove_Stray_Side_Files(folder);
  Database().database_folder = folder;
  Open_Database_Files(false, FileAccessMode::kExclusive);
  if (Aborted()) return;
  IndexStore& old_index = *Database().store;
  if (old_index.blocks.Header().cd_optimised) {
    Raise_Error(kErrorInterrupted, kCdOptimisedRebuild);
    Close_Database_Files();
    return;
  }
  Send_Message_Line("Optimizing Database...");
  Send_Message_Line("");
  if (!Enough_Disk_Space(old_index, folder)) {
    Close_Database_Files();
    return;
  }
  Ranges() = Rebuild_Block_Ranges();
  bool complete = false;
  {
    // The inner block ends the run, and with it the new store, before the CD step works on the
    // side files by name.
    Rebuild_Run run{folder, old_index, {}, {}, {}, {}, 0};
    Run_Rebuild(run);
    complete = Close_New_Files(run);
  }
  if (complete && cd) complete = CD_Optimise_Index(folder + kSideIndexBase, Ranges(), compress);
  // The old files have to be closed before the swap can replace them; old_index must not be used
  // after this.
  Close_Database_Files();
  if (complete && !Swap_In_Side_Files(folder)) {
    Raise_Error(1004, "Cannot replace the index files (" + std::string(kSwapRecordName) + ")");
    Remove_Stray_Side_Files(folder);  // keeps them when a record names them: the next open finishes it
    return;
  }
  if (!complete) {
    Remove_Stray_Side_Files(folder);
    return;
  }
  Send_Message_Line("");
  Send_Message_Line("Optimize Complete.");
}

}  // namespace brev::engine
