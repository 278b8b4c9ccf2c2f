// Reference lists: the hits of a term, of an intermediate result or of a
// find, one Hit_Reference per occurrence, in pages of 256 references.
//
// Invariants: references are kept in descending order (document, then
// paragraph, then word, the 16-bit fields compared unsigned); count, distinct
// documents and hit runs are kept while appending; a list that is not
// growable gets no further pages. A freed list reads a count of 16,777,215
// until it is initialised again.
//
// A list may share references kept elsewhere (a decoded posting chain)
// instead of holding a copy: reading it reads them, and the first change
// (a push, an edit through the writable At(), a page sought) copies them into
// the list's own storage first. Copies of a sharing list share too. A list
// may also stand for shared references with a few documents' references
// replaced (Rlist_Patches) without having written them out: the first read
// of a reference writes the list's own copy, and its counts and what is
// derived from the shared references alone serve until then.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace brev::engine {

struct [[gnu::packed]] Hit_Reference {
  std::int32_t document;
  std::uint16_t paragraph;
  std::uint16_t word;
  bool operator==(const Hit_Reference&) const = default;
};

// The summary of a list handed to hosts.
struct [[gnu::packed]] QRB_Record {
  std::int32_t references;
  std::int32_t counter;
  std::int32_t documents;
  std::int16_t filtered;
  std::int16_t not_written;
  std::int32_t sub_find_documents;
  std::int32_t hit_runs;
};
static_assert(sizeof(Hit_Reference) == 8);
static_assert(offsetof(Hit_Reference, paragraph) == 4 && offsetof(Hit_Reference, word) == 6);
static_assert(sizeof(QRB_Record) == 24);
static_assert(offsetof(QRB_Record, filtered) == 12 && offsetof(QRB_Record, sub_find_documents) == 16 &&
              offsetof(QRB_Record, hit_runs) == 20);

inline constexpr int kReferencesPerPage = 256;
inline constexpr std::int32_t kFreedListCount = 16777215;
// A page table counts its pages in 16 bits.
inline constexpr int kMostPages = UINT16_MAX;
static_assert(static_cast<std::int64_t>(kMostPages) * kReferencesPerPage < kFreedListCount);

// The pages a full page table of `pages` grows to: half as many again (at
// least one more), but never past the table's limit, so that a list reaches
// every page the table can count.
int Grown_Page_Count(int pages);

// 0 when a < b, 1 when equal, 2 when a > b.
inline int Compare_References(const Hit_Reference& a, const Hit_Reference& b) {
  if (a.document != b.document) return a.document < b.document ? 0 : 2;
  if (a.paragraph != b.paragraph) return a.paragraph < b.paragraph ? 0 : 2;
  if (a.word != b.word) return a.word < b.word ? 0 : 2;
  return 1;
}
// Same comparison by document and paragraph only.
int Compare_Paragraphs(const Hit_Reference& a, const Hit_Reference& b);

// How a list is made from shared references (a kept chain's, whose
// documents descend) by replacing the references of a few documents: what is
// worked out from the shared references alone (each document's score) then
// serves the list too, but for those documents.
struct Rlist_Patches {
  struct Patch {
    // One document's references in the shared ones, [base_from, base_to)
    // counted from 0 (empty for a document they lack), and in the list, at
    // [from, to) of `references`.
    std::int32_t base_from, base_to;
    std::int32_t from, to;
  };
  std::shared_ptr<const std::vector<Hit_Reference>> base;
  std::vector<Patch> patches;  // in list order
  std::vector<Hit_Reference> references;
};

class Rlist {
 public:
  // Header.
  std::int32_t count = 0;
  std::uint16_t counter = 0;
  bool expanded = false;
  std::int16_t group_width = 1;
  std::int16_t phrase_length = 1;
  bool common = false;
  std::int32_t distinct_documents = 0;
  std::int32_t last_document = 0;
  bool growable = true;
  bool chain = false;
  std::int32_t hit_runs = 0;
  std::uint16_t last_paragraph = 0;
  std::uint16_t last_word = 0;
  std::int32_t score_maximum = 1;
  std::int32_t score_minimum = INT32_MAX;
  // Which scoring of the found-document list these references were last
  // scored by (0: none, or changed since). Every change of the references
  // other than a push (which changes the count) clears it; an edit in place
  // through At() must clear it too.
  std::uint64_t score_stamp = 0;
  // The find left the score range to be worked out when something first
  // reads it (Settle_Score_Range): a caller that reads only the counts never
  // scores the documents.
  bool score_range_pending = false;
  std::int16_t sort_key = 0;

  void Init_Rlist();   // empty, pages detached
  void Reset_Rlist();  // empty, pages kept
  void Free_Rlist();   // pages freed, count marks the list freed
  void Set_Rlist_Growable() { growable = true; }
  void Clear_Rlist_Growable() { growable = false; }
  bool Freed() const { return count == kFreedListCount; }

  std::uint16_t Page_Count() const { return pages_; }
  // Reference n (1..count). The writable one makes a sharing list's own copy
  // first: read a list through a const reference where nothing is written.
  const Hit_Reference& At(std::int32_t n) const { return Data()[n - 1]; }
  Hit_Reference& At(std::int32_t n) {
    Detach();
    patches_.reset();  // after Detach, which may write them
    return storage_[static_cast<std::size_t>(n - 1)];
  }
  // References 1..count (empty for a freed list); a sharing list stays shared.
  std::span<const Hit_Reference> References() const {
    return {Data(), static_cast<std::size_t>(Live_Count())};
  }
  // Makes this fresh, empty list hold `references` without copying them, as
  // pushing each in turn would leave it: `documents` and `hit_runs` are what
  // such pushes count from a fresh start (the caller knows them). False, and
  // nothing changed, when the list is not fresh and empty or the references
  // would need more pages than a list may have. `descending`: the owner
  // checked that the references descend.
  bool Share_References(std::shared_ptr<const std::vector<Hit_Reference>> references, std::int32_t documents,
                        std::int32_t hit_runs, bool descending = false);
  // The storage shared with another owner and read as it stands, or null.
  const std::vector<Hit_Reference>* Shared_References() const { return unwritten_ ? nullptr : shared_.get(); }
  std::shared_ptr<const std::vector<Hit_Reference>> Shared_Storage() const {
    return unwritten_ ? nullptr : shared_;
  }
  // Makes this fresh, empty list stand for the patched references (their
  // base whole, with the patches) without writing them: `count`,
  // `documents`, `hit_runs` and `last` are what pushing them in turn would
  // leave. False, and nothing changed, as for Share_References.
  bool Share_Patched_References(std::shared_ptr<const Rlist_Patches> patched, std::int32_t count, std::int32_t documents,
                                std::int32_t hit_runs, const Hit_Reference& last);
  // How the list was made from shared references, while it holds just that
  // (no reference pushed, cut or written since); null otherwise.
  const Rlist_Patches* Patched_From() const { return patches_ && patched_count_ == count ? patches_.get() : nullptr; }
  // True when the list is known to descend without looking: it shares
  // references their owner checked, read as they stand (they never change,
  // and the list's own copy, made at its first change, is not known so).
  bool Known_Descending() const { return shared_ && !unwritten_ && shared_descending_; }
  // Reference n, or a zero reference outside 1..count.
  Hit_Reference Get(std::int32_t n) const;
  // The document of reference n; 0 past the end.
  std::int32_t Get_Rlist_Document(std::int32_t n) const { return n >= 1 && n <= Live_Count() ? At(n).document : 0; }
  std::int32_t Live_Count() const { return Freed() ? 0 : count; }

  // Appends with the counts of distinct documents and hit runs, growing the
  // page table (a frozen list whose pages are full is an internal error; the
  // operations of the query side make their targets growable first).
  // Returns false when nothing was appended.
  [[gnu::always_inline]] bool Push(const Hit_Reference& reference) {
    return Push(reference.document, reference.paragraph, reference.word);
  }
  // The same from its three numbers: a decoder that has them in registers
  // passes them so, as a reference assembled in memory field by field and
  // read back whole waits for its parts to be written.
  [[gnu::always_inline]] bool Push(std::int32_t document, std::uint16_t paragraph, std::uint16_t word) {
    // A freed list's count lies above every page table, so it grows too; a
    // sharing list makes its own copy there.
    if (count >= static_cast<std::int32_t>(pages_) * kReferencesPerPage || shared_) [[unlikely]]
      return Push_Growing(Hit_Reference{document, paragraph, word});
    const auto at = static_cast<std::size_t>(count);
    Hit_Reference& slot = at < storage_.size() ? storage_[at] : storage_.emplace_back();  // reused after a reset or a cut
    slot.document = document;
    slot.paragraph = paragraph;
    slot.word = word;
    Count_Pushed(document, paragraph, word);
    return true;
  }
  // Appends the n references at `run` as n pushes would (the page table
  // grows the same way); false when a page could not be added.
  bool Push_Run(const Hit_Reference* run, std::int32_t n);
  // The distinct documents and hit runs that pushing `run` onto a fresh
  // list would count (for a caller that shares references it decoded).
  struct Run_Counts {
    std::int32_t documents = 0;
    std::int32_t hit_runs = 0;
  };
  static Run_Counts Fresh_Counts(const Hit_Reference* run, std::int32_t n);
  // Makes room for reference n (the page table grows geometrically).
  bool Seek_Rlist_Page(std::int32_t n);
  // Room for `more` references ahead of their pushes (at most a few million,
  // as a stored count is only a hint); the page table is not touched.
  void Reserve_References(std::int32_t more);
  // Drops the references from n on (n - 1 remain); the counts stay.
  void Truncate(std::int32_t remaining) {
    if (unwritten_) Write_Patched();  // what is kept must be the patched references
    if (remaining < count) count = remaining;
    score_stamp = 0;
    patches_.reset();
  }

 private:
  bool Push_Growing(const Hit_Reference& reference);
  void Count_Pushed(std::int32_t document, std::uint16_t paragraph, std::uint16_t word) {
    ++count;
    if (document != last_document) {
      ++distinct_documents;
      last_document = document;
    }
    if (paragraph != last_paragraph || static_cast<std::uint16_t>(word + 1) != last_word) ++hit_runs;
    last_paragraph = paragraph;
    last_word = word;
  }
  void Count_Pushed(const Hit_Reference& reference) { Count_Pushed(reference.document, reference.paragraph, reference.word); }
  void Count_Pushed_Run(const Hit_Reference* run, std::int32_t n);
  void Release_Storage();
  const Hit_Reference* Data() const {
    if (shared_) [[unlikely]]
      return unwritten_ ? Write_Patched() : shared_->data();
    return storage_.data();
  }
  // Writes the patched references into the list's own storage (reading a
  // list does so once); their data.
  const Hit_Reference* Write_Patched() const;
  void Detach() {
    if (shared_) [[unlikely]]
      Copy_Shared();
  }
  void Copy_Shared();
  bool Take_Shared(std::shared_ptr<const std::vector<Hit_Reference>> references, std::int64_t n, std::int32_t documents,
                   std::int32_t hit_runs, const Hit_Reference& last, bool descending);

  // Mutable: reading an unwritten list writes it (the references it stands
  // for do not change).
  mutable std::vector<Hit_Reference> storage_;
  // References shared with their owner until this list changes (storage_ is
  // then empty); references past the count are dead as in storage_. While
  // unwritten_, the base of patches_.
  mutable std::shared_ptr<const std::vector<Hit_Reference>> shared_;
  mutable bool unwritten_ = false;
  bool shared_descending_ = false;  // of shared_'s references, as their owner told
  std::uint16_t pages_ = 0;
  // See Patched_From: the note holds while the count is the one it was made at.
  std::shared_ptr<const Rlist_Patches> patches_;
  std::int32_t patched_count_ = 0;
};

// Appends reference n of source to target under the retrieve-list curfew
// (error 200 "OEM defined retrieve list curfew" once the target holds it).
bool Append_Reference(Rlist& target, const Hit_Reference& reference);
// The same with the curfew read once by the caller (Find().curfew), for loops.
bool Curfew_Reached();
inline bool Append_Reference(Rlist& target, const Hit_Reference& reference, std::int32_t curfew) {
  if (curfew != 0 && target.Live_Count() >= curfew) return Curfew_Reached();
  return target.Push(reference);
}
// Appends n references under the curfew as n calls of Append_Reference would.
inline bool Append_Run(Rlist& target, const Hit_Reference* run, std::int32_t n, std::int32_t curfew) {
  if (curfew != 0 && target.Live_Count() + n > curfew) {
    target.Push_Run(run, std::max(0, curfew - target.Live_Count()));
    return Curfew_Reached();
  }
  return target.Push_Run(run, n);
}
// Appends every reference of source to target, adds the counters, freezes target.
void Append_Rlist(const Rlist& source, Rlist& target);
void Exchange_Rlists(Rlist& a, Rlist& b);
// 2 when j is past the end of list 2, else 0 when i is past list 1, else the
// comparison of the two references.
int Compare_Rlist_Entries(const Rlist& list1, std::int32_t i, const Rlist& list2, std::int32_t j);
int Compare_Entry_Paragraph(const Rlist& list, std::int32_t i, const Hit_Reference& reference);
int Compare_Entries_Paragraph(const Rlist& list1, std::int32_t i, const Rlist& list2, std::int32_t j);
QRB_Record Rlist_Summary(const Rlist& list);

}  // namespace brev::engine
