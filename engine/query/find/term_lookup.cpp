// Term lookup: the posting reader and the vocabulary walks.
//
// A posting chain is a list of blocks from the newest (named by the
// vocabulary entry) back to the first, each linked to the next older one.
// Read backwards, a block's nybbles are triples (document, paragraph, word);
// the first document of the chain is absolute and each later one is the
// previous minus the value read. Every number read from a block is checked
// against the block before it is used: a damaged chain ends the read with
// error 2029, never a read past a block.
#include "engine/query/find/term_lookup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "engine/frame/code_pages.h"
#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/index_config.h"
#include "engine/frame/index_header.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/short_strings.h"
#include "engine/query/find/expansion_merge.h"
#include "engine/query/find/find_messages.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/posting_cache.h"
#include "engine/query/find/query_tokenizer.h"
#include "engine/query/find/rlist_operators.h"
#include "engine/query/find/sorting.h"
#include "engine/query/find/stemmer.h"
#include "engine/query/maintenance/ocr_dictionary.h"
#include "engine/readers/frame/tokens.h"

namespace brev::engine {
namespace {

constexpr std::int16_t kErrorCorrupt = 2029;
// A vocabulary count is only a hint: room made ahead for a chain's references stops here.
constexpr std::int32_t kMostReferencesAhead = 1 << 22;

constexpr const char* kPrefixes[] = {"",    "ANTI", "BE",  "CONTRA", "DE",    "DIS",   "EN",    "EX",
                                     "EXTRA", "HYPER", "IL", "IM",    "IN",    "INTER", "IR",    "MAL",
                                     "META", "MIS",  "NON", "OUT",    "POST",  "PRE",   "PRO",   "RE",
                                     "SUB",  "SUPER", "TRANS", "UN",  "UNDER", "UNI"};

IndexStore* Open_Store() {
  DatabaseState& db = Database();
  return db.database_open && db.store->blocks.PoolExists() ? &*db.store : nullptr;
}

// The base and size of the index being read (the current link of a chain).
struct Link_Range {
  std::int32_t base = 0;
  std::int32_t documents = 0;
  std::int32_t link_count = 0;  // documents of the link as the chain counted them
};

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

// What the chain reads of one term or of one expansion share. A find's
// settings do not change while it runs, so the settings' document filter is
// made once. The block files' identity is taken once, before the first block
// of the scope is read (a change during the reads then shows as another
// identity, and chains decoded meanwhile are never taken unread under it).
// While the files keep that settled identity the catalogue's and the block
// files' sizes are taken once too: unchanged index files hold no block and
// no chain naming a document added since.
class Chain_Read_Scope {
 public:
  void Take_Identity(IndexStore& store) {
    if (identity_taken_) return;
    identity_taken_ = true;
    identity_ = store.blocks.Settled_Identity();
  }
  const std::optional<Block_Files_Identity>& Identity() const { return identity_; }
  Link_Range Link(IndexStore& store) {
    if (!identity_) return Current_Link(store);
    if (!link_) link_ = Current_Link(store);
    return *link_;
  }
  std::int64_t Blocks_In_Index(IndexStore& store) {
    if (!identity_) return store.blocks.Block_Number_End();
    // Block_Number_End from the sizes the identity holds (no fstat).
    return store.blocks.Header().cd_optimised ? identity_->ixb.size : identity_->ixa.size / 6;
  }
  Document_Filter& Settings_Filter() {
    if (!settings_filter_) settings_filter_ = Filter_From_Settings(Settings().filter);
    return *settings_filter_;
  }

 private:
  bool identity_taken_ = false;
  std::optional<Block_Files_Identity> identity_;
  std::optional<Link_Range> link_;
  std::optional<Document_Filter> settings_filter_;
};

// Reads a chain as Read_Term_Chain does, within a scope of reads.
void Read_Chain(std::int32_t first_block, std::int32_t frequency, Rlist& result, const std::string& term,
                Term_Narrowing* narrowing, Chain_Read_Scope& scope);

void Report_Damage(const std::string& term, const std::string& what) {
  Raise_Error(kErrorCorrupt, "(posting chain of " + term + ": " + what + ")");
}

// A number of the chain, read backwards from `position` (the caller keeps
// the position within the block's data): its octal digits from the least
// significant up to the digit with bit 3 set. False when the block holds no
// whole number of at most 32 bits there.
[[gnu::always_inline]] inline bool Read_Posting_Number(const std::uint8_t* data, std::int32_t& position,
                                                       std::uint32_t& value) {
  std::uint32_t number = 0;
  std::int32_t at = position;
  for (int shift = 0; at >= 1 && shift <= 30; shift += 3) {
    // Odd positions are the low half of their byte, even ones the high half.
    const unsigned digit = (data[(at - 1) >> 1] >> (((at & 1) ^ 1) << 2)) & 0x0Fu;
    --at;
    number |= (digit & 7u) << shift;
    if (digit & 8u) {
      position = at;
      value = number;
      return true;
    }
  }
  position = at;
  return false;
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

void Add_Term_Message(const std::string& term) {
  if (!Find().suppress_messages) Add_Find_Message(term.rfind("\"#", 0) == 0 ? Format_Number_For_Message(term) : term);
}

void Set_Term_Message_Count(const Rlist& list) {
  if (!Find().suppress_messages) Set_Find_Message_Count(list);
}

bool Key_Has_Digit(const std::string& key) {
  for (char c : key)
    if (c >= '0' && c <= '9') return true;
  return false;
}

bool Reads_As_Integer(const std::string& text, std::int64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (std::size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  value = std::stoll(text);
  return true;
}

bool Is_Date_Key(const std::string& key) { return key.size() >= 8 && key[4] == '-' && key[7] == '-'; }

// The expansion's gathering of one key's chain into batch or overflow.
struct Expansion {
  Expansion(Rlist& result, Rlist& batch, Rlist& overflow, bool remove_duplicates)
      : result(result), batch(batch), overflow(overflow), remove_duplicates(remove_duplicates), into_result(result) {}

  Rlist& result;
  Rlist& batch;
  Rlist& overflow;
  bool remove_duplicates;
  bool matched = false;
  Deferred_Or into_result;
  Chain_Read_Scope scope;

  void Merge_Batch() {
    into_result.Or_Batch(batch, remove_duplicates);
    batch.Init_Rlist();
  }

  void Gather(const std::string& key, std::int32_t block, std::int32_t frequency) {
    matched = true;
    // The identity before the first chain of the expansion is read, whichever chains are kept.
    if (IndexStore* store = Open_Store(); store != nullptr && Posting_Chains().Limit() != 0) scope.Take_Identity(*store);
    const bool suppressed = Find().suppress_messages;
    if (!(suppressed && block == -1)) Add_Term_Message(key);
    const std::int32_t before = batch.hit_runs;
    if (batch.Live_Count() + frequency + 1 <= kExpansionBatchLimit) {
      Read_Chain(block, frequency, batch, key, nullptr, scope);
      // The line counts this key's hit runs only.
      if (!Find().suppress_messages) Set_Find_Message_Count(batch.common ? -1 : (batch.Freed() ? 0 : batch.hit_runs - before));
      return;
    }
    overflow.Init_Rlist();
    Read_Chain(block, frequency, overflow, key, nullptr, scope);
    Set_Term_Message_Count(overflow);
    if (batch.Live_Count() + overflow.Live_Count() <= kExpansionBatchLimit) {
      Append_Rlist(overflow, batch);
      batch.Set_Rlist_Growable();
      return;
    }
    Merge_Batch();
    if (overflow.Live_Count() < kExpansionBatchLimit) {
      Append_Rlist(overflow, batch);
      batch.Set_Rlist_Growable();
    } else {
      into_result.Or(overflow);
    }
    overflow.Init_Rlist();
  }
};

}  // namespace

std::string Format_Number_For_Message(const std::string& key) {
  std::string text = key;
  Strip_Token_Quotes(text);
  if (text.rfind('#', 0) == 0) text.erase(0, 1);
  char* end = nullptr;
  long double value = std::strtold(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size()) return "#?";
  if (text[0] == '-') value = -(1000000000.0L - (-value));  // "#-" + (value + 1e9)
  if (value >= 9999999999.0L) return "#Max";
  if (value <= -999999999.0L) return "#-Max";
  char shown[64];
  std::snprintf(shown, sizeof shown, "#%.17Lg", value);
  return shown;
}

bool Term_Is_Common(const std::string& term) {
  IndexStore* store = Open_Store();
  if (store == nullptr) return false;
  std::string key = term;
  Normalise_Word(key, kMaxIndexedWordLength);
  std::int32_t block = 0, field = 0;
  store->trees.Tree_Find(store->vocabulary, key, block, field);
  return store->trees.tree_found && block == -1;
}

void Read_Term_Chain(std::int32_t first_block, std::int32_t frequency, Rlist& result, const std::string& term,
                     Term_Narrowing* narrowing) {
  Chain_Read_Scope scope;
  Read_Chain(first_block, frequency, result, term, narrowing, scope);
}

namespace {

void Read_Chain(std::int32_t first_block, std::int32_t frequency, Rlist& result, const std::string& term,
                Term_Narrowing* narrowing, Chain_Read_Scope& scope) {
  FindState& find = Find();
  IndexStore* store = Open_Store();
  result.Set_Rlist_Growable();
  // A word with OCR misreadings also finds the documents that hold them.
  static bool expanding_ocr = false;
  if (!expanding_ocr && store != nullptr) {
    const std::vector<std::string> variants = OCR_Variants(term);
    if (!variants.empty()) {
      expanding_ocr = true;
      struct Expansion_End {
        ~Expansion_End() { expanding_ocr = false; }
      } end;
      Read_Chain(first_block, frequency, result, term, nullptr, scope);
      for (const std::string& variant : variants) {
        std::int32_t block = 0, field = 0;
        store->trees.Tree_Find(store->vocabulary, variant, block, field);
        if (!store->trees.tree_found || Aborted()) continue;
        Rlist found;
        Read_Chain(block, field, found, variant, nullptr, scope);
        Or_Rlists(result, found);
      }
      return;
    }
  }
  bool common = first_block == -1;
  if (find.common_word_threshold != 0 && frequency > find.common_word_threshold) common = true;
  if (common || store == nullptr) {
    if (result.Live_Count() == 0) result.common = common;
    return;
  }
  result.common = false;
  ++result.counter;
  Posting_Chain_Cache& cache = Posting_Chains();
  // Small chains are kept too: while the files keep a settled identity a
  // kept chain is taken without reading its blocks, which costs a small
  // chain more than decoding it (a prefix reads hundreds of them).
  const bool caching = cache.Limit() != 0;
  if (caching) scope.Take_Identity(*store);
  const Link_Range link = scope.Link(*store);
  const DatabaseState& db = Database();
  Document_Filter& settings_filter = scope.Settings_Filter();
  const bool restricted = find.sub_find_limit != -1 || find.word_position_filter != 0 || find.paragraph_filter != 0 ||
                          settings_filter.active || find.find_filter.active;
  const bool concurrent_link = db.concurrent && !db.links.empty() && link.link_count != 0;
  const std::int64_t blocks_in_index = scope.Blocks_In_Index(*store);
  // One decoded reference under the link and the find's restrictions; false
  // once the curfew ends the read.
  const auto take = [&](std::int32_t document, std::uint16_t paragraph, std::uint16_t word) {
    const std::int32_t numbered = document + link.base;
    if (concurrent_link && document > link.link_count) return true;
    const Hit_Reference reference{numbered, paragraph, word};
    if (restricted && !Passes_Restrictions(numbered, reference, find, settings_filter)) return true;
    result.Push(reference);
    if (find.curfew != 0 && result.Live_Count() >= find.curfew) {
      Raise_Error(kErrorInterrupted, "OEM defined retrieve list curfew");
      return false;
    }
    return true;
  };
  // Every reference is taken as it stands.
  const bool plain = !restricted && !concurrent_link && find.curfew == 0;
  // A fresh list counts the chain's hit runs from the start.
  const bool fresh = result.Live_Count() == 0 && result.hit_runs == 0 && result.last_paragraph == 0 && result.last_word == 0;
  // ... and its documents, when none were counted before.
  const bool fresh_documents = fresh && result.distinct_documents == 0 && result.last_document == 0;
  std::vector<Hit_Reference> numbered_run;
  // The chain as decoded before, used block by block while the index's
  // blocks hold the same bytes; a chain decoded whole is kept for later.
  const std::string& index_name = store->blocks.Index_Base_Name();
  const std::optional<Block_Files_Identity> identity =
      caching ? scope.Identity() : std::optional<Block_Files_Identity>{};
  Posting_Chain_Cache::Found found = caching ? cache.Find(index_name, first_block) : Posting_Chain_Cache::Found{};
  std::shared_ptr<const Cached_Chain> known = found.chain;
  if (known && (known->highest_block >= blocks_in_index ||
                static_cast<std::int64_t>(known->blocks.size()) > blocks_in_index ||
                known->highest_document > link.documents))
    known.reset();
  // The references of block n of the kept chain, as a read of the block
  // would push them; false once the curfew ends the read.
  const auto push_kept_block = [&](std::size_t block_index) {
    const std::uint32_t begin = block_index == 0 ? 0 : known->blocks[block_index - 1].references_end;
    const Hit_Reference* references = known->references.data() + begin;
    const auto n = static_cast<std::int32_t>(known->blocks[block_index].references_end - begin);
    if (plain) {
      if (link.base != 0) {
        numbered_run.assign(references, references + n);
        for (Hit_Reference& r : numbered_run) r.document += link.base;
        references = numbered_run.data();
      }
      result.Push_Run(references, n);
      return true;
    }
    for (std::int32_t k = 0; k < n; ++k)
      if (!take(references[k].document, references[k].paragraph, references[k].word)) return false;
    return true;
  };
  if (known && identity && found.read_under == identity && !Aborted()) {
    // The files have not changed since every byte of this chain was read:
    // what a read would decode is what is kept.
    const bool narrowed = narrowing != nullptr && narrowing->documents_of != nullptr && plain && fresh &&
                          Worth_Narrowing(*known, *narrowing->documents_of);
    const auto share = [&] {
      return plain && fresh && link.base == 0 &&
             result.Share_References(std::shared_ptr<const std::vector<Hit_Reference>>(known, &known->references),
                                     known->documents, known->hit_runs, known->descending);
    };
    if (narrowed && !(narrowing->searched && share())) {
      Push_Documents_Of(*known, Documents_Descending(*narrowing->documents_of), link.base, result, numbered_run);
      narrowing->whole_hit_runs = known->hit_runs;
    } else if (narrowed || share()) {
      // The list reads the kept references themselves until it is changed.
    } else {
      // Block by block, as a read would (large copies cost no less).
      std::size_t n = 0;
      while (n < known->blocks.size() && push_kept_block(n)) ++n;
    }
    cache.Count_Unread_Take();
    Send_Busy_Beat();
    result.Clear_Rlist_Growable();
    return;
  }
  const std::shared_ptr<const Cached_Chain> compared = known;
  // The chain being decoded for the cache or for a list that shares it; made
  // when decoding starts (a chain replayed whole is kept already).
  std::unique_ptr<Cached_Chain> decoded;
  // A fresh list that takes a whole chain as it stands shares the decoded
  // chain (the one kept for later, when the cache is on) instead of being
  // pushed every reference: the references are decoded once, into the chain
  // alone, and are pushed into the list only where the read ends before the
  // chain does (a damaged or interrupted read).
  bool deferred = !known && plain && fresh_documents && link.base == 0;
  const auto push_deferred = [&] {
    if (!deferred) return;
    deferred = false;
    if (decoded) result.Push_Run(decoded->references.data(), static_cast<std::int32_t>(decoded->references.size()));
  };
  // A kept chain tells exactly how many references come; the vocabulary's count is a hint.
  if (!deferred) result.Reserve_References(known ? static_cast<std::int32_t>(known->references.size()) : frequency);
  std::size_t replayed = 0;
  bool whole = false;
  std::int32_t block = first_block;
  std::int32_t previous = -1;
  for (std::int64_t visited = 0; block != 0 && !Aborted(); ++visited) {
    if (block < 1 || block >= blocks_in_index || visited >= blocks_in_index) {
      Report_Damage(term, "block " + std::to_string(block) + " outside the index or a looped link");
      break;
    }
    const BlockRef ref = store->blocks.Get_Block(block);
    if (ref.data == nullptr || Aborted()) break;
    const std::int32_t length = ref.length;
    std::uint16_t head_word = 0;
    if (length >= 2) std::memcpy(&head_word, ref.data, 2);
    const bool first = (head_word & 0x8000) != 0;
    const std::int32_t nybbles = head_word & 0x7FFF;
    const std::int32_t head = first ? 2 : 6;
    if (length < head || head + (nybbles + 1) / 2 > length) {
      store->blocks.Release_Block_Buffer(block);
      Report_Damage(term, "block " + std::to_string(block) + " holds " + std::to_string(nybbles) + " nybbles in " +
                              std::to_string(length) + " bytes");
      break;
    }
    std::int32_t next = 0;
    if (!first) std::memcpy(&next, ref.data + 2, 4);
    if (known && replayed < known->blocks.size() && Holds_Bytes(*known, replayed, block, ref)) {
      push_kept_block(replayed);
      previous = known->blocks[replayed].previous_after;
      ++replayed;
    } else {
      // Decode from this block on (the index changed here, or nothing is kept).
      if ((caching || deferred) && !decoded && (visited == 0 || known)) {
        decoded = std::make_unique<Cached_Chain>();
        decoded->references.reserve(static_cast<std::size_t>(std::clamp(frequency, 0, kMostReferencesAhead)));
        for (std::size_t n = 0; n < replayed; ++n) Append_Cached_Block(*decoded, *known, n);
      }
      known.reset();
      const std::uint8_t* data = ref.data + head;
      std::int32_t position = nybbles;
      bool clean = true;
      while (position > 0) {
        std::uint32_t raw = 0, paragraph = 0, word = 0;
        if (!Read_Posting_Number(data, position, raw) || !Read_Posting_Number(data, position, paragraph) ||
            !Read_Posting_Number(data, position, word)) {
          Report_Damage(term, "number at nybble " + std::to_string(position) + " of block " + std::to_string(block));
          clean = false;
          break;
        }
        const std::int64_t document = previous == -1 ? static_cast<std::int64_t>(raw) : static_cast<std::int64_t>(previous) - raw;
        if (document < 1 || document > link.documents || paragraph > UINT16_MAX || word > UINT16_MAX) {
          Report_Damage(term, "document " + std::to_string(document) + " in block " + std::to_string(block));
          clean = false;
          break;
        }
        previous = static_cast<std::int32_t>(document);
        if (decoded)
          decoded->references.push_back(
              Hit_Reference{previous, static_cast<std::uint16_t>(paragraph), static_cast<std::uint16_t>(word)});
        if (deferred) continue;
        if (plain) {
          result.Push(previous + link.base, static_cast<std::uint16_t>(paragraph), static_cast<std::uint16_t>(word));
        } else if (!take(previous, static_cast<std::uint16_t>(paragraph), static_cast<std::uint16_t>(word))) {
          clean = false;
          break;
        }
      }
      if (!clean) {
        push_deferred();
        decoded.reset();
      }
      if (decoded && caching) Append_Decoded_Block(*decoded, block, ref, previous);
    }
    store->blocks.Release_Block_Buffer(block);
    Send_Busy_Beat();
    if (first) {
      whole = !Aborted();
      break;
    }
    block = next;
    if (block == 0) Report_Damage(term, "chain ends without its first block");
  }
  if (whole && decoded && deferred) {
    const Rlist::Run_Counts counts =
        Rlist::Fresh_Counts(decoded->references.data(), static_cast<std::int32_t>(decoded->references.size()));
    decoded->hit_runs = counts.hit_runs;
    decoded->documents = counts.documents;
    decoded->descending = References_Descending(decoded->references);
    std::shared_ptr<const Cached_Chain> kept = std::move(decoded);
    if (caching) cache.Keep(index_name, first_block, kept, identity);
    if (!result.Share_References(std::shared_ptr<const std::vector<Hit_Reference>>(kept, &kept->references),
                                 counts.documents, counts.hit_runs, kept->descending))
      result.Push_Run(kept->references.data(), static_cast<std::int32_t>(kept->references.size()));
  } else if (whole && decoded) {
    if (plain && fresh) decoded->hit_runs = result.hit_runs;
    if (plain && fresh_documents) decoded->documents = result.distinct_documents;
    decoded->descending = References_Descending(decoded->references);
    cache.Keep(index_name, first_block, std::move(decoded), identity);
  } else if (whole && known && identity && replayed == known->blocks.size()) {
    // Every block still held the kept bytes.
    cache.Confirm(index_name, first_block, compared, *identity);
  } else {
    push_deferred();  // the read ended before the chain did: the list holds what was decoded
  }
  result.Clear_Rlist_Growable();
}

}  // namespace

void Lookup_Term(const std::string& raw, Rlist& result, Term_Narrowing* narrowing) {
  std::string term = raw;
  Normalise_Word(term, kMaxIndexedWordLength);
  Add_Term_Message(raw.rfind("\"#", 0) == 0 ? raw : term);
  const bool all_digits = !term.empty() && Is_All_Digits(term);
  IndexStore* store = Open_Store();
  if (all_digits && Config().numbers_common) {
    result.common = true;
  } else if (store != nullptr && !term.empty()) {
    std::int32_t block = 0, field = 0;
    store->trees.Tree_Find(store->vocabulary, term, block, field);
    if (store->trees.tree_found) Read_Term_Chain(block, field, result, term, narrowing);
  }
  if (narrowing != nullptr && narrowing->whole_hit_runs >= 0) {
    if (!Find().suppress_messages) Set_Find_Message_Count(narrowing->whole_hit_runs);
  } else {
    Set_Term_Message_Count(result);
  }
  if (result.Live_Count() > 0) result.common = false;
}

namespace {

std::string Common_Prefix(const std::string& a, const std::string& b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return a.substr(0, n);
}

bool Starts_With(const std::string& key, const std::string& prefix) { return key.compare(0, prefix.size(), prefix) == 0; }

// Visits the vocabulary from the first key at or after `start`; `visit`
// returns false to end the walk.
template <class Visit>
void Walk_Keys(const std::string& start, Visit visit) {
  IndexStore* store = Open_Store();
  if (store == nullptr) return;
  std::optional<TreeNextResult> item = store->trees.Tree_Find_Or_Next(store->vocabulary, start);
  while (item && !Aborted()) {
    Send_Busy_Beat();
    if (!visit(*item)) break;
    item = store->trees.Tree_Next(store->vocabulary);
  }
}

void Walk_Range(const std::string& lower, const std::string& upper, Expansion& expansion) {
  std::int64_t low = 0, high = 0;
  if (Reads_As_Integer(lower, low) && Reads_As_Integer(upper, high)) {
    Walk_Keys("0", [&](const TreeNextResult& item) {
      if (item.key.empty() || item.key[0] < '0' || item.key[0] > '9') return false;
      std::int64_t value = 0;
      if (Reads_As_Integer(item.key, value) && value >= low && value <= high)
        expansion.Gather(item.key, item.data_ref, item.field);
      return true;
    });
    return;
  }
  const bool dates = lower.size() == 10 && Is_Date_Key(lower) && Is_Date_Key(upper);
  const std::string start = lower.rfind('#', 0) == 0 ? Common_Prefix(lower, upper) : lower;
  Walk_Keys(start, [&](const TreeNextResult& item) {
    if (Compare_Keys(item.key, upper) > 0 && !Starts_With(item.key, upper)) return false;
    const bool inside = Compare_Keys(lower, item.key) <= 0 && Compare_Keys(item.key, upper) <= 0;
    const bool same_length = lower.size() != upper.size() || item.key.size() == lower.size();
    if (inside && same_length && Key_Has_Digit(item.key) && (!dates || Is_Date_Key(item.key)))
      expansion.Gather(item.key, item.data_ref, item.field);
    return true;
  });
}

void Walk_Substring(const std::string& inner, Expansion& expansion) {
  Walk_Keys("$", [&](const TreeNextResult& item) {
    if (item.key.find(inner) != std::string::npos) expansion.Gather(item.key, item.data_ref, item.field);
    return true;
  });
}

}  // namespace

namespace {

// Expand_Term; when `finishing`, the last batch joins the merges that wait
// where Finish_Expansion would OR it into the result after them.
void Expand(const std::string& raw, char mode, Rlist& result, const std::string& upper, const std::string& lower,
            bool remove_duplicates, Rlist& batch, Rlist& overflow, bool finishing) {
  Expansion expansion{result, batch, overflow, remove_duplicates};
  batch.Set_Rlist_Growable();
  result.expanded = true;
  if (!lower.empty()) {
    Walk_Range(lower, upper, expansion);
  } else if (raw.size() > 2 && raw.front() == '*' && raw.back() == '*' &&
             raw.find('*', 1) == raw.size() - 1) {
    std::string inner = raw.substr(1, raw.size() - 2);
    Normalise_Word(inner, kMaxIndexedWordLength);
    Walk_Substring(inner, expansion);
    if (!expansion.matched) {
      Add_Term_Message(raw);
      Set_Find_Message_Count(0);
    }
  } else {
    std::string prefix, suffix;
    const std::size_t star = raw.find('*');
    if (star != std::string::npos) {
      prefix = raw.substr(0, star);
      suffix = raw.substr(raw.rfind('*') + 1);
      mode = '*';
    } else {
      prefix = raw.substr(0, raw.empty() ? 0 : raw.size() - 1);
    }
    Normalise_Word(prefix, kMaxIndexedWordLength);
    Normalise_Word(suffix, kMaxIndexedWordLength);
    std::string stem;
    if (mode == '~') {
      stem = Stem_Word(prefix);
      prefix = stem;
    }
    const std::string start = prefix.empty() ? std::string(1, '\x03') : prefix;
    Walk_Keys(start, [&](const TreeNextResult& item) {
      if (!Starts_With(item.key, prefix)) return false;
      bool match = false;
      if (mode == '~') match = Stem_Word(item.key) == stem;
      else if (mode == '*') match = suffix.empty() || (item.key.size() >= suffix.size() &&
                                                         item.key.compare(item.key.size() - suffix.size(), suffix.size(), suffix) == 0);
      else match = item.key == prefix;
      if (match) expansion.Gather(item.key, item.data_ref, item.field);
      return mode == '~' || mode == '*';
    });
    if (!expansion.matched && !Find().suppress_messages) {
      Add_Term_Message(raw);
      Set_Find_Message_Count(0);
    }
  }
  if (finishing) expansion.into_result.Take_Last_Batch(batch, remove_duplicates);
  expansion.into_result.Resolve();
  if (batch.Live_Count() == 0 && result.Live_Count() == 0) result.common = batch.common;
}

}  // namespace

void Expand_Term(const std::string& raw, char mode, Rlist& result, const std::string& upper, const std::string& lower,
                 bool remove_duplicates, Rlist& batch, Rlist& overflow) {
  Expand(raw, mode, result, upper, lower, remove_duplicates, batch, overflow, false);
}

void Evaluate_Expansion(const std::string& term, char mode, Rlist& result, const std::string& upper,
                        const std::string& lower, bool remove_duplicates) {
  Rlist batch, overflow;
  Expand(term, mode, result, upper, lower, remove_duplicates, batch, overflow, true);
  Finish_Expansion(result, batch, overflow, remove_duplicates);
}

void Finish_Expansion(Rlist& result, Rlist& batch, Rlist& overflow, bool remove_duplicates) {
  if (batch.Live_Count() > 0) {
    Sort_Rlist(batch);
    if (remove_duplicates) Remove_Duplicate_References(batch);
    if (result.Live_Count() == 0) {
      const bool expanded = result.expanded;
      Exchange_Rlists(result, batch);
      result.expanded = expanded;
    } else {
      Or_Rlists(result, batch);
    }
  }
  batch.Free_Rlist();
  overflow.Free_Rlist();
  if (result.Live_Count() > 0) result.common = false;
  result.Clear_Rlist_Growable();
}

void Evaluate_Range(const std::string& raw_lower, const std::string& raw_upper, Rlist& result) {
  FindState& find = Find();
  const bool numbers = raw_lower.rfind("\"#", 0) == 0;
  const auto date_bound = [](const std::string& b) { return b.size() >= 9 && b[5] == '-' && b[8] == '-'; };
  std::string lower = raw_lower, upper = raw_upper;
  if (numbers || (date_bound(lower) && date_bound(upper))) {
    Strip_Token_Quotes(lower);
    Strip_Token_Quotes(upper);
  } else {
    Normalise_Word(lower, kMaxIndexedWordLength);
    Normalise_Word(upper, kMaxIndexedWordLength);
  }
  const std::string line =
      numbers ? Format_Number_For_Message(lower) + " TO " + Format_Number_For_Message(upper) : lower + " TO " + upper;
  const bool suppressed = find.suppress_messages;
  find.suppress_messages = true;
  Evaluate_Expansion(lower, '*', result, upper, lower, false);
  find.suppress_messages = suppressed;
  if (numbers || result.Live_Count() == 0) {
    Add_Term_Message(line);
    Set_Term_Message_Count(result);
  }
}

void Evaluate_Prefixed_Term(const std::string& term, Rlist& result) {
  FindState& find = Find();
  const std::string rest = term.substr(1);
  const bool suppressed = find.suppress_messages;
  find.suppress_messages = true;
  for (const char* prefix : kPrefixes) {
    if (Aborted()) break;
    Rlist one;
    const std::string word = prefix + rest;
    if (word.find('*') != std::string::npos || (!word.empty() && (word.back() == '~' || word.back() == '!'))) {
      Evaluate_Expansion(word, word.back() == '~' ? '~' : '*', one, "", "", false);
    } else {
      Lookup_Term(word, one);
    }
    Or_Rlists(result, one);
  }
  find.suppress_messages = suppressed;
  if (result.Live_Count() == 0) {
    Add_Term_Message(term);
    Set_Find_Message_Count(0);
  }
}

void All_Documents(Rlist& result) {
  Add_Term_Message("*");
  IndexStore* store = Open_Store();
  result.Set_Rlist_Growable();
  if (store != nullptr) {
    result.counter = 1;
    FindState& find = Find();
    Document_Filter settings_filter = Filter_From_Settings(Settings().filter);
    const Link_Range link = Current_Link(*store);
    const bool every_record_used = store->blocks.Header().document_count == link.documents;
    for (std::int32_t n = link.documents; n >= 1 && !Aborted(); --n) {
      if (!every_record_used) {
        TDocumentRecord record{};
        if (!store->catalogue.Read(n, record) || record.name[0] == 0) continue;
      }
      const std::int32_t document = n + link.base;
      const Hit_Reference reference{document, 1, 1};
      if (!Passes_Restrictions(document, reference, find, settings_filter)) continue;
      if (!Append_Reference(result, reference)) break;
    }
  }
  result.Clear_Rlist_Growable();
  Set_Term_Message_Count(result);
}

}  // namespace brev::engine
