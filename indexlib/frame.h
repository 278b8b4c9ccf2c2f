// Library frame: the one lock, the per-thread workspaces and the error report.
//
// Invariants: every exported index operation holds `library_lock()` for its
// whole run, but index_next once the caller's slot is known (it reads only
// that workspace); a slot belongs to exactly one thread id (0 = free) and
// only that thread touches it; a thread's slots are released when the thread
// ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "recordio/recordio.h"
#include "vectors.h"

namespace brev::indexlib {

inline constexpr int kWorkspaceSlots = 99;
inline constexpr uint16_t kElementStep = 10;
inline constexpr uint16_t kElementLimit = 100;

enum ElementOp : int16_t { kOpSearch = 0, kOpAnd = 1, kOpOr = 2, kOpNot = 3 };
enum ElementState : int16_t { kStatePending = 2, kStateConsumed = 3 };

struct QueryTerm {
  int32_t kind = 0;
  std::string text;
  int16_t important = 0;
  std::vector<std::string> synonyms;
};

struct SearchElem {
  int16_t op = kOpSearch;
  std::vector<QueryTerm> terms;
  int16_t field = 0;
  int16_t phrase = 0;
  int16_t state = 0;
};

struct Options {
  int16_t sound_alike = 0;
  int16_t conflate = 0;
  int16_t min_word_length = 0;
  int16_t synonyms = 0;
};

struct Workspace {
  uint32_t owner = 0;
  FileControlBlock matr{};
  FileControlBlock word{};
  FileControlBlock thes{};
  std::unique_ptr<TermVector> scratch;
  std::vector<SearchElem> elems;  // size() is the capacity
  uint16_t nb_elems = 0;          // element the next operation fills
  std::vector<std::unique_ptr<TermVector>> stack;  // back() is the top
  uint64_t stack_generation = 0;  // changes with every push, pop and clear
  // The members of the top vector as index_estimate listed them, so that
  // the walk after an estimate reads the list instead of the bits again.
  // Valid while stack_generation and highest are those it was listed at.
  struct MemberList {
    uint64_t generation = ~uint64_t(0);
    int32_t highest = 0;
    std::vector<int32_t> members;
    size_t cursor = 0;  // index of the member after the last one returned
  } listed;
  Options options;
  int32_t highest = 0;
};

std::recursive_mutex& library_lock();
// The calling thread's id as the workspaces know it (never 0).
uint32_t current_thread_id();
// Slot numbers are 1 to 99; 0 means none.
int ws_alloc(uint32_t thread_id);
int ws_find(uint32_t thread_id);
void ws_free(uint32_t thread_id);
Workspace& workspace(int slot);
// The caller's slot or 0 (ws_find for the calling thread, remembered).
int caller_slot();
// The caller's slot when caller_slot() has found it and nothing released it
// since, else 0; needs no lock, as only the calling thread sets it.
int known_caller_slot();

void free_search_elems(Workspace& ws);
// True while the query program has room for one more element.
inline bool has_free_element(const Workspace& ws) { return ws.nb_elems < ws.elems.size(); }
// Advances the query program after element nb_elems was filled: 0 or -1.
int next_search_elem(Workspace& ws);

// Terms searched since the last index_start: one count for the whole library,
// not one per workspace, read and changed only under library_lock().
void reset_term_count();
void count_term();
int32_t get_term_count();
// Set by the stop window from any thread; read by the prefix scans.
extern std::atomic<int16_t> stop_requested;

enum : unsigned { kMbOk = 0, kMbOkCancel = 1 };
// Keeps the text for GetError and shows it when DisplayErrors is on.
int show_error(const char* text, const char* caption, unsigned style);
// A trace line of the library (record library channel 2).
void trace_line(const char* text);
// True when trace lines reach the file: a line built from data is built only then.
bool tracing();
bool display_errors();
// BREVWIN.INI [DEBUG] DisplayErrors is "Y" or "y"; read once at load.
bool load_display_errors();
void set_display_errors(bool on);

}  // namespace brev::indexlib
