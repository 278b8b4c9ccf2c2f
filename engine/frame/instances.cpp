/*
 * Keeps complete engine states in a table and switches between them by repointing
 * detail::current_state. Allocate_Instance turns the loaded state into a numbered slot, and
 * Free_Instance goes back to a copy of slot 0 before it drops the slot. Load_Instance moves only
 * the pointer; the current number is separate and its caller has to set it.
 */
#include "engine/frame/instances.h"

#include <array>
#include <memory>
#include <string>

#include "engine/frame/engine_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/message_box.h"
#include "engine/frame/process_exit.h"

namespace brev::engine {

// Constant-initialised: null until the instance table is first made.
EngineState* detail::current_state = nullptr;

namespace {

struct InstanceTable {
  // Library start: the state reached by the units' own initialisation is
  // the pristine state of slot 0, and a working copy of it is loaded.
  InstanceTable() {
    working = std::make_unique<EngineState>();
    detail::current_state = working.get();
    slots[0] = std::make_unique<EngineState>(*working);
  }

  // One entry more than kMaxInstances, so instance numbers index it directly; a null entry is a
  // free slot.
  std::array<std::unique_ptr<EngineState>, kMaxInstances + 1> slots;
  std::unique_ptr<EngineState> working;  // loaded while the current number is 0
  int16_t current_number = 0;
};

InstanceTable& Instance_Table() {
  static InstanceTable table;
  return table;
}

// Loads a state as the current one.
void Make_Current(EngineState* state) { detail::current_state = state; }

}  // namespace

EngineState& detail::Make_Instance_Table() {
  Instance_Table();
  return *current_state;
}

std::recursive_mutex& Engine_Lock() {
  static std::recursive_mutex lock;
  return lock;
}

// lock_ is declared before buffer_ and is taken before the entry steps run.
ExportCall::ExportCall(char* buffer) : lock_(Engine_Lock()), buffer_(buffer) { Begin_Export_Call(); }

// The body runs before lock_ is destroyed, so the exit steps still hold the engine lock.
ExportCall::~ExportCall() { End_Export_Call(buffer_); }

int16_t Current_Instance() { return Instance_Table().current_number; }

void Save_Instance(int16_t n) {
  InstanceTable& table = Instance_Table();
  if (n < 0 || n > kMaxInstances) {
    Raise_Internal_Error("W95Inst-03/" + std::to_string(n));
    return;
  }
  if (n != 0 && n == table.current_number) return;  // the record is the live state
  table.slots[n] = std::make_unique<EngineState>(State());
}

bool Load_Instance(int16_t n) {
  InstanceTable& table = Instance_Table();
  if (n < 0 || n > kMaxInstances || !table.slots[n]) {
    Raise_Internal_Error("W95Inst-03/" + std::to_string(n));
    return false;
  }
  if (n == 0) {
    // The assignment frees the former working copy, which current_state may still point at, so
    // Make_Current has to follow at once.
    table.working = std::make_unique<EngineState>(*table.slots[0]);
    Make_Current(table.working.get());
  } else {
    Make_Current(table.slots[n].get());
  }
  return true;
}

int16_t Find_Free_Instance() {
  const InstanceTable& table = Instance_Table();
  for (int16_t n = 1; n <= kMaxInstances; ++n) {
    if (!table.slots[n]) return n;
  }
  return 0;
}

void Allocate_Instance() {
  InstanceTable& table = Instance_Table();
  const int16_t n = Find_Free_Instance();
  if (n == 0) {
    if (State().message_boxes) {
      Show_Message_Box("TARQ32.DLL is being used by too many program instances", "", kBoxOk);
    }
    End_Host_Process(kFatalExitCode);
  }
  // The working copy is moved, so its address stays the same and references into it remain good.
  // From number 0 the first call fills slot 1 this way; a second call while 1 is current copies
  // slot 1's state into slot 2, because slot 1 still owns its own.
  if (table.current_number == 0 && table.working) {
    table.slots[n] = std::move(table.working);
  } else {
    table.slots[n] = std::make_unique<EngineState>(State());
  }
  Make_Current(table.slots[n].get());
  table.current_number = n;
}

void Free_Instance() {
  InstanceTable& table = Instance_Table();
  if (table.current_number == 0) {
    Raise_Internal_Error("W95Inst-01");
    return;
  }
  const int16_t former = table.current_number;
  // Slot 0 is loaded before the reset, so current_state has left the slot when its state is
  // destroyed. The number is kept in `former` and set to 0 last, as Load_Instance does not touch
  // it.
  Load_Instance(0);
  table.slots[former].reset();
  table.current_number = 0;
}

bool Instance_In_Use(int16_t n) { return n >= 1 && n <= kMaxInstances && Instance_Table().slots[n] != nullptr; }

int Instances_In_Use() {
  const InstanceTable& table = Instance_Table();
  int count = 0;
  for (int n = 1; n <= kMaxInstances; ++n) count += table.slots[n] != nullptr;
  return count;
}

void Set_Current_Instance_Number(int16_t n) { Instance_Table().current_number = n; }

}  // namespace brev::engine
