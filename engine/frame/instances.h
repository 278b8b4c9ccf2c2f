// The instance table: slot 0 keeps the pristine state of library start,
// slots 1-128 the instances in use. The current number is outside every
// state; 0 means a working copy of the pristine state is loaded, which is
// never saved back.
#pragma once

#include <cstdint>
#include <mutex>

namespace brev::engine {

int16_t Current_Instance();
// Puts the current state into slot n: the live record when n is the current
// instance, otherwise a copy of it.
void Save_Instance(int16_t n);
// Makes slot n's state current (a fresh copy of the pristine state for 0);
// an empty slot or a number outside 0..128 is the fatal "W95Inst-03/" error.
bool Load_Instance(int16_t n);
int16_t Find_Free_Instance();
// Gives the loaded state a free slot and makes it current; a full table
// shows its box and ends the process (exit code 16).
void Allocate_Instance();
// Frees the current slot and loads the pristine state ("W95Inst-01" at 0).
void Free_Instance();
bool Instance_In_Use(int16_t n);
// Number of instances in use.
int Instances_In_Use();
// Sets the current number after a Load_Instance.
void Set_Current_Instance_Number(int16_t n);

// Every export holds this lock; it is recursive because the host may call
// Interrupt_Processing from inside a message the running export sends.
std::recursive_mutex& Engine_Lock();

// One export call: holds the engine lock and runs the entry steps; the exit
// steps copy the message area to the caller's buffer when the call ends (a
// null buffer drops the message).
class ExportCall {
 public:
  explicit ExportCall(char* buffer);
  ~ExportCall();
  ExportCall(const ExportCall&) = delete;
  ExportCall& operator=(const ExportCall&) = delete;

 private:
  std::lock_guard<std::recursive_mutex> lock_;
  char* buffer_;
};

}  // namespace brev::engine
