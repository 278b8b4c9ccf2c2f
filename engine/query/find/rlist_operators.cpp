// Merges of reference lists. Lists are descending, so each merge is one pass
// over both inputs by document (and, for the proximity merges, by paragraph);
// the references of one document or paragraph are the only ones compared
// with each other.
#include "engine/query/find/rlist_operators.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/frame/case_tables.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/errors.h"
#include "engine/frame/short_strings.h"
#include "engine/query/find/find_state.h"

namespace brev::engine {
namespace {

constexpr int kBeatEvery = 256;

bool Greater(const Hit_Reference& a, const Hit_Reference& b) { return Compare_References(a, b) == 2; }

// Reference n of an operand, read without writing it: the writable Rlist::At
// would first copy a list that shares a kept chain's references.
const Hit_Reference& Ref(const Rlist& list, std::int32_t n) { return list.At(n); }

// The order of two references of one document.
std::uint32_t Place_In_Document(const Hit_Reference& r) { return static_cast<std::uint32_t>(r.paragraph) << 16 | r.word; }

// A number that orders references as Compare_References does.
std::uint64_t Reference_Order(const Hit_Reference& r) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.document) ^ 0x80000000u) << 32 |
         static_cast<std::uint64_t>(r.paragraph) << 16 | r.word;
}

void Beat(std::int32_t step) {
  if (step % kBeatEvery == 0) Send_Busy_Beat();
}

// Builds a merge result into left: the counters add up, the old left pages go.
void Finish_Merge(Rlist& left, const Rlist& right, Rlist& result) {
  result.counter = static_cast<std::uint16_t>(left.counter + right.counter);
  Exchange_Rlists(left, result);
  result.Free_Rlist();
  left.Clear_Rlist_Growable();
}

// Greater as an object the algorithms below take inline.
struct Descending_Order {
  bool operator()(const Hit_Reference& a, const Hit_Reference& b) const { return Greater(a, b); }
};

// Appends references sorted into descending order, each distinct one once.
void Append_Sorted_Once(Rlist& target, std::vector<Hit_Reference>& references) {
  references.erase(std::unique(references.begin(), references.end()), references.end());
  if (!references.empty())
    Append_Run(target, references.data(), static_cast<std::int32_t>(references.size()), Find().curfew);
}

void Append_Descending(Rlist& target, std::vector<Hit_Reference> references) {
  std::sort(references.begin(), references.end(), Descending_Order{});
  Append_Sorted_Once(target, references);
}

// The same for the references of a and b together; two that descend already
// (a join's left and right matches) are merged instead of sorted.
void Append_Descending(Rlist& target, std::vector<Hit_Reference> a, const std::vector<Hit_Reference>& b) {
  if (!std::is_sorted(a.begin(), a.end(), Descending_Order{}) ||
      !std::is_sorted(b.begin(), b.end(), Descending_Order{})) {
    a.insert(a.end(), b.begin(), b.end());
    Append_Descending(target, std::move(a));
    return;
  }
  std::vector<Hit_Reference> merged(a.size() + b.size());
  std::merge(a.begin(), a.end(), b.begin(), b.end(), merged.begin(), Descending_Order{});
  Append_Sorted_Once(target, merged);
}

// The references of list from n on that share the document of reference n.
std::int32_t Document_Run_End(const Rlist& list, std::int32_t n) {
  const std::int32_t document = list.At(n).document;
  std::int32_t end = n;
  while (end <= list.Live_Count() && list.At(end).document == document) ++end;
  return end;
}

// True when the references from..to-1 of the list do not ascend anywhere.
bool Run_Descending(const Rlist& list, std::int32_t from, std::int32_t to) {
  for (std::int32_t n = from + 1; n < to; ++n)
    if (Greater(list.At(n), list.At(n - 1))) return false;
  return true;
}

// Two references side by side as four 32-bit lanes (document, place,
// document, place), and the same as eight 16-bit lanes.
using Reference_Lanes = std::int32_t __attribute__((vector_size(16)));
using Reference_Halves = std::uint16_t __attribute__((vector_size(16)));

// Two references' lanes in an order that signed lane comparisons follow:
// documents as they are; paragraph and word (stored paragraph first) swapped
// so the paragraph is the high half, then moved into signed range.
Reference_Lanes Order_Lanes(const Hit_Reference* at) {
  Reference_Halves halves;
  std::memcpy(&halves, at, sizeof halves);
  // __builtin_shufflevector: the lane shuffle both GCC (12 on) and clang know.
  const Reference_Halves paragraph_major = __builtin_shufflevector(halves, halves, 0, 1, 3, 2, 4, 5, 7, 6);
  const Reference_Lanes sign = {0, INT32_MIN, 0, INT32_MIN};
  return (Reference_Lanes)paragraph_major ^ sign;
}

// True when no reference of references[0..n-1] is greater than the one
// before it. Little-endian machines compare two neighbouring pairs a step
// (each pair: its documents, and its places where the documents are equal).
bool Run_Descends(const Hit_Reference* references, std::int32_t n) {
  bool ascends = false;
  std::int32_t k = 1;  // the pairs (k - 1, k) from here on are compared one by one
  if constexpr (std::endian::native == std::endian::little) {
    if (n >= 4) {
      const Reference_Lanes documents = {-1, 0, -1, 0};
      Reference_Lanes found = {0, 0, 0, 0};
      Reference_Lanes before = Order_Lanes(references);  // references i, i + 1
      std::int32_t i = 0;
      for (; i + 4 <= n; i += 2) {
        const Reference_Lanes after = Order_Lanes(references + i + 2);
        const Reference_Lanes now = __builtin_shufflevector(before, after, 2, 3, 4, 5);  // i + 1, i + 2
        const Reference_Lanes equal = now == before;
        const Reference_Lanes same_document = __builtin_shufflevector(equal, equal, 0, 0, 2, 2);
        found |= (now > before) & (documents | same_document);
        before = after;
      }
      ascends = (found[0] | found[1] | found[2] | found[3]) != 0;
      k = i + 1;
    }
  }
  for (; k < n; ++k) ascends |= Reference_Order(references[k]) > Reference_Order(references[k - 1]);
  return !ascends;
}

// True when the keys (last references) of the list's groups descend. Long
// lists are checked whole before every join, so the loops have no early exit
// (a list out of order is rare and costs only the rest of the pass).
bool Groups_Descending(const Rlist& list, std::int32_t width) {
  // The keys of a list that descends whole descend.
  if (list.Live_Count() < 2 * width || list.Known_Descending()) return true;
  if (width == 1) return Run_Descends(&list.At(1), list.Live_Count());
  const Hit_Reference* key = &list.At(width);  // the first group's key
  const Hit_Reference* const end = key + static_cast<std::ptrdiff_t>(list.Live_Count() / width) * width;
  std::uint64_t previous = Reference_Order(*key);
  bool ascends = false;
  for (key += width; key < end; key += width) {
    const std::uint64_t next = Reference_Order(*key);
    ascends |= next > previous;
    previous = next;
  }
  return !ascends;
}

// How many of from..from + n - 1 are before (they lead the range), counted
// without a branch a place.
template <class Before>
std::int32_t Count_Before(std::int32_t from, std::int32_t n, Before before) {
  std::int32_t passed = 0;
  for (std::int32_t k = 0; k < n; ++k) passed += before(from + k) ? 1 : 0;
  return passed;
}

// The first n of from..end - 1 for which before(n) is false, where before
// holds for a leading part of that range only. Lists side by side mostly
// lie within a few cache lines of each other: a few blocks of eight are
// passed while their last is before, and the answer's block is counted.
// Further on, a range is found by steps that double and narrowed eight
// ways at a time: the seven looks of a round do not wait for each other,
// so a far answer costs a few waits for memory rather than one a halving.
template <class Before>
std::int32_t Gallop(std::int32_t from, std::int32_t end, Before before) {
  constexpr std::int32_t kWays = 8;
  for (int blocks = 0; blocks < 4 && end - from >= kWays; ++blocks, from += kWays)
    if (!before(from + kWays - 1)) return from + Count_Before(from, kWays - 1, before);
  std::int32_t low = from, step = kWays;  // before holds below low
  while (low + step - 1 < end && before(low + step - 1)) {
    low += step;
    step *= 2;
  }
  std::int32_t high = std::min(end, low + step - 1);  // the answer lies in low..high
  while (high - low > kWays) {
    const std::int32_t part = (high - low + kWays - 1) / kWays;
    std::int32_t passed = 0;
    for (std::int32_t way = 1; way < kWays; ++way) {
      const std::int32_t at = low + way * part - 1;
      passed += at < high && before(at) ? 1 : 0;
    }
    const std::int32_t next_high = low + (passed + 1) * part - 1;
    low += passed * part;
    high = std::min(high, next_high);
  }
  return low + Count_Before(low, high - low, before);
}

// The same as Gallop(from, end, before), searched from `guess` (in
// from..end - 1) outward: forward when before(guess) holds, else backward.
template <class Before>
std::int32_t Search_From(std::int32_t from, std::int32_t end, std::int32_t guess, Before before) {
  if (before(guess)) return Gallop(guess + 1, end, before);
  // Answer at or below `high`; before holds at `low` (or low lies below from).
  std::int32_t high = guess, step = 1, low = guess - 1;
  while (low >= from && !before(low)) {
    high = low;
    step *= 2;
    low = high - step;
  }
  low = std::max(low + 1, from);
  while (low < high) {
    const std::int32_t middle = low + (high - low) / 2;
    if (before(middle)) low = middle + 1;
    else high = middle;
  }
  return low;
}

// Where the references of `document` would start among references[at..n-1]
// (documents descending) if their documents were spread evenly.
std::int32_t Even_Guess(const Hit_Reference* references, std::int32_t at, std::int32_t n, std::int32_t document) {
  const std::int64_t high = references[at].document, low = references[n - 1].document;
  if (document >= high || high <= low) return at;
  const std::int64_t offset = (high - std::max<std::int64_t>(document, low)) * (n - 1 - at) / (high - low);
  return at + static_cast<std::int32_t>(offset);
}

std::vector<Hit_Reference> Slice(const Rlist& list, std::int32_t from, std::int32_t to) {
  std::vector<Hit_Reference> out;
  for (std::int32_t n = from; n < to; ++n) out.push_back(list.At(n));
  return out;
}

// The first reference from n on whose document is at most `document`, as
// passing run by run over the documents above it would find it. A list
// known to descend (a chain's references) is searched by galloping, so that
// a rare word beside a frequent one costs about the rare one's documents.
std::int32_t Skip_Documents_Above(const Rlist& list, std::int32_t n, std::int32_t document) {
  const std::int32_t count = list.Live_Count();
  if (list.Known_Descending() && n <= count) {
    const Hit_Reference* const references = &list.At(1);
    const auto above = [references, document](std::int32_t k) { return references[k].document > document; };
    return 1 + Gallop(n - 1, count, above);
  }
  while (n <= count && list.At(n).document > document) n = Document_Run_End(list, n);
  return n;
}

// Calls each(l_from, l_to, r_from, r_to) for every document present in both
// lists, in descending document order.
template <class Each>
void For_Common_Documents(const Rlist& left, const Rlist& right, Each each) {
  std::int32_t i = 1, j = 1, step = 0;
  while (i <= left.Live_Count() && j <= right.Live_Count() && !Aborted()) {
    Beat(++step);
    const std::int32_t dl = left.At(i).document, dr = right.At(j).document;
    if (dl > dr) {
      i = Skip_Documents_Above(left, i, dr);
    } else if (dr > dl) {
      j = Skip_Documents_Above(right, j, dl);
    } else {
      const std::int32_t ie = Document_Run_End(left, i), je = Document_Run_End(right, j);
      each(i, ie, j, je);
      i = ie;
      j = je;
    }
  }
}

// A common operand is ignored: common left gives the right operand, common
// right leaves left. True when the merge is settled so.
bool Ignore_Common(Rlist& left, Rlist& right, bool empty_counts_as_common) {
  const bool left_out = left.common || (empty_counts_as_common && left.Live_Count() == 0);
  const bool right_out = right.common || (empty_counts_as_common && right.Live_Count() == 0);
  if (left_out) {
    Exchange_Rlists(left, right);
    return true;
  }
  return right_out;
}

std::int32_t Read_Integer(const std::string& text, bool& ok) {
  std::int32_t value = 0;
  std::int16_t error_position = 0;
  Short_String_To_Long(text, value, error_position);
  ok = !text.empty() && error_position == 0;
  return value;
}

}  // namespace

int Classify_Query_Token(const std::string& raw) { return Aborted() ? kClassAborted : Query_Token_Class(raw); }

int Query_Token_Class(const std::string& raw) {
  const std::string token = Upper_Case_String(raw);
  if (token == "AND" || token == "OR" || token == "NOT" || token == "..." || token == ".." || token == "XOR")
    return kClassOperator;
  if (token == "EXCEPT" || token == "IN" || token == "TO") return kClassWordNear;
  if (token == "LABEL") return kClassLabel;
  if (!token.empty() && (token[0] == '\\' || token.rfind("W\\", 0) == 0)) return kClassParagraphNear;
  if (!token.empty() && (token[0] == '/' || token.rfind("W/", 0) == 0)) return kClassWordNear;
  if (token == "(") return kClassOpen;
  if (token == ")") return kClassClose;
  return kClassTerm;
}

bool Parse_Proximity_Token(const std::string& token, char mark, std::int32_t& lower, std::int32_t& upper) {
  bool ok = false;
  if (token.size() >= 2 && (token[0] == 'W' || token[0] == 'w') && token[1] == mark) {
    if (token.size() < 3) {
      Raise_Error(315, token);
      return false;
    }
    const std::int32_t n = Read_Integer(token.substr(2), ok);
    if (!ok) {
      Raise_Error(316, token);
      return false;
    }
    lower = -n;
    upper = n;
    return true;
  }
  if (token.size() < 2 || token[0] != mark || token.back() != mark) {
    Raise_Error(315, token);
    return false;
  }
  const std::string inner = token.substr(1, token.size() - 2);
  if (inner.empty()) {
    lower = mark == '/' ? -65535 : -1;
    upper = mark == '/' ? 65535 : 1;
    return true;
  }
  const std::size_t comma = inner.find(',');
  if (comma == std::string::npos) {
    const std::int32_t n = Read_Integer(inner, ok);
    lower = -n;
    upper = n;
  } else {
    bool ok_upper = false;
    lower = Read_Integer(inner.substr(0, comma), ok);
    upper = Read_Integer(inner.substr(comma + 1), ok_upper);
    ok = ok && ok_upper;
  }
  if (!ok) Raise_Error(316, token);
  return ok;
}

namespace {

// The union of two runs of one document as Merge_Or takes it (the greater
// reference first, an equal pair once, whatever order the runs are in),
// written at `out`; returns the end of what was written.
Hit_Reference* Merge_Two_Runs(const Hit_Reference* a, const Hit_Reference* a_end, const Hit_Reference* b,
                              const Hit_Reference* b_end, Hit_Reference* out) {
  while (a < a_end && b < b_end) {
    const std::uint32_t ka = Place_In_Document(*a), kb = Place_In_Document(*b);
    *out++ = ka >= kb ? *a : *b;
    a += ka >= kb;
    b += kb >= ka;
  }
  out = std::copy(a, a_end, out);
  return std::copy(b, b_end, out);
}

// Where pushing `next` after `previous` starts a new document and a new hit
// run, as a list counts them (1 or 0 each).
struct Pushed_Counts {
  std::int64_t documents = 0;
  std::int64_t runs = 0;
  void Step(const Hit_Reference& previous, const Hit_Reference& next, int sign) {
    documents += sign * (next.document != previous.document);
    runs += sign * (next.paragraph != previous.paragraph || static_cast<std::uint16_t>(next.word + 1) != previous.word);
  }
};

// Merge_Or of a list reading a kept chain's references (`large`: documents
// descend along a chain, and its counts are the chain's from a fresh list)
// with a much shorter list whose documents descend. Merge_Or takes the
// references of a document only one list holds as they stand, and merges a
// document both hold by comparing their two runs of it alone; so only the
// short list's documents are looked at (each searched for in the chain),
// the rest of the chain is not read, and the counts are the chain's with
// the steps around the changed documents taken again. The result stands for
// the chain patched (see Rlist::Patched_From). False, with nothing done,
// when it does not apply.
bool Merge_Or_Into_Shared(const Rlist& large, const Rlist& small, Rlist& result) {
  const std::vector<Hit_Reference>* shared = large.Shared_References();
  const std::int32_t n = large.Live_Count(), m = small.Live_Count();
  // Worth it only while most of the chain stays untouched: few references
  // merged in, and into few of its documents (each one merged is read).
  if (shared == nullptr || static_cast<std::size_t>(n) != shared->size() || m == 0 ||
      static_cast<std::int64_t>(m) * 8 > n ||
      static_cast<std::int64_t>(small.distinct_documents) * 8 > large.distinct_documents || Find().curfew != 0 ||
      Aborted())
    return false;
  const std::span<const Hit_Reference> other = small.References();
  for (std::size_t k = 1; k < other.size(); ++k)
    if (other[k].document > other[k - 1].document) return false;
  const Hit_Reference* const base = shared->data();
  const Hit_Reference zero{0, 0, 0};  // what a fresh list counts its first push after
  const auto base_before = [&](std::int32_t k) -> const Hit_Reference& { return k == 0 ? zero : base[k - 1]; };
  auto patched = std::make_shared<Rlist_Patches>();
  patched->base = large.Shared_Storage();
  // Each position of the chain is either in a changed document (its step
  // from the reference before it goes), or first of a run taken as it
  // stands (that step is taken from what now stands before it), or inside
  // such a run (kept).
  Pushed_Counts counts{large.distinct_documents, large.hit_runs};
  Hit_Reference previous = zero;  // the union's last reference so far
  std::int32_t at = 0;            // chain references before it are placed
  // Places the chain's references at..end - 1 as they stand.
  const auto take_to = [&](std::int32_t end) {
    if (end <= at) return;
    counts.Step(base_before(at), base[at], -1);
    counts.Step(previous, base[at], 1);
    previous = base[end - 1];
  };
  for (std::size_t i = 0; i < other.size();) {
    const std::int32_t document = other[i].document;
    std::size_t i_end = i;
    while (i_end < other.size() && other[i_end].document == document) ++i_end;
    // The next document's place is asked for from memory now, while this
    // one's is searched (each is a cache miss otherwise).
    if (i_end < other.size()) __builtin_prefetch(base + Even_Guess(base, at, n, other[i_end].document));
    // Searched from where the document would lie if the rest of the chain
    // spread its documents evenly (as a frequent word's does), galloping
    // from there: a binary search of the whole chain would miss the cache at
    // nearly every step.
    const std::int32_t f = Search_From(at, n, Even_Guess(base, at, n, document),
                                       [&](std::int32_t k) { return base[k].document > document; });
    const std::int32_t t = Gallop(f, n, [&](std::int32_t k) { return base[k].document >= document; });
    const Hit_Reference* const from = base + f;
    const Hit_Reference* const to = base + t;
    take_to(f);
    for (std::int32_t k = f; k < t; ++k) counts.Step(base_before(k), base[k], -1);
    std::vector<Hit_Reference>& written = patched->references;
    const std::size_t start = written.size();
    written.resize(start + static_cast<std::size_t>(t - f) + (i_end - i));
    Hit_Reference* const end = Merge_Two_Runs(from, to, other.data() + i, other.data() + i_end, written.data() + start);
    written.resize(static_cast<std::size_t>(end - written.data()));
    for (std::size_t k = start; k < written.size(); ++k) {
      counts.Step(previous, written[k], 1);
      previous = written[k];
    }
    patched->patches.push_back({f, t, static_cast<std::int32_t>(start), static_cast<std::int32_t>(written.size())});
    at = t;
    i = i_end;
  }
  take_to(n);
  std::int64_t total = n;
  for (const Rlist_Patches::Patch& patch : patched->patches) total += (patch.to - patch.from) - (patch.base_to - patch.base_from);
  // Written out when the union is first read (a relevance order and the
  // first page of records need only its counts and scores).
  return total < kFreedListCount &&
         result.Share_Patched_References(std::move(patched), static_cast<std::int32_t>(total),
                                         static_cast<std::int32_t>(counts.documents),
                                         static_cast<std::int32_t>(counts.runs), previous);
}

void Merge_Or(Rlist& left, Rlist& right, bool stop_on_interrupt) {
  if (Ignore_Common(left, right, true)) return;
  {
    Rlist result;
    if (Merge_Or_Into_Shared(left, right, result) || Merge_Or_Into_Shared(right, left, result)) {
      Send_Busy_Beat();
      Finish_Merge(left, right, result);
      return;
    }
  }
  Rlist result;
  result.Reserve_References(left.Live_Count() + right.Live_Count());
  const std::int32_t curfew = Find().curfew;
  const std::int32_t left_count = left.Live_Count(), right_count = right.Live_Count();
  std::int32_t i = 1, j = 1, step = 0;
  // References are compared by their order numbers, which order them as
  // Greater does; each list's next one is kept (0, unused, past its end).
  const auto order_at = [](const Rlist& list, std::int32_t n, std::int32_t count) {
    return n <= count ? Reference_Order(list.At(n)) : 0;
  };
  std::uint64_t next_left = order_at(left, 1, left_count), next_right = order_at(right, 1, right_count);
  // Moves `n` of `list` past its run of references above `bound` (all of
  // its rest when `rest`), setting `next` to the order number of the
  // reference it stops at; returns the run's length. A reference of a
  // greater document lies above without its order number.
  const auto pass_run = [](const Rlist& list, std::int32_t& n, std::int32_t count, bool rest, std::uint64_t bound,
                           std::uint64_t& next) {
    const std::int32_t from = n;
    if (rest) {
      n = count + 1;
      return n - from;
    }
    const Hit_Reference* const references = &list.At(1);  // reference k at references[k - 1]
    const auto bound_document = static_cast<std::int32_t>(static_cast<std::uint32_t>(bound >> 32) ^ 0x80000000u);
    for (++n; n <= count; ++n) {
      if (references[n - 1].document > bound_document) continue;
      next = Reference_Order(references[n - 1]);
      if (next <= bound) return n - from;
    }
    return n - from;
  };
  // The greater reference first; an equal pair once; then either list's rest.
  // References greater than the other list's next one go over as one run.
  while (i <= left_count || j <= right_count) {
    std::int32_t taken = 1;
    bool appended = true;
    if (j > right_count || (i <= left_count && next_left > next_right)) {
      const std::int32_t from = i;
      taken = pass_run(left, i, left_count, j > right_count, next_right, next_left);
      appended = Append_Run(result, &Ref(left, from), taken, curfew);
    } else if (i > left_count || next_right > next_left) {
      const std::int32_t from = j;
      taken = pass_run(right, j, right_count, i > left_count, next_left, next_right);
      appended = Append_Run(result, &Ref(right, from), taken, curfew);
    } else {
      appended = Append_Reference(result, left.At(i), curfew);
      next_left = order_at(left, ++i, left_count);
      next_right = order_at(right, ++j, right_count);
    }
    if (!appended) break;
    // A beat (and a look at the user's interrupt) each 256 references.
    if ((step + taken) / kBeatEvery != step / kBeatEvery) {
      Send_Busy_Beat();
      if (stop_on_interrupt && Aborted()) break;
    }
    step += taken;
  }
  Finish_Merge(left, right, result);
}

// One list's place in a union of many: its next reference and the list's
// end, and the document of that reference (the heap of places is ordered
// by it).
struct Union_Place {
  std::int32_t document;
  const Hit_Reference* next;
  const Hit_Reference* end;
};

bool Lower_Document(const Union_Place& a, const Union_Place& b) { return a.document < b.document; }

// Restores the heap (greatest document at the root) from its root down.
void Sift_Down(std::vector<Union_Place>& heap) {
  const std::size_t size = heap.size();
  const Union_Place moving = heap[0];
  std::size_t n = 0;
  for (std::size_t child = 1; child < size; child = 2 * n + 1) {
    if (child + 1 < size && heap[child + 1].document > heap[child].document) ++child;
    if (heap[child].document <= moving.document) break;
    heap[n] = heap[child];
    n = child;
  }
  heap[n] = moving;
}

// The root's place moved on to `next`: out of the heap at its end.
void Advance_Root(std::vector<Union_Place>& heap, const Hit_Reference* next) {
  if (next == heap[0].end) {
    heap[0] = heap.back();
    heap.pop_back();
  } else {
    heap[0].next = next;
    heap[0].document = next->document;
  }
  if (!heap.empty()) Sift_Down(heap);
}

// The end of the place's run of its document; `unordered` set when the run
// does not descend or a greater document follows it.
const Hit_Reference* Document_Run_End(const Union_Place& place, bool& unordered) {
  const Hit_Reference* next = place.next + 1;
  std::uint32_t previous = Place_In_Document(*place.next);
  bool ascends = false;
  for (; next < place.end && next->document == place.document; ++next) {
    const std::uint32_t key = Place_In_Document(*next);
    ascends |= key > previous;
    previous = key;
  }
  unordered |= ascends || (next < place.end && next->document > place.document);
  return next;
}

// Room for a union's references (and for the merges of one document's
// runs) before they go into the union's list at once; kept for the next
// union of the thread up to a bound.
class Union_Scratch {
 public:
  Hit_Reference* Room(std::size_t n) { return rooms_[0].Sized(n); }
  Hit_Reference* Document_Room(std::size_t which, std::size_t n) { return rooms_[1 + which].Sized(n); }
  // Rooms larger than the bound are given back.
  void Done() {
    for (Room_Of& room : rooms_) room.Bound();
  }

 private:
  struct Room_Of {
    std::unique_ptr<Hit_Reference[]> data;
    std::size_t size = 0;
    Hit_Reference* Sized(std::size_t n) {
      if (n > size) {
        data.reset(new Hit_Reference[n]);
        size = n;
      }
      return data.get();
    }
    void Bound() {
      if (size <= kKept) return;
      data.reset();
      size = 0;
    }
  };
  static constexpr std::size_t kKept = std::size_t{1} << 20;  // references (8 MiB)
  Room_Of rooms_[3];  // the union's, and two for a document's merges in turn
};

// Writes the union of several lists' runs of one document, two at a time
// from the shortest (the longest is then passed over once).
Hit_Reference* Merge_Document_Runs(std::vector<Union_Place>& runs, Union_Scratch& scratch, Hit_Reference* out) {
  if (runs.size() == 1) return std::copy(runs[0].next, runs[0].end, out);
  if (runs.size() == 2) return Merge_Two_Runs(runs[0].next, runs[0].end, runs[1].next, runs[1].end, out);
  std::sort(runs.begin(), runs.end(), [](const Union_Place& a, const Union_Place& b) { return a.end - a.next < b.end - b.next; });
  const Hit_Reference* merged = runs[0].next;
  std::size_t length = static_cast<std::size_t>(runs[0].end - runs[0].next);
  for (std::size_t n = 1; n + 1 < runs.size(); ++n) {
    Hit_Reference* room = scratch.Document_Room(n % 2, length + static_cast<std::size_t>(runs[n].end - runs[n].next));
    length = static_cast<std::size_t>(Merge_Two_Runs(merged, merged + length, runs[n].next, runs[n].end, room) - room);
    merged = room;
  }
  return Merge_Two_Runs(merged, merged + length, runs.back().next, runs.back().end, out);
}

// The union of lists that are not empty, document by document from the
// highest: a heap of the lists' places gives the lists holding the next
// document, whose runs of it are merged (lists of words side by side
// alternate every few references within a document, and most documents
// are held by one list, whose run is copied). False, with nothing
// appended, when a list turns out not to descend (a chain of two-list
// merges takes such a list as it stands).
bool Merge_Or_All(const std::vector<const Rlist*>& lists, Rlist& result) {
  std::vector<Union_Place> heap;
  std::size_t total = 0;
  for (const Rlist* list : lists) {
    const Hit_Reference* first = &list->At(1);
    heap.push_back({first->document, first, first + list->Live_Count()});
    total += static_cast<std::size_t>(list->Live_Count());
  }
  std::make_heap(heap.begin(), heap.end(), Lower_Document);
  thread_local Union_Scratch scratch;
  Hit_Reference* const start = scratch.Room(total);
  Hit_Reference* out = start;
  std::vector<Union_Place> runs;
  std::ptrdiff_t beats = 0;
  bool unordered = false;
  while (!heap.empty() && !unordered) {
    // A beat (and a look at the user's interrupt) each 256 references.
    if ((out - start) / kBeatEvery != beats) {
      beats = (out - start) / kBeatEvery;
      Send_Busy_Beat();
      if (Aborted()) break;
    }
    const std::int32_t document = heap[0].document;
    while (!heap.empty() && heap[0].document == document) {
      const Hit_Reference* run_end = Document_Run_End(heap[0], unordered);
      runs.push_back({document, heap[0].next, run_end});
      Advance_Root(heap, run_end);
    }
    out = Merge_Document_Runs(runs, scratch, out);
    runs.clear();
  }
  if (!unordered) {
    result.Reserve_References(static_cast<std::int32_t>(out - start));
    Append_Run(result, start, static_cast<std::int32_t>(out - start), Find().curfew);
  }
  scratch.Done();
  return !unordered;
}

}  // namespace

void Or_Rlists(Rlist& left, Rlist& right) { Merge_Or(left, right, true); }
void Or_Rlists_Whole(Rlist& left, Rlist& right) { Merge_Or(left, right, false); }

void Or_Rlists_Shortest_First(std::vector<Rlist>& lists) {
  const auto longer = [](const Rlist& a, const Rlist& b) { return a.Live_Count() > b.Live_Count(); };
  std::sort(lists.begin(), lists.end(), longer);
  while (lists.size() > 1 && !Aborted()) {
    Rlist last = std::move(lists.back());
    lists.pop_back();
    Or_Rlists(lists.back(), last);
    Rlist merged = std::move(lists.back());
    lists.pop_back();
    lists.insert(std::upper_bound(lists.begin(), lists.end(), merged, longer), std::move(merged));
  }
}

void Or_Many_Rlists(std::vector<Rlist>& lists) {
  // Empty and common lists drop out of a union, unless nothing else is
  // left: which of them stands for the union then is the merges' affair.
  std::vector<const Rlist*> live;
  for (const Rlist& list : lists)
    if (!list.common && list.Live_Count() > 0) live.push_back(&list);
  // Under a curfew each merge stops where it is reached, so the order of
  // the merges decides what is left.
  if (live.size() >= 2 && Find().curfew == 0) {
    Rlist result;
    if (Merge_Or_All(live, result)) {
      std::uint16_t counter = 0;
      for (const Rlist* list : live) counter = static_cast<std::uint16_t>(counter + list->counter);
      result.counter = counter;
      result.Clear_Rlist_Growable();
      for (Rlist& list : lists) list.Free_Rlist();
      lists.resize(1);
      Exchange_Rlists(lists.front(), result);
      return;
    }
  }
  Or_Rlists_Shortest_First(lists);
}

bool References_Descending(const Rlist& list) { return Groups_Descending(list, 1); }
bool References_Descending(std::span<const Hit_Reference> references) {
  return Run_Descends(references.data(), static_cast<std::int32_t>(references.size()));
}

void And_Rlists(Rlist& left, Rlist& right) {
  if (Ignore_Common(left, right, false)) return;
  Rlist result;
  const std::int32_t curfew = Find().curfew;
  For_Common_Documents(left, right, [&](std::int32_t i, std::int32_t ie, std::int32_t j, std::int32_t je) {
    if (!Run_Descending(left, i, ie) || !Run_Descending(right, j, je)) {
      std::vector<Hit_Reference> both = Slice(left, i, ie);
      const std::vector<Hit_Reference> more = Slice(right, j, je);
      both.insert(both.end(), more.begin(), more.end());
      Append_Descending(result, std::move(both));
      return;
    }
    // Both runs descend, as lists usually do: merged as they are, each
    // distinct reference once, which is what sorting them together gives.
    bool any = false;
    Hit_Reference last{};
    while (i < ie || j < je) {
      const int c = j >= je ? 2 : (i >= ie ? 0 : Compare_References(Ref(left, i), Ref(right, j)));
      const Hit_Reference r = c == 0 ? Ref(right, j) : Ref(left, i);
      if (c != 0) ++i;
      if (c != 2) ++j;
      if (any && r == last) continue;
      if (!Append_Reference(result, r, curfew)) return;
      last = r;
      any = true;
    }
  });
  Finish_Merge(left, right, result);
}

void Not_Rlists(Rlist& left, Rlist& right) {
  if (left.common || right.common) return;
  Rlist result;
  std::int32_t j = 1;
  for (std::int32_t i = 1; i <= left.Live_Count() && !Aborted(); ++i) {
    Beat(i);
    const std::int32_t d = Ref(left, i).document;
    while (j <= right.Live_Count() && Ref(right, j).document > d) ++j;
    if (j <= right.Live_Count() && Ref(right, j).document == d) continue;
    if (!Append_Reference(result, Ref(left, i))) break;
  }
  Finish_Merge(left, right, result);
}

void Xor_Rlists(Rlist& left, Rlist& right) {
  if (Ignore_Common(left, right, true)) return;
  Rlist result;
  std::int32_t i = 1, j = 1, last_common = 0, step = 0;
  auto take = [&](const Hit_Reference& r) { return r.document == last_common || Append_Reference(result, r); };
  while (i <= left.Live_Count() && j <= right.Live_Count() && !Aborted()) {
    Beat(++step);
    const Hit_Reference l = Ref(left, i), r = Ref(right, j);
    if (l.document == r.document) {
      last_common = l.document;
      ++i;
      ++j;
    } else if (l.document > r.document) {
      if (!take(l)) break;
      ++i;
    } else {
      if (!take(r)) break;
      ++j;
    }
  }
  for (; i <= left.Live_Count() && !Aborted(); ++i) take(Ref(left, i));
  for (; j <= right.Live_Count() && !Aborted(); ++j) take(Ref(right, j));
  Finish_Merge(left, right, result);
}

void Except_Rlists(Rlist& left, Rlist& right) {
  if (left.common || right.common) return;
  Rlist result;
  result.expanded = left.expanded;
  result.group_width = left.group_width;
  result.phrase_length = left.phrase_length;
  const std::int32_t lw = std::max<std::int16_t>(1, left.group_width);
  const std::int32_t rw = std::max<std::int16_t>(1, right.group_width);
  std::int32_t i = 1, j = 1, step = 0;
  while (i <= left.Live_Count() && !Aborted()) {
    Beat(++step);
    const int c = Compare_Entries_Paragraph(left, i, right, j);
    if (c == 2) {
      for (std::int32_t k = i; k < i + lw && k <= left.Live_Count(); ++k) Append_Reference(result, Ref(left, k));
      i += lw;
    } else if (c == 0) {
      j += rw;
    } else {
      const Hit_Reference here = Ref(right, j);
      while (i <= left.Live_Count() && Compare_Paragraphs(Ref(left, i), here) == 1) i += lw;
      while (j <= right.Live_Count() && Compare_Paragraphs(Ref(right, j), here) == 1) j += rw;
    }
  }
  Finish_Merge(left, right, result);
}

void Paragraph_Proximity(Rlist& left, Rlist& right, std::int32_t lower, std::int32_t upper) {
  if (Ignore_Common(left, right, false)) return;
  Rlist result;
  For_Common_Documents(left, right, [&](std::int32_t i, std::int32_t ie, std::int32_t j, std::int32_t je) {
    std::vector<Hit_Reference> kept;
    for (std::int32_t a = i; a < ie; ++a) {
      for (std::int32_t b = j; b < je; ++b) {
        const std::int32_t d = static_cast<std::int32_t>(Ref(right, b).paragraph) - Ref(left, a).paragraph;
        if (d >= lower && d <= upper) {
          kept.push_back(Ref(left, a));
          kept.push_back(Ref(right, b));
        }
      }
    }
    Append_Descending(result, std::move(kept));
  });
  Finish_Merge(left, right, result);
}

void Word_Proximity(Rlist& left, Rlist& right, std::int32_t lower, bool join, std::int32_t upper) {
  if (join && right.common && !left.common) {
    left.phrase_length = static_cast<std::int16_t>(left.phrase_length + right.phrase_length);
    return;
  }
  if (Ignore_Common(left, right, false)) return;
  Rlist result;
  if (!join) {
    result.group_width = left.group_width;
    result.phrase_length = left.phrase_length;
    For_Common_Documents(left, right, [&](std::int32_t i, std::int32_t ie, std::int32_t j, std::int32_t je) {
      std::vector<Hit_Reference> kept;
      for (std::int32_t a = i; a < ie; ++a) {
        for (std::int32_t b = j; b < je; ++b) {
          const Hit_Reference l = Ref(left, a), r = Ref(right, b);
          if (l.paragraph != r.paragraph) continue;
          const std::int32_t d = static_cast<std::int32_t>(r.word) - l.word;
          if (d >= lower && d <= upper) {
            kept.push_back(l);
            kept.push_back(r);
          }
        }
      }
      Append_Descending(result, std::move(kept));
    });
    Finish_Merge(left, right, result);
    return;
  }
  // Phrase join: an occurrence is a group of consecutive references whose
  // last (lowest) reference is the phrase's first word; B follows A when its
  // first word lies A's phrase length after A's.
  const std::int32_t lw = std::max<std::int16_t>(1, left.group_width);
  const std::int32_t rw = std::max<std::int16_t>(1, right.group_width);
  const std::int32_t span = left.phrase_length;
  std::vector<Hit_Reference> kept_left, kept_right;
  const auto keep = [&](std::int32_t left_group, std::int32_t right_group) {
    for (std::int32_t k = 0; k < lw; ++k) kept_left.push_back(Ref(left, left_group + k));
    for (std::int32_t k = 0; k < rw; ++k) kept_right.push_back(Ref(right, right_group + k));
  };
  // The reference B's first word must be at, for a group A starting at g.
  const auto wanted_after = [&](std::int32_t g, Hit_Reference& wanted) {
    const Hit_Reference first = Ref(left, g + lw - 1);
    const std::int32_t wanted_word = static_cast<std::int32_t>(first.word) + span;
    if (wanted_word > UINT16_MAX) return false;
    wanted = Hit_Reference{first.document, first.paragraph, static_cast<std::uint16_t>(wanted_word)};
    return true;
  };
  if (Groups_Descending(left, lw) && Groups_Descending(right, rw)) {
    // Both in the lists' usual descending order: the left groups' first
    // words and the right groups' keys descend, and so do the places the
    // left groups want their followers at. The shorter side's groups are
    // taken in turn and the longer side is passed over by a galloping
    // search up to the place each wants, so a frequent word beside a rare
    // one costs about the rare one's length.
    const std::int32_t groups = left.Live_Count() / lw;
    const std::int32_t right_groups = right.Live_Count() / rw;
    // Group k's first word at firsts[k * lw], right group m's key at
    // keys[m * rw]; a side without a whole group (a word not in the index)
    // has none to point at, and the loops below then take no step.
    const Hit_Reference* const firsts = groups > 0 ? &Ref(left, lw) : nullptr;
    const Hit_Reference* const keys = right_groups > 0 ? &Ref(right, rw) : nullptr;
    // Places as order numbers, so that a step is one integer comparison: a
    // right group follows a left group when its key's number is the left
    // group's first word's plus span, with a word of 0..65535 (no carry out
    // of the paragraph then; a place past a paragraph's last word or before
    // its first matches nothing).
    const auto first_of = [firsts, lw](std::int32_t k) { return Reference_Order(firsts[static_cast<std::ptrdiff_t>(k) * lw]); };
    const auto key_of = [keys, rw](std::int32_t m) { return Reference_Order(keys[static_cast<std::ptrdiff_t>(m) * rw]); };
    const auto shifted = [](std::uint64_t place, std::int32_t words, std::uint64_t& moved) {
      const std::int32_t word = static_cast<std::int32_t>(place & 0xFFFF) + words;
      moved = place + static_cast<std::uint64_t>(static_cast<std::int64_t>(words));
      return word >= 0 && word <= UINT16_MAX;
    };
    const auto beat = [](std::int32_t step) {
      if (step % kBeatEvery != 0) return true;
      Send_Busy_Beat();  // and a look at the user's interrupt, every 256 steps
      return !Aborted();
    };
    std::int32_t k = 0, m = 0;
    if (right_groups <= groups) {
      // Each right group finds the left groups whose first word lies span
      // words before its key: the ones above that place are passed over
      // (they want keys above this one, which came before it), and the ones
      // at it take this group, the first with its key.
      for (; m < right_groups && k < groups && beat(m + 1); ++m) {
        std::uint64_t first = 0;
        if (!shifted(key_of(m), -span, first)) continue;
        k = Gallop(k, groups, [&](std::int32_t n) { return first_of(n) > first; });
        for (; k < groups && first_of(k) == first; ++k) keep(1 + k * lw, 1 + m * rw);
      }
    } else {
      // Each left group finds the first right group whose key lies span
      // words after its first word; the ones above that place are passed
      // over (the later left groups want places below it).
      for (; k < groups && m < right_groups && beat(k + 1); ++k) {
        std::uint64_t wanted = 0;
        if (!shifted(first_of(k), span, wanted)) continue;
        m = Gallop(m, right_groups, [&](std::int32_t n) { return key_of(n) > wanted; });
        if (m < right_groups && key_of(m) == wanted) keep(1 + k * lw, 1 + m * rw);
      }
    }
  } else {
    struct Group {
      Hit_Reference key;
      std::int32_t first;
    };
    std::vector<Group> right_groups;
    right_groups.reserve(static_cast<std::size_t>(right.Live_Count() / rw));
    for (std::int32_t g = 1; g + rw - 1 <= right.Live_Count(); g += rw) right_groups.push_back({Ref(right, g + rw - 1), g});
    std::sort(right_groups.begin(), right_groups.end(),
              [](const Group& a, const Group& b) { return Compare_References(a.key, b.key) == 0; });
    for (std::int32_t g = 1; g + lw - 1 <= left.Live_Count() && !Aborted(); g += lw) {
      Beat(g);
      Hit_Reference wanted;
      if (!wanted_after(g, wanted)) continue;
      const auto found = std::lower_bound(right_groups.begin(), right_groups.end(), wanted,
                                          [](const Group& a, const Hit_Reference& k) { return Compare_References(a.key, k) == 0; });
      if (found != right_groups.end() && found->key == wanted) keep(g, found->first);
    }
  }
  Append_Descending(result, std::move(kept_left), kept_right);
  result.group_width = static_cast<std::int16_t>(lw + rw);
  result.phrase_length = static_cast<std::int16_t>(left.phrase_length + right.phrase_length);
  Finish_Merge(left, right, result);
}

void Followed_By_Nearest(Rlist& left, Rlist& right) {
  if (Ignore_Common(left, right, false)) return;
  Rlist result;
  const std::int32_t lw = std::max<std::int16_t>(1, left.group_width);
  For_Common_Documents(left, right, [&](std::int32_t i, std::int32_t ie, std::int32_t j, std::int32_t je) {
    std::vector<Hit_Reference> rights = Slice(right, j, je);  // descending
    std::vector<std::vector<Hit_Reference>> groups;
    // Left groups from the end of the document (its smallest first).
    for (std::int32_t g = ie - lw; g >= i; g -= lw) {
      const Hit_Reference first = Ref(left, g + lw - 1);
      // The smallest remaining right reference at or above the group's first.
      auto nearest = rights.end();
      for (auto r = rights.begin(); r != rights.end(); ++r)
        if (Compare_References(*r, first) != 0) nearest = r;
      if (nearest == rights.end()) continue;
      std::vector<Hit_Reference> occurrence{*nearest};
      for (std::int32_t k = 0; k < lw; ++k) {
        const Hit_Reference l = Ref(left, g + k);
        if (k > 0 || !(l == *nearest)) occurrence.push_back(l);
      }
      rights.erase(nearest);
      groups.push_back(std::move(occurrence));
    }
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return Greater(a.front(), b.front()); });
    for (const auto& occurrence : groups)
      for (const Hit_Reference& r : occurrence) Append_Reference(result, r);
  });
  result.group_width = static_cast<std::int16_t>(lw + 1);
  Finish_Merge(left, right, result);
}

void Ordered_In_Document(Rlist& left, Rlist& right) {
  if (Ignore_Common(left, right, false)) return;
  FindState& find = Find();
  const bool chained = left.chain;
  Rlist result;
  Rlist next_chain;
  For_Common_Documents(left, right, [&](std::int32_t i, std::int32_t ie, std::int32_t j, std::int32_t je) {
    const Hit_Reference right_max = Ref(right, j);
    const Hit_Reference left_min = Ref(left, ie - 1);
    Hit_Reference floor{0, 0, 0};
    if (chained) {
      // The earliest right reference the previous "..." kept in this document.
      bool found = false;
      for (std::int32_t n = 1; n <= find.ordered_chain.Live_Count(); ++n) {
        if (find.ordered_chain.At(n).document == right_max.document) {
          floor = find.ordered_chain.At(n);
          found = true;
          break;
        }
      }
      if (!found || Greater(floor, right_max)) return;
    }
    std::vector<Hit_Reference> kept;
    Hit_Reference smallest_right{0, 0, 0};
    for (std::int32_t a = i; a < ie; ++a)
      if (Compare_References(Ref(left, a), right_max) != 2) kept.push_back(Ref(left, a));
    for (std::int32_t b = j; b < je; ++b) {
      const Hit_Reference r = Ref(right, b);
      if (Compare_References(r, left_min) == 0) continue;
      if (chained && !Greater(r, floor)) continue;
      kept.push_back(r);
      smallest_right = r;
    }
    if (smallest_right.document != 0) next_chain.Push(smallest_right);
    Append_Descending(result, std::move(kept));
  });
  Finish_Merge(left, right, result);
  find.ordered_chain = std::move(next_chain);
}

void Between_Labels(Rlist& start, Rlist& term, Rlist& end) {
  if (start.common) {
    Ordered_In_Document(term, end);
    Exchange_Rlists(start, term);
    return;
  }
  if (term.common) {
    Ordered_In_Document(start, end);
    return;
  }
  if (end.common) {
    Ordered_In_Document(start, term);
    return;
  }
  Rlist result;
  const std::int32_t sw = std::max<std::int16_t>(1, start.group_width);
  const std::int32_t tw = std::max<std::int16_t>(1, term.group_width);
  const std::int32_t ew = std::max<std::int16_t>(1, end.group_width);
  std::int32_t s = 1, t = 1, e = 1, step = 0;
  std::int32_t document = 0;
  bool open = false;
  Hit_Reference end_label{};
  std::vector<Hit_Reference> terms;
  auto head = [](const Rlist& list, std::int32_t n) { return n <= list.Live_Count() ? list.At(n) : Hit_Reference{0, 0, 0}; };
  while (!Aborted()) {
    Beat(++step);
    const Hit_Reference hs = head(start, s), ht = head(term, t), he = head(end, e);
    if (hs.document == 0 && ht.document == 0 && he.document == 0) break;
    // The cursor with the largest current reference moves.
    int which = 0;
    Hit_Reference top = hs;
    if (Greater(ht, top)) { which = 1; top = ht; }
    if (Greater(he, top)) { which = 2; top = he; }
    if (top.document != document) {
      document = top.document;
      open = false;
      terms.clear();
    }
    if (which == 2) {
      open = true;
      end_label = he;
      terms.clear();
      e += ew;
    } else if (which == 1) {
      if (open) terms.push_back(ht);
      t += tw;
    } else {
      if (open && !terms.empty()) {
        Append_Reference(result, end_label);
        for (const Hit_Reference& r : terms) Append_Reference(result, r);
        Append_Reference(result, hs);
      }
      open = false;
      terms.clear();
      s += sw;
    }
  }
  result.counter = static_cast<std::uint16_t>(start.counter + term.counter + end.counter);
  Exchange_Rlists(start, result);
  result.Free_Rlist();
  start.Clear_Rlist_Growable();
}

void Sort_Rlist_Tail(Rlist& list, std::int32_t first) {
  for (std::int32_t a = std::max(1, first); a < list.Live_Count(); ++a)
    for (std::int32_t b = list.Live_Count(); b > a; --b)
      if (Greater(list.At(b), list.At(b - 1))) std::swap(list.At(b), list.At(b - 1));
  list.score_stamp = 0;
}

void Apply_Rlist_Operator(const std::string& raw, Rlist& left, Rlist& right, bool from_host) {
  if (Aborted()) return;
  const std::string token = Upper_Case_String(raw);
  std::int32_t lower = 0, upper = 0;
  const int token_class = Classify_Query_Token(token);
  const bool ordered = token == "...";
  if (token_class == kClassWordNear && (token[0] == '/' || token.rfind("W/", 0) == 0)) {
    if (Parse_Proximity_Token(token, '/', lower, upper)) Word_Proximity(left, right, lower, false, upper);
  } else if (token_class == kClassParagraphNear) {
    if (Parse_Proximity_Token(token, '\\', lower, upper)) Paragraph_Proximity(left, right, lower, upper);
  } else if (token == "AND") {
    And_Rlists(left, right);
  } else if (ordered) {
    Ordered_In_Document(left, right);
  } else if (token == "..") {
    Followed_By_Nearest(left, right);
  } else if (token == "NOT") {
    Not_Rlists(left, right);
  } else if (token == "|") {
    Word_Proximity(left, right, left.phrase_length, true, left.phrase_length);
  } else if (token == "OR") {
    Or_Rlists(left, right);
  } else if (token == "XOR") {
    Xor_Rlists(left, right);
  } else if (token == "EXCEPT") {
    Except_Rlists(left, right);
  } else if (token == "IN") {
    Word_Proximity(left, right, -32000, false, 32000);
  } else if (token == "TO") {
    // Ranges are built by the evaluator.
  } else {
    if (!from_host) Raise_Internal_Error("HrMan20");
    return;
  }
  left.chain = ordered && !right.common;
}

}  // namespace brev::engine
