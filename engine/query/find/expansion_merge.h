// The OR of an expansion's lists into its result. A wide expansion (a
// prefix of hundreds of keys) gathers its keys' references in batches; each
// batch, sorted, is ORed into the result. Here the batches wait unsorted and
// go into the result in one union at the end: no batch is sorted on its own
// and no list is merged into another, and the answer and the result's
// header are what sorting each batch and ORing the lists in turn give.
#pragma once

#include <span>
#include <vector>

#include "engine/query/find/rlist.h"

namespace brev::engine {

// Pushes into `into` (a fresh list) every reference of the lists (each in
// any order) once, in descending order, which is what sorting each list and
// ORing them in turn gives where no reference is held twice; `into` gets the
// sum of their counters, and the lists are freed. False, with nothing done,
// where a reference is held twice (ORed in turn, the list holding it most
// often says how often it is kept) or the documents lie too far apart to be
// sorted by counting (over 16 million apart).
bool Union_Of_Lists(std::span<Rlist* const> lists, Rlist& into);

// ORs lists into a result as Or_Rlists would one after another. The merges
// wait and are done at once by Union_Of_Lists when the last list has come
// (or when an interrupt or an error is raised: pending lists are then
// completed as they were before it, and later lists merged in turn). A
// curfew (which must end the merges where it would have) and lists that do
// not descend take the merges one after another.
class Deferred_Or {
 public:
  explicit Deferred_Or(Rlist& result);
  ~Deferred_Or() { Resolve(); }
  Deferred_Or(const Deferred_Or&) = delete;
  Deferred_Or& operator=(const Deferred_Or&) = delete;

  // ORs a list into the result; the caller resets it afterwards.
  void Or(Rlist& list);
  // ORs a batch as sorting it (Sort_Rlist, then Remove_Duplicate_References
  // when `once`) and then Or would; the caller resets it afterwards.
  void Or_Batch(Rlist& batch, bool once);
  // Where Finish_Expansion would OR its last batch, sorted, into the result
  // after the merges that wait, the batch joins them; true when it has
  // (the caller's batch is then empty).
  bool Take_Last_Batch(Rlist& batch, bool once);
  // Does the merges that wait.
  void Resolve();

 private:
  struct Waiting {
    Rlist list;
    bool once = false;
    bool sorted = true;
  };
  void Sort_Waiting(Waiting& waiting);

  Rlist& result_;
  bool deferring_;
  // The first waiting list stands for the result, which was empty (or
  // common) when it came: ORed alone, it takes the result's place.
  bool first_replaces_result_ = false;
  std::vector<Waiting> pending_;  // not empty or common; each descending or a batch
};

}  // namespace brev::engine
