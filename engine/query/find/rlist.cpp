#include "engine/query/rlist.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/errors.h"
#include "engine/query/find_state.h"

namespace brev::engine {

int Compare_References(const Hit_Reference& a, const Hit_Reference& b) {
  if (a.document != b.document) return a.document < b.document ? 0 : 2;
  if (a.paragraph != b.paragraph) return a.paragraph < b.paragraph ? 0 : 2;
  if (a.word != b.word) return a.word < b.word ? 0 : 2;
  return 1;
}

int Compare_Paragraphs(const Hit_Reference& a, const Hit_Reference& b) {
  if (a.document != b.document) return a.document < b.document ? 0 : 2;
  if (a.paragraph != b.paragraph) return a.paragraph < b.paragraph ? 0 : 2;
  return 1;
}

std::int32_t Reference_Distance(const Hit_Reference& a, const Hit_Reference& b) {
  if (a.paragraph == b.paragraph) return std::min(50, std::abs(static_cast<int>(a.word) - static_cast<int>(b.word)));
  return 100 * std::abs(static_cast<int>(a.paragraph) - static_cast<int>(b.paragraph));
}

void Rlist::Init_Rlist() {
  Reset_Rlist();
  storage_.clear();
  storage_.shrink_to_fit();
  pages_ = 0;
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
  sort_key = 0;
}

void Rlist::Free_Rlist() {
  storage_.clear();
  storage_.shrink_to_fit();
  pages_ = 0;
  count = kFreedListCount;
}

Hit_Reference Rlist::Get(std::int32_t n) const {
  if (n < 1 || n > Live_Count()) return Hit_Reference{0, 0, 0};
  return At(n);
}

bool Rlist::Seek_Rlist_Page(std::int32_t n) {
  if (n < 1) return false;
  const std::int32_t page = (n - 1) / kReferencesPerPage + 1;
  if (page <= pages_) return true;
  if (!growable) {
    Raise_Internal_Error("HrMan-190");
    return false;
  }
  const int grow = std::max(1, pages_ * 15 / 10);
  if (pages_ + grow > UINT16_MAX || pages_ + grow < page) {
    Raise_Internal_Error("HrMan-101");
    return false;
  }
  pages_ = static_cast<std::uint16_t>(pages_ + grow);
  storage_.resize(static_cast<std::size_t>(pages_) * kReferencesPerPage);
  return true;
}

bool Rlist::Push(const Hit_Reference& reference) {
  if (Freed()) Init_Rlist();
  if (!Seek_Rlist_Page(count + 1)) return false;
  storage_[static_cast<std::size_t>(count)] = reference;
  ++count;
  if (reference.document != last_document) {
    ++distinct_documents;
    last_document = reference.document;
  }
  if (reference.paragraph != last_paragraph || static_cast<std::uint16_t>(reference.word + 1) != last_word) ++hit_runs;
  last_paragraph = reference.paragraph;
  last_word = reference.word;
  return true;
}

bool Append_Reference(Rlist& target, const Hit_Reference& reference) {
  const std::int32_t curfew = Find().curfew;
  if (curfew != 0 && target.Live_Count() >= curfew) {
    Raise_Error(kErrorInterrupted, "OEM defined retrieve list curfew");
    return false;
  }
  return target.Push(reference);
}

void Append_Rlist(const Rlist& source, Rlist& target) {
  target.Set_Rlist_Growable();
  for (std::int32_t n = 1; n <= source.Live_Count() && !Aborted(); ++n) Append_Reference(target, source.At(n));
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
