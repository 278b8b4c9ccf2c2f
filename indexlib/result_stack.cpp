// Result stack and set operations. AND works on the raw bytes; OR and NOT
// rebuild their result from the members up to the highest record, so that a
// false hit of one operand cannot be made from bits of the other.
#include "result_stack.h"

#include <new>

#include "brantel32/brantel32.h"

namespace brev::indexlib {

void push_vector(Workspace& ws, const TermVector& v) { ws.stack.push_back(std::make_unique<TermVector>(v)); }

int pop_vector(Workspace& ws, TermVector* destination) {
  if (ws.stack.empty()) {
    if (destination) destination->fill(0);
    return 0;
  }
  if (destination) *destination = *ws.stack.back();
  ws.stack.pop_back();
  return 1;
}

void clear_vector_stack(Workspace& ws) { ws.stack.clear(); }

namespace {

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
  return set_operation(kOpNot, [](Workspace& ws, TermVector& below, const TermVector& top) {
    ws.scratch->fill(0);
    vector_and_not(below, top, *ws.scratch, ws.highest);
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
  if (count) *count = vector_count(*ws.scratch, ws.highest);
  return 0;
}

extern "C" short index_next(int32_t* record) {
  std::lock_guard guard(library_lock());
  const int slot = caller_slot();
  if (slot == 0 || record == nullptr) return -1;
  Workspace& ws = workspace(slot);
  if (ws.stack.empty()) return -1;
  const int32_t next = vector_next(*ws.stack.back(), *record);
  if (next == 0 || next > ws.highest) {
    *record = 0;
    return -1;
  }
  *record = next;
  return 0;
}
