#include "engine/query/find/posting_chain_reader.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/frame/errors.h"
#include "engine/frame/index_header.h"
#include "engine/query/chain/posting_block.h"
#include "engine/query/chain/posting_block_decode.h"
#include "engine/query/chain/posting_chain.h"
#include "engine/query/find/ocr_dictionary.h"
#include "engine/query/find/posting_cache.h"
#include "engine/query/find/rlist_operators.h"

namespace brev::engine {

IndexStore* Open_Store() {
  DatabaseState& db = Database();
  return db.database_open && db.store->blocks.PoolExists() ? &*db.store : nullptr;
}

Link_Range Current_Link(IndexStore& store) {
  const DatabaseState& db = Database();
  Link_Range range;
  range.documents = store.catalogue.Record_Count();
  if (!db.links.empty() && db.current_link >= 1 && db.current_link <= static_cast<int>(db.links.size())) {
    const Chain_Link& link = db.links[static_cast<std::size_t>(db.current_link - 1)];
    range.base = link.base;
    range.link_count = link.document_count;
  }
  return range;
}

bool Passes_Restrictions(std::int32_t document, const Hit_Reference& r, FindState& find, Document_Filter& settings_filter) {
  if (find.sub_find_limit != -1 &&
      (document > find.sub_find_limit || !find.sub_find_set.Test_Document_Bit(document)))
    return false;
  if (find.word_position_filter != 0 && r.word != find.word_position_filter) return false;
  if (find.paragraph_filter != 0 && r.paragraph != find.paragraph_filter) return false;
  if (!Test_Document_Filter(document, settings_filter)) return false;
  if (!Test_Document_Filter(document, find.find_filter)) {
    find.filtered = true;
    return false;
  }
  return true;
}


namespace {

constexpr std::int16_t kErrorCorrupt = 2029;
// A vocabulary count is only a hint: room made ahead for a chain's references stops here.
constexpr std::int32_t kMostReferencesAhead = 1 << 22;
// A chain's references take about three bytes each of its blocks: room is
// made ahead for four.
constexpr std::int32_t kBlockBytesPerReference = 4;

// The references a chain whose vocabulary count is `frequency` is made room
// for: the count may fall a few short (a whole chain one over its room
// would be copied to room twice its size), so a little is added.
std::int32_t References_Ahead(std::int32_t frequency) {
  const std::int64_t hint = std::max(0, frequency);
  return static_cast<std::int32_t>(std::min<std::int64_t>(hint + hint / 64 + 16, kMostReferencesAhead));
}

// What pushing a chain's references in turn onto a fresh list counts, and
// whether they descend, counted a block at a time while the block's
// references are at hand: a frequent word's chain is millions of
// references, and each count would be another pass over all of them.
struct Chain_Tally {
  Hit_Reference last{0, 0, 0};
  std::int32_t documents = 0;
  std::int32_t hit_runs = 0;
  bool descending = true;

  void Add_Block(const Hit_Reference* references, std::int32_t n) {
    if (n == 0) return;
    const Hit_Reference& first = references[0];
    // Counted as if onto a fresh list, whose last reference is all zeros;
    // the first is then counted against the block before instead.
    const Rlist::Run_Counts block = Rlist::Fresh_Counts(references, n);
    const auto new_run = [&first](const Hit_Reference& before) {
      return first.paragraph != before.paragraph || static_cast<std::uint16_t>(first.word + 1) != before.word;
    };
    documents += block.documents - (first.document != 0) + (first.document != last.document);
    hit_runs += block.hit_runs - new_run(Hit_Reference{0, 0, 0}) + new_run(last);
    descending = descending && (last.document == 0 || Compare_References(first, last) != 2) &&
                 References_Descending(std::span<const Hit_Reference>(references, static_cast<std::size_t>(n)));
    last = references[n - 1];
  }
};

std::string Damage_Detail(const std::string& term, const std::string& what) {
  return "(posting chain of " + term + ": " + what + ")";
}

void Report_Damage(const std::string& term, const std::string& what) {
  Raise_Error(kErrorCorrupt, Damage_Detail(term, what));
}

// Whether block n of a kept chain is block `number` holding exactly the bytes `ref` holds now.
bool Holds_Bytes(const Cached_Chain& chain, std::size_t n, std::int32_t number, const BlockRef& ref) {
  const std::uint32_t begin = n == 0 ? 0 : chain.blocks[n - 1].bytes_end;
  const std::uint32_t end = chain.blocks[n].bytes_end;
  return chain.blocks[n].number == number && ref.length >= 0 && end - begin == static_cast<std::uint32_t>(ref.length) &&
         std::memcmp(chain.bytes.data() + begin, ref.data, end - begin) == 0;
}

// Records a block just decoded (its references are already in `chain`).
void Append_Decoded_Block(Cached_Chain& chain, std::int32_t number, const BlockRef& ref, std::int32_t previous_after) {
  chain.bytes.insert(chain.bytes.end(), ref.data, ref.data + ref.length);
  chain.blocks.push_back({number, static_cast<std::uint32_t>(chain.bytes.size()),
                          static_cast<std::uint32_t>(chain.references.size()), previous_after});
  chain.highest_block = std::max(chain.highest_block, number);
  // Documents descend along the chain: its first reference is its highest.
  if (!chain.references.empty()) chain.highest_document = chain.references.front().document;
}

// Records block n of a kept chain, which the index still holds.
void Append_Cached_Block(Cached_Chain& chain, const Cached_Chain& kept, std::size_t n) {
  const Cached_Chain::Block& block = kept.blocks[n];
  const std::uint32_t bytes_begin = n == 0 ? 0 : kept.blocks[n - 1].bytes_end;
  const std::uint32_t references_begin = n == 0 ? 0 : kept.blocks[n - 1].references_end;
  chain.references.insert(chain.references.end(), kept.references.begin() + references_begin,
                          kept.references.begin() + block.references_end);
  const BlockRef ref{const_cast<std::uint8_t*>(kept.bytes.data()) + bytes_begin,
                     static_cast<std::int16_t>(block.bytes_end - bytes_begin)};
  Append_Decoded_Block(chain, block.number, ref, block.previous_after);
}

// The documents of a list, highest first, each once.
std::vector<std::int32_t> Documents_Descending(const Rlist& list) {
  std::vector<std::int32_t> documents;
  documents.reserve(static_cast<std::size_t>(list.Live_Count()));
  for (std::int32_t n = 1; n <= list.Live_Count(); ++n) documents.push_back(list.At(n).document);
  std::sort(documents.begin(), documents.end(), std::greater<>());
  documents.erase(std::unique(documents.begin(), documents.end()), documents.end());
  return documents;
}

// Whether looking up a kept chain's references document by document for the
// documents of `list` is cheaper than taking them all (a search of the chain
// costs a few dozen steps).
bool Worth_Narrowing(const Cached_Chain& chain, const Rlist& list) {
  return chain.hit_runs >= 0 && static_cast<std::size_t>(list.Live_Count()) * 32 <= chain.references.size();
}

// The references of a kept chain (documents of the link; numbered by adding
// base) in the given documents, pushed as the chain orders them. Documents
// descend along a chain, so each document's references are one run.
void Push_Documents_Of(const Cached_Chain& chain, const std::vector<std::int32_t>& documents, std::int32_t base,
                       Rlist& result, std::vector<Hit_Reference>& numbered_run) {
  const auto end = chain.references.end();
  auto from = chain.references.begin();
  for (const std::int32_t numbered : documents) {
    const std::int32_t document = numbered - base;
    from = std::partition_point(from, end, [document](const Hit_Reference& r) { return r.document > document; });
    const auto to = std::partition_point(from, end, [document](const Hit_Reference& r) { return r.document >= document; });
    if (from == to) continue;
    const Hit_Reference* run = &*from;
    if (base != 0) {
      numbered_run.assign(from, to);
      for (Hit_Reference& r : numbered_run) r.document += base;
      run = numbered_run.data();
    }
    result.Push_Run(run, static_cast<std::int32_t>(to - from));
    from = to;
  }
}
// One read of a chain into a list. The chain as decoded before is used
// block by block while the index's blocks hold the same bytes (or whole,
// unread, while the index files keep their settled identity); a chain
// decoded whole is kept for later.
class Chain_Reader {
 public:
  Chain_Reader(IndexStore& store, std::int32_t first_block, std::int32_t frequency, Rlist& result,
               const std::string& term, Term_Narrowing* narrowing, Chain_Read_Scope& scope)
      : store_(store), first_block_(first_block), frequency_(frequency), result_(result), term_(term),
        narrowing_(narrowing), scope_(scope) {}

  void Read() {
    Take_Settings();
    Find_Kept_Chain();
    if (Take_Kept_Chain_Unread()) return;
    Prepare_Decoding();
    Read_Blocks();
    Finish();
    result_.Clear_Rlist_Growable();
  }

 private:
  void Take_Settings();
  void Find_Kept_Chain();
  bool Take_Kept_Chain_Unread();
  void Prepare_Decoding();
  void Read_Blocks();
  void Replay_Kept_Block();
  void Decode_Block(std::int32_t block, const BlockRef& ref, const Posting_Block_Head& head, std::int64_t visited);
  bool Decode_References(std::int32_t block, const std::uint8_t* data, std::int32_t nybbles);
  bool Take_Block(Hit_Reference* references, std::int32_t n);
  void Finish();
  bool Take(std::int32_t document, std::uint16_t paragraph, std::uint16_t word);
  bool Push_Kept_Block(std::size_t block_index);
  void Push_Deferred();

  IndexStore& store_;
  const std::int32_t first_block_;
  const std::int32_t frequency_;
  Rlist& result_;
  const std::string& term_;
  Term_Narrowing* const narrowing_;
  Chain_Read_Scope& scope_;
  FindState& find_ = Find();
  Posting_Chain_Cache& cache_ = Posting_Chains();

  // The find's settings for this read.
  bool caching_ = false;
  Link_Range link_;
  Document_Filter* settings_filter_ = nullptr;
  bool restricted_ = false;
  bool concurrent_link_ = false;
  std::int64_t blocks_in_index_ = 0;
  // Every reference is taken as it stands.
  bool plain_ = false;
  // A fresh list counts the chain's hit runs from the start ...
  bool fresh_ = false;
  // ... and its documents, when none were counted before.
  bool fresh_documents_ = false;
  std::vector<Hit_Reference> numbered_run_;

  // The kept chain and what it was read under.
  std::optional<Block_Files_Identity> identity_;
  Posting_Chain_Cache::Found found_;
  std::shared_ptr<const Cached_Chain> known_;
  std::shared_ptr<const Cached_Chain> compared_;

  // The chain being decoded for the cache or for a list that shares it; made
  // when decoding starts (a chain replayed whole is kept already).
  std::unique_ptr<Cached_Chain> decoded_;
  // A fresh list that takes a whole chain as it stands shares the decoded
  // chain (the one kept for later, when the cache is on) instead of being
  // pushed every reference: the references are decoded once, into the chain
  // alone, and are pushed into the list only where the read ends before the
  // chain does (a damaged or interrupted read).
  bool deferred_ = false;
  std::size_t replayed_ = 0;
  bool whole_ = false;
  std::int32_t previous_ = -1;
  // The decoded chain's counts, while it holds every reference decoded here.
  Chain_Tally tally_;
};

void Chain_Reader::Take_Settings() {
  // Small chains are kept too: while the files keep a settled identity a
  // kept chain is taken without reading its blocks, which costs a small
  // chain more than decoding it (a prefix reads hundreds of them).
  caching_ = cache_.Limit() != 0;
  if (caching_) scope_.Take_Identity(store_);
  link_ = scope_.Link(store_);
  settings_filter_ = &scope_.Settings_Filter();
  restricted_ = find_.sub_find_limit != -1 || find_.word_position_filter != 0 || find_.paragraph_filter != 0 ||
                settings_filter_->active || find_.find_filter.active;
  const DatabaseState& db = Database();
  concurrent_link_ = db.concurrent && !db.links.empty() && link_.link_count != 0;
  blocks_in_index_ = scope_.Blocks_In_Index(store_);
  plain_ = !restricted_ && !concurrent_link_ && find_.curfew == 0;
  fresh_ = result_.Live_Count() == 0 && result_.hit_runs == 0 && result_.last_paragraph == 0 && result_.last_word == 0;
  fresh_documents_ = fresh_ && result_.distinct_documents == 0 && result_.last_document == 0;
}

void Chain_Reader::Find_Kept_Chain() {
  if (caching_) identity_ = scope_.Identity();
  if (caching_) found_ = cache_.Find(store_.blocks.Index_Base_Name(), first_block_);
  known_ = found_.chain;
  if (known_ && (known_->highest_block >= blocks_in_index_ ||
                 static_cast<std::int64_t>(known_->blocks.size()) > blocks_in_index_ ||
                 known_->highest_document > link_.documents))
    known_.reset();
}

// True when the kept chain answered the read: the files have not changed
// since every byte of it was read, so what a read would decode is what is kept.
bool Chain_Reader::Take_Kept_Chain_Unread() {
  if (!(known_ && identity_ && found_.read_under == identity_ && !Aborted())) return false;
  const bool narrowed = narrowing_ != nullptr && narrowing_->documents_of != nullptr && plain_ && fresh_ &&
                        Worth_Narrowing(*known_, *narrowing_->documents_of);
  const auto share = [&] {
    return plain_ && fresh_ && link_.base == 0 &&
           result_.Share_References(std::shared_ptr<const std::vector<Hit_Reference>>(known_, &known_->references),
                                    known_->documents, known_->hit_runs, known_->descending);
  };
  if (narrowed && !(narrowing_->searched && share())) {
    Push_Documents_Of(*known_, Documents_Descending(*narrowing_->documents_of), link_.base, result_, numbered_run_);
    narrowing_->whole_hit_runs = known_->hit_runs;
  } else if (narrowed || share()) {
    // The list reads the kept references themselves until it is changed.
  } else {
    // Block by block, as a read would (large copies cost no less).
    std::size_t n = 0;
    while (n < known_->blocks.size() && Push_Kept_Block(n)) ++n;
  }
  cache_.Count_Unread_Take();
  Send_Busy_Beat();
  result_.Clear_Rlist_Growable();
  return true;
}

void Chain_Reader::Prepare_Decoding() {
  compared_ = known_;
  deferred_ = !known_ && plain_ && fresh_documents_ && link_.base == 0;
  // A kept chain tells exactly how many references come; the vocabulary's count is a hint.
  if (!deferred_)
    result_.Reserve_References(known_ ? static_cast<std::int32_t>(known_->references.size())
                                      : References_Ahead(frequency_));
}

void Chain_Reader::Read_Blocks() {
  Posting_Chain_Walk walk(first_block_);
  while (walk.Block() != 0 && !Aborted()) {
    const std::int32_t block = walk.Block();
    const std::int64_t visited = walk.Steps();
    if (!walk.Enter_Within(blocks_in_index_)) {
      Report_Damage(term_, "block " + std::to_string(block) + " outside the index or a looped link");
      break;
    }
    const BlockRef ref = store_.blocks.Get_Block(block);
    if (ref.data == nullptr || Aborted()) break;
    Posting_Block_Head head;
    if (!Decode_Posting_Block_Head(ref.data, ref.length, head)) {
      store_.blocks.Release_Block_Buffer(block);
      Report_Posting_Head_Damage(store_.report, head,
                                 Damage_Detail(term_, "block " + std::to_string(block) + " holds " +
                                                          std::to_string(head.nybbles) + " nybbles in " +
                                                          std::to_string(ref.length) + " bytes"));
      break;
    }
    if (known_ && replayed_ < known_->blocks.size() && Holds_Bytes(*known_, replayed_, block, ref))
      Replay_Kept_Block();
    else
      Decode_Block(block, ref, head, visited);
    store_.blocks.Release_Block_Buffer(block);
    Send_Busy_Beat();
    if (!walk.Step(head)) {
      whole_ = !Aborted();
      break;
    }
    if (walk.Block() == 0) Report_Damage(term_, "chain ends without its first block");
  }
}

void Chain_Reader::Replay_Kept_Block() {
  Push_Kept_Block(replayed_);
  previous_ = known_->blocks[replayed_].previous_after;
  ++replayed_;
}

// Decodes from this block on (the index changed here, or nothing is kept).
void Chain_Reader::Decode_Block(std::int32_t block, const BlockRef& ref, const Posting_Block_Head& head,
                                std::int64_t visited) {
  if ((caching_ || deferred_) && !decoded_ && (visited == 0 || known_)) {
    decoded_ = std::make_unique<Cached_Chain>();
    const auto ahead = static_cast<std::size_t>(References_Ahead(frequency_));
    decoded_->references.reserve(ahead);
    if (caching_) decoded_->bytes.reserve(ahead * kBlockBytesPerReference + kMaxBlockLength);
    for (std::size_t n = 0; n < replayed_; ++n) Append_Cached_Block(*decoded_, *known_, n);
  }
  known_.reset();
  if (!Decode_References(block, ref.data + head.Data_Offset(), head.nybbles)) {
    Push_Deferred();
    decoded_.reset();
  }
  if (decoded_ && caching_) Append_Decoded_Block(*decoded_, block, ref, previous_);
}

// The block's triples, each checked before it is taken; false when the
// block is damaged or the curfew ends the read. The block is decoded whole
// first, into locals the compiler keeps in registers, and its references
// are then taken together (a damaged block's up to the damage, which is
// reported once they are, as a read taking each in turn would).
bool Chain_Reader::Decode_References(std::int32_t block, const std::uint8_t* data, std::int32_t nybbles) {
  thread_local std::vector<Hit_Reference> decoded;
  if (decoded.size() < static_cast<std::size_t>(nybbles / 3)) decoded.resize(static_cast<std::size_t>(nybbles / 3));
  Hit_Reference* const out = decoded.data();
  const Posting_Block_Decoding got = Decode_Posting_References(data, nybbles, previous_, link_.documents, out);
  previous_ = got.previous;
  if (decoded_) tally_.Add_Block(out, got.references);
  if (!Take_Block(out, got.references)) return false;
  switch (got.damage) {
    case Posting_Block_Decoding::Damage::kNone:
      return true;
    case Posting_Block_Decoding::Damage::kNumber:
      Report_Damage(term_, "number at nybble " + std::to_string(got.position) + " of block " + std::to_string(block));
      return false;
    case Posting_Block_Decoding::Damage::kDocument:
      Report_Damage(term_, "document " + std::to_string(got.document) + " in block " + std::to_string(block));
      return false;
  }
  return false;
}

// A block's decoded references (documents of the link) as the list takes
// them; false once the curfew ends the read.
bool Chain_Reader::Take_Block(Hit_Reference* references, std::int32_t n) {
  if (decoded_) decoded_->references.insert(decoded_->references.end(), references, references + n);
  if (deferred_) return true;
  if (plain_) {
    if (link_.base != 0)
      for (std::int32_t k = 0; k < n; ++k) references[k].document += link_.base;
    result_.Push_Run(references, n);
    return true;
  }
  for (std::int32_t k = 0; k < n; ++k)
    if (!Take(references[k].document, references[k].paragraph, references[k].word)) return false;
  return true;
}

void Chain_Reader::Finish() {
  const std::string& index_name = store_.blocks.Index_Base_Name();
  // The tally holds the whole chain unless kept blocks were replayed into it.
  const bool tallied = replayed_ == 0;
  if (whole_ && decoded_ && deferred_) {
    const Rlist::Run_Counts counts =
        tallied ? Rlist::Run_Counts{tally_.documents, tally_.hit_runs}
                : Rlist::Fresh_Counts(decoded_->references.data(), static_cast<std::int32_t>(decoded_->references.size()));
    decoded_->hit_runs = counts.hit_runs;
    decoded_->documents = counts.documents;
    decoded_->descending = tallied ? tally_.descending : References_Descending(decoded_->references);
    std::shared_ptr<const Cached_Chain> kept = std::move(decoded_);
    if (caching_) cache_.Keep(index_name, first_block_, kept, identity_);
    if (!result_.Share_References(std::shared_ptr<const std::vector<Hit_Reference>>(kept, &kept->references),
                                  counts.documents, counts.hit_runs, kept->descending))
      result_.Push_Run(kept->references.data(), static_cast<std::int32_t>(kept->references.size()));
  } else if (whole_ && decoded_) {
    if (plain_ && fresh_) decoded_->hit_runs = result_.hit_runs;
    if (plain_ && fresh_documents_) decoded_->documents = result_.distinct_documents;
    decoded_->descending = tallied ? tally_.descending : References_Descending(decoded_->references);
    cache_.Keep(index_name, first_block_, std::move(decoded_), identity_);
  } else if (whole_ && known_ && identity_ && replayed_ == known_->blocks.size()) {
    // Every block still held the kept bytes.
    cache_.Confirm(index_name, first_block_, compared_, *identity_);
  } else {
    Push_Deferred();  // the read ended before the chain did: the list holds what was decoded
  }
}

// One decoded reference under the link and the find's restrictions; false
// once the curfew ends the read.
bool Chain_Reader::Take(std::int32_t document, std::uint16_t paragraph, std::uint16_t word) {
  const std::int32_t numbered = document + link_.base;
  if (concurrent_link_ && document > link_.link_count) return true;
  const Hit_Reference reference{numbered, paragraph, word};
  if (restricted_ && !Passes_Restrictions(numbered, reference, find_, *settings_filter_)) return true;
  result_.Push(reference);
  if (find_.curfew != 0 && result_.Live_Count() >= find_.curfew) {
    Raise_Error(kErrorInterrupted, "OEM defined retrieve list curfew");
    return false;
  }
  return true;
}

// The references of block n of the kept chain, as a read of the block would
// push them; false once the curfew ends the read.
bool Chain_Reader::Push_Kept_Block(std::size_t block_index) {
  const std::uint32_t begin = block_index == 0 ? 0 : known_->blocks[block_index - 1].references_end;
  const Hit_Reference* references = known_->references.data() + begin;
  const auto n = static_cast<std::int32_t>(known_->blocks[block_index].references_end - begin);
  if (plain_) {
    if (link_.base != 0) {
      numbered_run_.assign(references, references + n);
      for (Hit_Reference& r : numbered_run_) r.document += link_.base;
      references = numbered_run_.data();
    }
    result_.Push_Run(references, n);
    return true;
  }
  for (std::int32_t k = 0; k < n; ++k)
    if (!Take(references[k].document, references[k].paragraph, references[k].word)) return false;
  return true;
}

void Chain_Reader::Push_Deferred() {
  if (!deferred_) return;
  deferred_ = false;
  if (decoded_) result_.Push_Run(decoded_->references.data(), static_cast<std::int32_t>(decoded_->references.size()));
}

// A word with OCR misreadings also finds the documents that hold them: true
// when the read went through its variants.
bool Read_With_OCR_Variants(IndexStore& store, std::int32_t first_block, std::int32_t frequency, Rlist& result,
                            const std::string& term, Chain_Read_Scope& scope) {
  static bool expanding_ocr = false;
  if (expanding_ocr) return false;
  const std::vector<std::string> variants = OCR_Variants(term);
  if (variants.empty()) return false;
  expanding_ocr = true;
  struct Expansion_End {
    ~Expansion_End() { expanding_ocr = false; }
  } end;
  Read_Chain(first_block, frequency, result, term, nullptr, scope);
  for (const std::string& variant : variants) {
    std::int32_t block = 0, field = 0;
    store.trees.Tree_Find(store.vocabulary, variant, block, field);
    if (!store.trees.tree_found || Aborted()) continue;
    Rlist found;
    Read_Chain(block, field, found, variant, nullptr, scope);
    Or_Rlists(result, found);
  }
  return true;
}

}  // namespace

void Read_Chain(std::int32_t first_block, std::int32_t frequency, Rlist& result, const std::string& term,
                Term_Narrowing* narrowing, Chain_Read_Scope& scope) {
  const FindState& find = Find();
  IndexStore* store = Open_Store();
  result.Set_Rlist_Growable();
  if (store != nullptr && Read_With_OCR_Variants(*store, first_block, frequency, result, term, scope)) return;
  bool common = first_block == -1;
  if (find.common_word_threshold != 0 && frequency > find.common_word_threshold) common = true;
  if (common || store == nullptr) {
    if (result.Live_Count() == 0) result.common = common;
    return;
  }
  result.common = false;
  ++result.counter;
  Chain_Reader(*store, first_block, frequency, result, term, narrowing, scope).Read();
}

}  // namespace brev::engine
