// Result stack and set operations. AND works on the raw bytes; OR and NOT
// rebuild their result from the members up to the highest record, so that a
// false hit of one operand cannot be made from bits of the other.
//
// Members are never missed but may be false, so NOT cannot drop a member of
// its first operand because it tests as a member of the second: that test
// proves nothing. NOT keeps every member of the first operand, and the
// re-check, which evaluates the NOT against the record's words, drops what
// does hold the second.
#include "result_stack.h"

#include <algorithm>

#include <new>

#include "brantel32/brantel32.h"

namespace brev::indexlib {

void push_vector(Workspace& ws, const TermVector& v) {
  ws.stack.push_back(std::make_unique<TermVector>(v));
  ++ws.stack_generation;
}

int pop_vector(Workspace& ws, TermVector* destination) {
  if (ws.stack.empty()) {
    if (destination) destination->fill(0);
    return 0;
  }
  if (destination) *destination = *ws.stack.back();
  ws.stack.pop_back();
  ++ws.stack_generation;
  return 1;
}

void clear_vector_stack(Workspace& ws) {
  ws.stack.clear();
  ++ws.stack_generation;
}

namespace {

// Lists the members of the top vector for the walk that usually follows an
// estimate; the count. Without memory for the list the walk reads the bits.
int32_t list_members(Workspace& ws) {
  Workspace::MemberList& list = ws.listed;
  list.generation = ~uint64_t(0);
  try {
    list.members.clear();
    for_each_member(*ws.stack.back(), ws.highest, [&list](int32_t r) { list.members.push_back(r); });
  } catch (const std::bad_alloc&) {
    list.members = {};
    return vector_count(*ws.stack.back(), ws.highest);
  }
  list.generation = ws.stack_generation;
  list.highest = ws.highest;
  list.cursor = 0;
  return int32_t(list.members.size());
}

// The member of the top vector after r, or 0: from the list while it is
// valid (in one step when r is the member it returned last), else the bits.
int32_t listed_member_after(Workspace& ws, int32_t r) {
  Workspace::MemberList& list = ws.listed;
  if (list.generation != ws.stack_generation || list.highest != ws.highest) return vector_next(*ws.stack.back(), r);
  const std::vector<int32_t>& m = list.members;
  size_t at = list.cursor;
  if (!(at > 0 && at <= m.size() && m[at - 1] == r)) at = size_t(std::upper_bound(m.begin(), m.end(), r) - m.begin());
  if (at >= m.size()) return 0;
  list.cursor = at + 1;
  return m[at];
}

// Runs one set operation on the two top vectors of the caller's stack and
// records it in the query program.
template <typename Combine>
short set_operation(ElementOp op, Combine combine) {
  std::lock_guard guard(library_lock());
  const int slot = caller_slot();
  if (slot == 0) return -1;
  Workspace& ws = workspace(slot);
  if (ws.stack.size() < 2 || !has_free_element(ws)) return -1;
  try {
    combine(ws, *ws.stack[ws.stack.size() - 2], *ws.stack.back());
  } catch (const std::bad_alloc&) {
    return -1;
  }
  SearchElem& elem = ws.elems[ws.nb_elems];
  elem.op = op;
  elem.terms.clear();
  elem.state = kStatePending;
  return next_search_elem(ws) == 0 ? 0 : -1;
}

}  // namespace

}  // namespace brev::indexlib

using namespace brev::indexlib;

extern "C" short index_and(void) {
  return set_operation(kOpAnd, [](Workspace& ws, TermVector& below, const TermVector& top) {
    vector_and_bytes(below.data(), top.data(), kVectorBytes);
    pop_vector(ws, nullptr);
  });
}

extern "C" short index_or(void) {
  return set_operation(kOpOr, [](Workspace& ws, TermVector& below, const TermVector& top) {
    vector_or(below, top, *ws.scratch, ws.highest);
    pop_vector(ws, nullptr);
  });
}

extern "C" short index_not(void) {
  return set_operation(kOpNot, [](Workspace& ws, TermVector& below, const TermVector&) {
    ws.scratch->fill(0);
    vector_add_members(below, *ws.scratch, ws.highest);
    pop_vector(ws, nullptr);
    pop_vector(ws, nullptr);
    push_vector(ws, *ws.scratch);
  });
}

extern "C" short index_estimate(int32_t* count) {
  std::lock_guard guard(library_lock());
  const int slot = caller_slot();
  if (slot == 0) return -1;
  Workspace& ws = workspace(slot);
  if (get_term_count() == 0) {
    if (count) *count = 0;
    return -1;
  }
  try {
    pop_vector(ws, ws.scratch.get());
    push_vector(ws, *ws.scratch);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (count) *count = list_members(ws);
  return 0;
}

extern "C" short index_next(int32_t* record) {
  // The walk calls this once per hit: with its slot known, the caller reads
  // its own workspace, which no other thread touches, without the lock.
  std::unique_lock<std::recursive_mutex> guard;
  int slot = known_caller_slot();
  if (slot == 0) {
    guard = std::unique_lock(library_lock());
    slot = caller_slot();
  }
  if (slot == 0 || record == nullptr) return -1;
  Workspace& ws = workspace(slot);
  if (ws.stack.empty()) return -1;
  const int32_t next = listed_member_after(ws, *record);
  if (next == 0 || next > ws.highest) {
    *record = 0;
    return -1;
  }
  *record = next;
  return 0;
}
