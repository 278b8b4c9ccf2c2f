#include "engine/query/find/expansion_merge.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>

#include "engine/frame/errors.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/rlist_operators.h"
#include "engine/query/find/sorting.h"

namespace brev::engine {
namespace {

// Documents further apart than this are not sorted by counting (the
// references are merged in turn instead).
constexpr std::int64_t kMostCountedDocuments = std::int64_t{1} << 24;

template <class Each>
void For_Each_Reference(std::span<Rlist* const> lists, Each each) {
  for (const Rlist* list : lists) {
    const std::int32_t n = list->Live_Count();
    if (n == 0) continue;
    const Hit_Reference* references = &list->At(1);
    for (std::int32_t k = 0; k < n; ++k) each(references[k]);
    Send_Busy_Beat();
  }
}

// A pass of a sort by counting on one field of the references (word,
// paragraph or document): a stable pass into descending order of the field.
template <class Field>
struct Counting_Pass {
  explicit Counting_Pass(Field of) : field(of) {}

  Field field;
  std::int64_t lowest = INT64_MAX, highest = INT64_MIN;
  std::vector<std::uint32_t> starts;  // where each value's references go, the highest value's first

  void Add_To_Range(const Hit_Reference& r) {
    lowest = std::min<std::int64_t>(lowest, field(r));
    highest = std::max<std::int64_t>(highest, field(r));
  }
  // A field of one value leaves the order as it is.
  bool Needed() const { return lowest < highest; }
  std::size_t Values() const { return static_cast<std::size_t>(highest - lowest) + 1; }
  std::size_t Bucket(const Hit_Reference& r) const { return static_cast<std::size_t>(highest - field(r)); }
  // Room to count every value (none for a field of one value unless `always`).
  void Make_Room(bool always = false) { starts.assign(Needed() || always ? Values() + 1 : 0, 0); }
  void Count(const Hit_Reference& r) { ++starts[Bucket(r) + 1]; }
  template <class From>
  void Scatter(From from, Hit_Reference* out) {
    from([&](const Hit_Reference& r) { out[starts[Bucket(r)]++] = r; });
  }
};

template <class Field>
Counting_Pass<Field> Pass_On(Field field) {
  return Counting_Pass<Field>(field);
}

bool Greater_Reference(const Hit_Reference& a, const Hit_Reference& b) { return Compare_References(a, b) == 2; }

// Whether two neighbours of the sorted references are the same reference.
// Each is compared as one 64-bit word (a reference has no padding) and the
// whole run without an early exit, so that the loop is vectorised: a
// reference held twice is rare.
bool Neighbours_Equal(const Hit_Reference* sorted, std::size_t total) {
  static_assert(sizeof(Hit_Reference) == sizeof(std::uint64_t));
  bool equal = false;
  for (std::size_t k = 1; k < total; ++k) {
    std::uint64_t before, after;
    std::memcpy(&before, sorted + k - 1, sizeof before);
    std::memcpy(&after, sorted + k, sizeof after);
    equal |= before == after;
  }
  return equal;
}

// The two rooms a union sorts in, kept for the thread's next union up to a
// bound: fresh memory would be faulted in again by every find.
class Union_Rooms {
 public:
  Hit_Reference* Room(std::size_t which, std::size_t n) {
    Kept& room = rooms_[which];
    if (n > room.size) {
      room.data.reset(new Hit_Reference[n]);  // not initialised: every place is written before it is read
      room.size = n;
    }
    return room.data.get();
  }
  // Rooms above the bound are given back.
  void Done() {
    for (Kept& room : rooms_)
      if (room.size > kKeptReferences) room = Kept{};
  }

 private:
  struct Kept {
    std::unique_ptr<Hit_Reference[]> data;
    std::size_t size = 0;
  };
  static constexpr std::size_t kKeptReferences = std::size_t{1} << 20;  // 8 MiB a room
  Kept rooms_[2];
};

}  // namespace

bool Union_Of_Lists(std::span<Rlist* const> lists, Rlist& into) {
  std::size_t total = 0;
  std::uint16_t counter = 0;
  for (const Rlist* list : lists) {
    total += static_cast<std::size_t>(list->Live_Count());
    counter = static_cast<std::uint16_t>(counter + list->counter);
  }
  auto words = Pass_On([](const Hit_Reference& r) { return std::int64_t{r.word}; });
  auto paragraphs = Pass_On([](const Hit_Reference& r) { return std::int64_t{r.paragraph}; });
  auto documents = Pass_On([](const Hit_Reference& r) { return std::int64_t{r.document}; });
  For_Each_Reference(lists, [&](const Hit_Reference& r) {
    words.Add_To_Range(r);
    paragraphs.Add_To_Range(r);
    documents.Add_To_Range(r);
  });
  if (total > INT32_MAX || (total > 0 && documents.Values() > kMostCountedDocuments)) return false;
  thread_local Union_Rooms rooms;
  Hit_Reference* sorted = rooms.Room(0, total);
  Hit_Reference* other = rooms.Room(1, total);
  const auto from_lists = [&](auto each) { For_Each_Reference(lists, each); };
  const auto from_other = [&](auto each) {
    for (std::size_t k = 0; k < total; ++k) each(other[k]);
  };
  // Counting needs room for every value of a field: where the values of
  // the words and paragraphs are too many for the references, the
  // references are counted by document and each document's are compared
  // (or all of them, where documents are too many).
  const std::size_t values = (words.Needed() ? words.Values() : 0) + (paragraphs.Needed() ? paragraphs.Values() : 0) +
                             (documents.Needed() ? documents.Values() : 0);
  if (values > 2 * total) {
    if (documents.Values() <= 2 * total) {
      documents.Make_Room(true);
      from_lists([&](const Hit_Reference& r) { documents.Count(r); });
      std::partial_sum(documents.starts.begin(), documents.starts.end(), documents.starts.begin());
      documents.Scatter(from_lists, sorted);
      // starts[v] is where value v's references end now.
      Hit_Reference* begin = sorted;
      for (std::size_t v = 0; v + 1 < documents.starts.size(); ++v) {
        Hit_Reference* const end = sorted + documents.starts[v];
        if (end - begin > 1 && !std::is_sorted(begin, end, Greater_Reference)) std::sort(begin, end, Greater_Reference);
        begin = end;
      }
    } else {
      std::size_t at = 0;
      from_lists([&](const Hit_Reference& r) { sorted[at++] = r; });
      std::sort(sorted, sorted + total, Greater_Reference);
    }
  } else {
    // By word, then by paragraph, then by document, each pass stable: the
    // references end in descending order. Where there are no more places
    // (paragraph and word) than references, the first two passes are one,
    // by place.
    const bool by_place = words.Needed() && paragraphs.Needed() && paragraphs.Values() * words.Values() <= total;
    const auto word_values = static_cast<std::int64_t>(by_place ? words.Values() : 1);
    auto places = Pass_On(
        [paragraph_low = paragraphs.lowest, word_low = words.lowest, word_values](const Hit_Reference& r) {
          return (r.paragraph - paragraph_low) * word_values + (r.word - word_low);
        });
    if (by_place) {
      places.lowest = 0;
      places.highest = static_cast<std::int64_t>(paragraphs.Values() * words.Values()) - 1;
    }
    int passes = 0;
    const auto pass = [&](auto& by) {
      if (!by.Needed()) return;
      if (passes++ == 0) {
        by.Scatter(from_lists, sorted);
        return;
      }
      std::swap(sorted, other);
      by.Scatter(from_other, sorted);
      Send_Busy_Beat();
    };
    if (by_place) {
      places.Make_Room();
    } else {
      words.Make_Room();
      paragraphs.Make_Room();
    }
    documents.Make_Room();
    from_lists([&](const Hit_Reference& r) {
      if (by_place) places.Count(r);
      if (!by_place && words.Needed()) words.Count(r);
      if (!by_place && paragraphs.Needed()) paragraphs.Count(r);
      if (documents.Needed()) documents.Count(r);
    });
    for (auto* starts : {&places.starts, &words.starts, &paragraphs.starts, &documents.starts})
      std::partial_sum(starts->begin(), starts->end(), starts->begin());
    if (by_place) {
      pass(places);
    } else {
      pass(words);
      pass(paragraphs);
    }
    pass(documents);
    if (passes == 0) {
      std::size_t at = 0;
      from_lists([&](const Hit_Reference& r) { sorted[at++] = r; });
    }
  }
  // A reference held twice (by one list or by several) counts as often as
  // the list holding it most often holds it: merged in turn instead.
  const bool held_twice = Neighbours_Equal(sorted, total);
  if (!held_twice) {
    for (Rlist* list : lists) list->Free_Rlist();
    into.Reserve_References(static_cast<std::int32_t>(total));
    if (total > 0) into.Push_Run(sorted, static_cast<std::int32_t>(total));
    into.counter = counter;
  }
  rooms.Done();
  return !held_twice;
}

Deferred_Or::Deferred_Or(Rlist& result) : result_(result), deferring_(Find().curfew == 0) {}

void Deferred_Or::Or(Rlist& list) {
  if (!deferring_ || Aborted()) {
    Resolve();
    Or_Rlists(result_, list);
    return;
  }
  if (pending_.empty()) {
    // An empty or common side: the merge only exchanges or keeps.
    if (result_.common || result_.Live_Count() == 0 || list.common || list.Live_Count() == 0) {
      Or_Rlists(result_, list);
      return;
    }
    if (!References_Descending(result_)) {
      deferring_ = false;
      Or_Rlists(result_, list);
      return;
    }
  }
  if (list.common || list.Live_Count() == 0) return;  // the result is not empty: nothing to add
  if (!References_Descending(list)) {
    Resolve();
    Or_Rlists(result_, list);
    return;
  }
  pending_.emplace_back();
  Exchange_Rlists(pending_.back().list, list);
}

void Deferred_Or::Or_Batch(Rlist& batch, bool once) {
  // Where Or would wait for the sorted batch, the batch waits unsorted.
  const bool replaces_result = pending_.empty() && (result_.common || result_.Live_Count() == 0);
  const bool waits = deferring_ && !Aborted() && !batch.common && batch.Live_Count() > 0 &&
                     (!pending_.empty() || replaces_result || References_Descending(result_));
  if (!waits) {
    Sort_Rlist(batch);
    if (once) Remove_Duplicate_References(batch);
    Or(batch);
    return;
  }
  if (replaces_result) first_replaces_result_ = true;
  pending_.push_back({Rlist{}, once, false});
  Exchange_Rlists(pending_.back().list, batch);
}

bool Deferred_Or::Take_Last_Batch(Rlist& batch, bool once) {
  // An empty result takes the batch as it is instead, and one that does not
  // descend is merged with it as it stands.
  const bool joins = deferring_ && !Aborted() && !batch.common && batch.Live_Count() > 0 &&
                     (!pending_.empty() || (!result_.common && result_.Live_Count() > 0 && References_Descending(result_)));
  if (joins) {
    pending_.push_back({Rlist{}, once, false});
    Exchange_Rlists(pending_.back().list, batch);
  }
  return joins;
}

void Deferred_Or::Sort_Waiting(Waiting& waiting) {
  if (waiting.sorted) return;
  Sort_Rlist(waiting.list);
  if (waiting.once) Remove_Duplicate_References(waiting.list);
  waiting.sorted = true;
}

void Deferred_Or::Resolve() {
  if (pending_.empty()) return;
  std::vector<Rlist*> lists;
  if (!first_replaces_result_) lists.push_back(&result_);
  for (Waiting& waiting : pending_) lists.push_back(&waiting.list);
  Rlist merged;
  if (lists.size() >= 2 && Union_Of_Lists(lists, merged)) {
    // As the last of the merges in turn leaves it.
    Exchange_Rlists(result_, merged);
    merged.Free_Rlist();
    result_.Clear_Rlist_Growable();
  } else {
    // A lone batch in the result's place, a reference held twice, or documents too far apart: in turn.
    for (Waiting& waiting : pending_) {
      Sort_Waiting(waiting);
      Or_Rlists_Whole(result_, waiting.list);
    }
  }
  pending_.clear();
  first_replaces_result_ = false;
}

}  // namespace brev::engine
