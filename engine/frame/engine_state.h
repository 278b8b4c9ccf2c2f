// The engine's state.
//
// Every value the engine keeps between calls belongs to one engine instance.
// There are no engine globals: the state of an instance is one EngineState
// record, and `State()` is the record of the instance that is current. The
// instance table (instances.h) owns the records: slot 0 keeps the pristine
// record made at library start, slots 1-128 the instances in use. Loading
// instance 0 gives a fresh working copy of the pristine record that is never
// saved back, so every new instance starts from the library-start state and
// never from another instance's settings.
//
// The frame's own values are plain members. Each later unit keeps its values
// in a part of its own: a copyable struct derived from StatePart<T>, reached
// with `State().Part<T>()` and created from its default constructor the first
// time an instance asks for it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brev::engine {

inline constexpr int kMessageAreaSize = 240;
inline constexpr int kMaxInstances = 128;
inline constexpr int kHostBlockSize = 256;

// Base of the per-unit parts of the state. Parts are copied only when a new
// instance is started from the pristine record.
class StatePartBase {
 public:
  virtual ~StatePartBase() = default;
  virtual std::unique_ptr<StatePartBase> Clone() const = 0;
};

template <class T>
class StatePart : public StatePartBase {
 public:
  std::unique_ptr<StatePartBase> Clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }
};

// The parts of one state; copying the list copies every part.
class StatePartList {
 public:
  StatePartList() = default;
  StatePartList(const StatePartList& other);
  StatePartList& operator=(const StatePartList&) = delete;

  template <class T>
  T& Get(std::size_t slot) {
    if (slot >= parts_.size()) parts_.resize(slot + 1);
    if (!parts_[slot]) parts_[slot] = std::make_unique<T>();
    return static_cast<T&>(*parts_[slot]);
  }

 private:
  std::vector<std::unique_ptr<StatePartBase>> parts_;
};

// Called with the address of a NUL-terminated text (fatal errors).
using ErrorCallback = void (*)(const char* text);

struct EngineState {
  EngineState();
  EngineState(const EngineState& other) = default;
  EngineState& operator=(const EngineState&) = delete;

  // --- instance ---
  int16_t instance_number = 0;
  bool instance_open = false;
  std::string engine_folder;          // Windows form, ends with "\" when set
  int32_t host_window = 0;            // 0: no host window, nothing is sent
  uint32_t window_message = 256;      // message number of host records and busy beats
  std::vector<uint8_t> host_block;    // the THostMessage block (256 bytes while allocated)
  int32_t wait_cursor = 0;            // handle of the wait cursor, 0 until loaded

  // --- message area and abort ---
  std::array<char, kMessageAreaSize> message_area{};
  uint8_t abort_flag = 0;

  // --- reporting settings ---
  bool message_boxes = true;
  ErrorCallback error_callback = nullptr;
  bool fatal_time_stamp = false;
  bool prefix_every_code = false;     // the batch-report flag of the settings parser

  // --- busy beat ---
  int32_t busy_window = 0;            // set by finds and sorts for the length of the call
  int64_t last_beat_ms = 0;
  std::vector<uint8_t> busy_block;    // the find's 256-byte shared buffer

  // --- code pages, case and language ---
  uint8_t language = 0;               // 0 European .. 6 Arabic (the open index's)
  uint16_t ansi_code_page = 1252;
  std::array<uint8_t, 128> oem_to_ansi{};   // codes 128..255
  std::array<uint8_t, 128> upper_table{};   // table A, codes 128..255
  uint8_t date_order = 0;             // 0 month-day-year, 1 day-month-year, 2 year-month-day
  bool native_long_names = false;     // directory search gives long names
  int16_t dos_error = 0;              // result of the last directory search step
  bool com_initialised = false;

  template <class T>
  T& Part();

 private:
  static std::size_t NextPartSlot();
  template <class T>
  static std::size_t PartSlot() {
    static const std::size_t slot = NextPartSlot();
    return slot;
  }
  StatePartList parts_;
};

template <class T>
T& EngineState::Part() {
  return parts_.Get<T>(PartSlot<T>());
}

namespace detail {
// The current instance's state once the instance table exists; the table is
// made on first use.
extern EngineState* current_state;
EngineState& Make_Instance_Table();
}  // namespace detail

// The state of the current instance (the working copy of the pristine state
// while no instance is current). Inline: every engine call asks for it often.
inline EngineState& State() {
  EngineState* const state = detail::current_state;
  return state != nullptr ? *state : detail::Make_Instance_Table();
}

}  // namespace brev::engine
