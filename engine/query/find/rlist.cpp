#include "engine/query/find/rlist.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "engine/frame/errors.h"
#include "engine/query/find/find_state.h"

namespace brev::engine {

int Compare_Paragraphs(const Hit_Reference& a, const Hit_Reference& b) {
  if (a.document != b.document) return a.document < b.document ? 0 : 2;
  if (a.paragraph != b.paragraph) return a.paragraph < b.paragraph ? 0 : 2;
  return 1;
}

namespace {

// Storage of freed lists kept for the next lists of the instance's finds, so
// that a find does not fault its memory in again from the system each time.
class Spare_Storage {
 public:
  void Give(std::vector<Hit_Reference>&& storage) {
    if (storage.capacity() < kWorthKeeping) return;
    storage.clear();
    if (spares_.size() < kKept) {
      spares_.push_back(std::move(storage));
      return;
    }
    auto smallest = std::min_element(spares_.begin(), spares_.end(), [](const auto& a, const auto& b) {
      return a.capacity() < b.capacity();
    });
    if (smallest->capacity() < storage.capacity()) *smallest = std::move(storage);
  }
  // The smallest spare that holds `wanted` references, else the largest, or
  // nothing: a small list does not take the room a large one of the same
  // find needs (growing a large list copies it and faults new memory in).
  std::vector<Hit_Reference> Take(std::size_t wanted) {
    if (spares_.empty()) return {};
    const auto by_capacity = [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); };
    auto chosen = std::max_element(spares_.begin(), spares_.end(), by_capacity);
    for (auto it = spares_.begin(); it != spares_.end(); ++it)
      if (it->capacity() >= wanted && it->capacity() < chosen->capacity()) chosen = it;
    std::vector<Hit_Reference> out = std::move(*chosen);
    spares_.erase(chosen);
    return out;
  }

 private:
  static constexpr std::size_t kWorthKeeping = 16 * kReferencesPerPage;
  static constexpr std::size_t kKept = 4;
  std::vector<std::vector<Hit_Reference>> spares_;
};

Spare_Storage& Spares() {
  thread_local Spare_Storage spares;
  return spares;
}

}  // namespace

void Rlist::Release_Storage() {
  Spares().Give(std::move(storage_));
  storage_ = {};
  shared_.reset();
  patches_.reset();
  unwritten_ = false;
  pages_ = 0;
  score_stamp = 0;
  score_range_pending = false;
}

void Rlist::Init_Rlist() {
  Reset_Rlist();
  Release_Storage();
}

void Rlist::Reset_Rlist() {
  count = 0;
  counter = 0;
  expanded = false;
  group_width = 1;
  phrase_length = 1;
  common = false;
  growable = true;
  distinct_documents = 0;
  last_document = 0;
  hit_runs = 0;
  last_paragraph = 0;
  last_word = 0;
  chain = false;
  score_maximum = 1;
  score_minimum = INT32_MAX;
  score_stamp = 0;
  score_range_pending = false;
  sort_key = 0;
  // Unwritten patched references are dropped with the rest; the shared
  // base stays as a sharing list's references do.
  patches_.reset();
  unwritten_ = false;
}

void Rlist::Free_Rlist() {
  Release_Storage();
  count = kFreedListCount;
}

Hit_Reference Rlist::Get(std::int32_t n) const {
  if (n < 1 || n > Live_Count()) return Hit_Reference{0, 0, 0};
  return At(n);
}

int Grown_Page_Count(int pages) {
  return static_cast<int>(std::min<std::int64_t>(kMostPages, pages + std::max(1, pages * 15 / 10)));
}

bool Rlist::Seek_Rlist_Page(std::int32_t n) {
  if (n < 1) return false;
  Detach();
  const std::int32_t page = (n - 1) / kReferencesPerPage + 1;
  if (page <= pages_) return true;
  if (!growable) {
    Raise_Internal_Error("HrMan-190");
    return false;
  }
  const int grown = Grown_Page_Count(pages_);
  if (grown < page) {
    Raise_Internal_Error("HrMan-101");
    return false;
  }
  pages_ = static_cast<std::uint16_t>(grown);
  // Room only: references are stored as they are pushed, so growing never
  // fills the new pages first. A first page takes a freed list's storage.
  // Without a hint of its size a growing list takes the largest spare.
  if (storage_.capacity() == 0) storage_ = Spares().Take(SIZE_MAX);
  // Room reserved ahead (a chain's stored count) is kept, not moved again.
  if (storage_.capacity() < static_cast<std::size_t>(n))
    storage_.reserve(static_cast<std::size_t>(pages_) * kReferencesPerPage);
  return true;
}

void Rlist::Reserve_References(std::int32_t more) {
  constexpr std::int32_t kMostReserved = 1 << 22;
  // A sharing list reserves when it makes its own copy.
  if (more <= 0 || Freed() || shared_) return;
  // The spare is chosen by the whole hint (taking one allocates nothing).
  if (storage_.capacity() == 0) storage_ = Spares().Take(static_cast<std::size_t>(count) + static_cast<std::size_t>(more));
  storage_.reserve(static_cast<std::size_t>(count) + static_cast<std::size_t>(std::min(more, kMostReserved)));
}

bool Rlist::Push_Run(const Hit_Reference* run, std::int32_t n) {
  if (n <= 0) return true;
  if (Freed()) Init_Rlist();
  Detach();
  while (n > 0) {
    std::int32_t room = static_cast<std::int32_t>(pages_) * kReferencesPerPage - count;
    if (room <= 0) {
      if (!Seek_Rlist_Page(count + 1)) return false;
      continue;
    }
    const std::int32_t taken = std::min(room, n);
    storage_.resize(static_cast<std::size_t>(count));  // references past the count are dead (a reset or a cut)
    storage_.insert(storage_.end(), run, run + taken);
    Count_Pushed_Run(run, taken);
    run += taken;
    n -= taken;
  }
  return true;
}

namespace {

// Two references as four 32-bit lanes: document, then paragraph with the
// word above it (the layout of Hit_Reference read on a little-endian machine).
using Reference_Pair = std::uint32_t __attribute__((vector_size(16)));
using Pair_Counts = std::int32_t __attribute__((vector_size(16)));

}  // namespace

// Count_Pushed over a run, with the counts in locals (the run could alias
// the header for all the compiler knows). After the first reference each one
// is compared with the reference before it, which needs no running state, so
// two references are compared a step: a reference continues the document
// when its document lane equals the previous one's, and continues a hit run
// when its paragraph-and-word lane plus one word (0x10000; the word wraps
// at 16 bits, as Count_Pushed's does) equals the previous one's.
void Rlist::Count_Pushed_Run(const Hit_Reference* run, std::int32_t n) {
  if (n <= 0) return;
  std::int32_t documents = distinct_documents + (run[0].document != last_document);
  std::int32_t runs =
      hit_runs + (run[0].paragraph != last_paragraph || static_cast<std::uint16_t>(run[0].word + 1) != last_word);
  std::int32_t k = 1;
  if constexpr (std::endian::native == std::endian::little) {
    const Reference_Pair one_word = {0, 0x10000, 0, 0x10000};
    Pair_Counts changes = {0, 0, 0, 0};
    for (; k + 2 <= n; k += 2) {
      Reference_Pair now, before;
      std::memcpy(&now, run + k, sizeof now);
      std::memcpy(&before, run + k - 1, sizeof before);
      changes -= (now + one_word) != before;  // a lane that differs compares as -1
    }
    documents += changes[0] + changes[2];
    runs += changes[1] + changes[3];
  }
  for (; k < n; ++k) {
    const Hit_Reference& r = run[k];
    const Hit_Reference& before = run[k - 1];
    documents += r.document != before.document;
    runs += r.paragraph != before.paragraph || static_cast<std::uint16_t>(r.word + 1) != before.word;
  }
  const Hit_Reference last = run[n - 1];
  count += n;
  distinct_documents = documents;
  last_document = last.document;
  hit_runs = runs;
  last_paragraph = last.paragraph;
  last_word = last.word;
}

Rlist::Run_Counts Rlist::Fresh_Counts(const Hit_Reference* run, std::int32_t n) {
  Rlist fresh;  // counts only: its storage is never touched
  fresh.Count_Pushed_Run(run, n);
  return {fresh.distinct_documents, fresh.hit_runs};
}

bool Rlist::Push_Growing(const Hit_Reference& reference) {
  if (Freed()) Init_Rlist();
  Detach();
  if (!Seek_Rlist_Page(count + 1)) return false;
  const auto at = static_cast<std::size_t>(count);
  if (at < storage_.size()) storage_[at] = reference;  // after a reset or a cut
  else storage_.push_back(reference);
  Count_Pushed(reference);
  return true;
}

bool Rlist::Take_Shared(std::shared_ptr<const std::vector<Hit_Reference>> references, std::int64_t n,
                        std::int32_t documents, std::int32_t runs, const Hit_Reference& last, bool descending) {
  const bool fresh = !Freed() && count == 0 && distinct_documents == 0 && last_document == 0 && hit_runs == 0 &&
                     last_paragraph == 0 && last_word == 0;
  if (!fresh || !growable || !references || n <= 0 || documents < 0 || runs < 0 || n > kFreedListCount - 1) return false;
  // The page table the pushes would leave (they grow it a step at a time).
  int pages = pages_;
  while (static_cast<std::int64_t>(pages) * kReferencesPerPage < n) {
    if (pages == kMostPages) return false;
    pages = Grown_Page_Count(pages);
  }
  Spares().Give(std::move(storage_));  // room reserved ahead is not needed now
  storage_ = {};
  pages_ = static_cast<std::uint16_t>(pages);
  shared_ = std::move(references);
  shared_descending_ = descending;
  count = static_cast<std::int32_t>(n);
  distinct_documents = documents;
  last_document = last.document;
  hit_runs = runs;
  last_paragraph = last.paragraph;
  last_word = last.word;
  return true;
}

bool Rlist::Share_References(std::shared_ptr<const std::vector<Hit_Reference>> references, std::int32_t documents,
                             std::int32_t runs, bool descending) {
  if (!references || references->empty()) return false;
  const auto n = static_cast<std::int64_t>(references->size());
  const Hit_Reference last = references->back();
  return Take_Shared(std::move(references), n, documents, runs, last, descending);
}

bool Rlist::Share_Patched_References(std::shared_ptr<const Rlist_Patches> patched, std::int32_t n,
                                     std::int32_t documents, std::int32_t runs, const Hit_Reference& last) {
  if (!patched || !patched->base || !Take_Shared(patched->base, n, documents, runs, last, false)) return false;
  patches_ = std::move(patched);
  patched_count_ = count;
  unwritten_ = true;
  return true;
}

const Hit_Reference* Rlist::Write_Patched() const {
  const std::vector<Hit_Reference>& base = *shared_;
  const Rlist_Patches& patched = *patches_;
  const auto live = static_cast<std::size_t>(count);
  storage_ = Spares().Take(std::max<std::size_t>(live, static_cast<std::size_t>(pages_) * kReferencesPerPage));
  storage_.reserve(static_cast<std::size_t>(pages_) * kReferencesPerPage);
  storage_.clear();
  std::size_t placed = 0;
  for (const Rlist_Patches::Patch& patch : patched.patches) {
    storage_.insert(storage_.end(), base.begin() + static_cast<std::ptrdiff_t>(placed), base.begin() + patch.base_from);
    storage_.insert(storage_.end(), patched.references.begin() + patch.from, patched.references.begin() + patch.to);
    placed = static_cast<std::size_t>(patch.base_to);
  }
  storage_.insert(storage_.end(), base.begin() + static_cast<std::ptrdiff_t>(placed), base.end());
  shared_.reset();
  unwritten_ = false;
  return storage_.data();
}

void Rlist::Copy_Shared() {
  if (unwritten_) {
    Write_Patched();
    score_stamp = 0;  // as below
    return;
  }
  const std::shared_ptr<const std::vector<Hit_Reference>> shared = std::move(shared_);
  shared_.reset();
  score_stamp = 0;  // what is kept of the shared references no longer stands once the list is written
  const auto live = static_cast<std::size_t>(count);  // never a freed list's: freeing drops the shared references
  storage_ = Spares().Take(std::max<std::size_t>(live, static_cast<std::size_t>(pages_) * kReferencesPerPage));
  storage_.reserve(static_cast<std::size_t>(pages_) * kReferencesPerPage);
  storage_.assign(shared->begin(), shared->begin() + static_cast<std::ptrdiff_t>(live));
}

bool Curfew_Reached() {
  Raise_Error(kErrorInterrupted, "OEM defined retrieve list curfew");
  return false;
}

bool Append_Reference(Rlist& target, const Hit_Reference& reference) {
  return Append_Reference(target, reference, Find().curfew);
}

void Append_Rlist(const Rlist& source, Rlist& target) {
  target.Set_Rlist_Growable();
  const std::int32_t curfew = Find().curfew;
  target.Reserve_References(source.Live_Count());
  if (source.Live_Count() > 0) Append_Run(target, source.References().data(), source.Live_Count(), curfew);
  target.counter = static_cast<std::uint16_t>(target.counter + source.counter);
  target.Clear_Rlist_Growable();
}

void Exchange_Rlists(Rlist& a, Rlist& b) { std::swap(a, b); }

int Compare_Rlist_Entries(const Rlist& list1, std::int32_t i, const Rlist& list2, std::int32_t j) {
  if (j > list2.Live_Count()) return 2;
  if (i > list1.Live_Count()) return 0;
  return Compare_References(list1.At(i), list2.At(j));
}

int Compare_Entry_Paragraph(const Rlist& list, std::int32_t i, const Hit_Reference& reference) {
  if (i > list.Live_Count()) return 0;
  return Compare_Paragraphs(list.At(i), reference);
}

int Compare_Entries_Paragraph(const Rlist& list1, std::int32_t i, const Rlist& list2, std::int32_t j) {
  if (j > list2.Live_Count()) return 2;
  return Compare_Entry_Paragraph(list1, i, list2.At(j));
}

QRB_Record Rlist_Summary(const Rlist& list) {
  QRB_Record record{};
  record.references = list.Live_Count();
  record.counter = list.counter;
  record.documents = list.Freed() ? 0 : list.distinct_documents;
  record.hit_runs = list.Freed() ? 0 : list.hit_runs;
  return record;
}

}  // namespace brev::engine
