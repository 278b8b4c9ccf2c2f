// Library frame: load-time settings, the lock, the workspace table, the
// query-program array of each workspace, and the error report.
//
// Invariants: the lock guards the table, every workspace, the important-word
// list, the term count and the shared scratch data; `last_error_text` and
// `stop_requested` are written without it. A workspace slot is released by
// `index_close` or, failing that, when its thread ends.
#include "frame.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "brantel32/brantel32.h"
#include "helper_threads.h"
#include "trace.h"

namespace brev::indexlib {

namespace {

std::recursive_mutex g_lock;
Workspace g_slots[kWorkspaceSlots + 1];  // slot 0 is never handed out
int32_t g_term_count = 0;

std::mutex g_error_mutex;
char g_last_error[1000] = "";
brantel32_message_box g_message_box = nullptr;

bool g_display_errors = load_display_errors();

std::atomic<uint32_t> g_next_thread_id{1};

// The calling thread's slot as ws_find gives it; -1 until looked up. Only the
// owning thread allocates or frees its slots, and it resets this when it does.
thread_local int t_caller_slot = -1;

// Releases the thread's slots when the thread ends, so that threads which
// never call index_close cannot exhaust the table.
struct ThreadSlots {
  uint32_t id = g_next_thread_id.fetch_add(1);
  ~ThreadSlots() {
    std::lock_guard guard(g_lock);
    for (int slot = ws_find(id); slot != 0; slot = ws_find(id)) {
      Workspace& ws = g_slots[slot];
      free_search_elems(ws);
      ws = Workspace{};
    }
    t_caller_slot = -1;
  }
};

}  // namespace

std::atomic<int16_t> stop_requested{0};

std::recursive_mutex& library_lock() { return g_lock; }

uint32_t current_thread_id() {
  thread_local ThreadSlots self;
  return self.id;
}

int caller_slot() {
  if (t_caller_slot < 0) t_caller_slot = ws_find(current_thread_id());
  return t_caller_slot;
}

int known_caller_slot() { return t_caller_slot > 0 ? t_caller_slot : 0; }

int ws_alloc(uint32_t thread_id) {
  if (thread_id == current_thread_id()) t_caller_slot = -1;
  for (int slot = 1; slot <= kWorkspaceSlots; ++slot)
    if (g_slots[slot].owner == 0) {
      g_slots[slot].owner = thread_id;
      return slot;
    }
  return 0;
}

int ws_find(uint32_t thread_id) {
  for (int slot = 1; slot <= kWorkspaceSlots; ++slot)
    if (g_slots[slot].owner == thread_id) return slot;
  return 0;
}

void ws_free(uint32_t thread_id) {
  if (thread_id == current_thread_id()) t_caller_slot = -1;
  if (int slot = ws_find(thread_id)) g_slots[slot].owner = 0;
}

Workspace& workspace(int slot) { return g_slots[slot]; }

void free_search_elems(Workspace& ws) {
  for (SearchElem& e : ws.elems) e.terms.clear();
  ws.nb_elems = 0;
}

int next_search_elem(Workspace& ws) {
  ++ws.nb_elems;
  if (ws.nb_elems < ws.elems.size()) return 0;
  if (ws.nb_elems > kElementLimit) {
    show_error("index_start() not used", "Error", kMbOkCancel);
    return -1;
  }
  try {
    ws.elems.resize(ws.elems.size() + kElementStep);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

void reset_term_count() { g_term_count = 0; }
void count_term() { ++g_term_count; }
int32_t get_term_count() { return g_term_count; }

bool display_errors() { return g_display_errors; }
void set_display_errors(bool on) { g_display_errors = on; }

int show_error(const char* text, const char* caption, unsigned style) {
  if (text == nullptr || text[0] == '\0') return 1;
  if (g_display_errors) {
    if (g_message_box)
      g_message_box(text, caption ? caption : "", style);
    else
      std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text);
  }
  std::lock_guard guard(g_error_mutex);
  std::snprintf(g_last_error, sizeof g_last_error, "%s", text);
  return 1;
}

void trace_line(const char* text) { TRACE_Msg2(text); }
bool tracing() { return TRACE_IsEnabled(2) != 0; }

}  // namespace brev::indexlib

using namespace brev::indexlib;

extern "C" short index_open(const FileControlBlock* matr, const FileControlBlock* word,
                            const FileControlBlock* thes) {
  std::lock_guard guard(library_lock());
  trace_line("index open start");
  const int slot = ws_alloc(current_thread_id());
  if (slot == 0) {
    trace_line("index_open :no more workspaces available.");
    return -1;
  }
  Workspace& ws = workspace(slot);
  std::memcpy(&ws.matr, matr, sizeof ws.matr);
  std::memcpy(&ws.word, word, sizeof ws.word);
  std::memcpy(&ws.thes, thes, sizeof ws.thes);
  try {
    ws.scratch = std::make_unique<TermVector>();
    ws.scratch->fill(0);
    ws.elems.assign(kElementStep, SearchElem{});
  } catch (const std::bad_alloc&) {
    ws = Workspace{};  // the slot is free again
    t_caller_slot = -1;
    return -1;
  }
  start_helper_threads();
  return 0;
}

extern "C" short index_close(void) {
  std::lock_guard guard(library_lock());
  if (int slot = caller_slot()) {
    Workspace& ws = workspace(slot);
    free_search_elems(ws);
    ws = Workspace{};  // frees the elements, the scratch vector and the stack
    t_caller_slot = -1;
  }
  return 0;
}

extern "C" short GetError(char* text, short capacity) {
  if (text != nullptr && capacity > 0) {
    std::lock_guard guard(g_error_mutex);
    std::snprintf(text, size_t(capacity), "%s", g_last_error);
  }
  return 0;
}

extern "C" void index_set_message_box(brantel32_message_box box) { g_message_box = box; }

namespace {
// The window messages the stop window answers.
enum : uint32_t {
  kWmCreate = 0x0001, kWmDestroy = 0x0002, kWmSetFocus = 0x0007, kWmPaint = 0x000F,
  kWmKeyDown = 0x0100, kWmCommand = 0x0111,
};
constexpr uintptr_t kCancelId = 2;
}  // namespace

// The stop window's procedure. This library creates no such window; the
// Cancel command is what matters: it stops a running prefix scan.
extern "C" int32_t DLLBaseWnd(int32_t, uint32_t message, uintptr_t wparam, intptr_t) {
  switch (message) {
    case kWmCommand:
      if ((wparam & 0xFFFF) == kCancelId) stop_requested = 1;
      return 0;
    case kWmCreate: case kWmDestroy: case kWmSetFocus: case kWmPaint: case kWmKeyDown:
    default:
      return 0;
  }
}
