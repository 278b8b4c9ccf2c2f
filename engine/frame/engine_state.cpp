#include "engine/engine_state.h"

#include <atomic>

#include "engine/code_pages.h"

namespace brev::engine {

EngineState::EngineState() {
  message_area.fill(' ');
  message_area[0] = '\0';
  Load_Builtin_Code_Tables(*this);
}

EngineState::EngineState(const EngineState& other)
    : instance_number(other.instance_number),
      instance_open(other.instance_open),
      engine_folder(other.engine_folder),
      host_window(other.host_window),
      window_message(other.window_message),
      host_block(other.host_block),
      wait_cursor(other.wait_cursor),
      message_area(other.message_area),
      abort_flag(other.abort_flag),
      message_boxes(other.message_boxes),
      error_callback(other.error_callback),
      fatal_time_stamp(other.fatal_time_stamp),
      prefix_every_code(other.prefix_every_code),
      busy_window(other.busy_window),
      last_beat_ms(other.last_beat_ms),
      busy_block(other.busy_block),
      language(other.language),
      ansi_code_page(other.ansi_code_page),
      oem_to_ansi(other.oem_to_ansi),
      upper_table(other.upper_table),
      date_order(other.date_order),
      native_long_names(other.native_long_names),
      dos_error(other.dos_error),
      com_initialised(other.com_initialised) {
  parts_.reserve(other.parts_.size());
  for (const auto& part : other.parts_) parts_.push_back(part ? part->Clone() : nullptr);
}

EngineState::~EngineState() = default;

std::size_t EngineState::NextPartSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

}  // namespace brev::engine
