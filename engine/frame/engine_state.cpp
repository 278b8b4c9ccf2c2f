/*
 * Sets up a new engine state, copies its parts and numbers their slots.
 */
#include "engine/frame/engine_state.h"

#include <atomic>

#include "engine/frame/code_pages.h"

namespace brev::engine {

EngineState::EngineState() {
  message_area.fill(' ');
  message_area[0] = '\0';
  Load_Builtin_Code_Tables(*this);
}

StatePartList::StatePartList(const StatePartList& other) {
  parts_.reserve(other.parts_.size());
  // Empty slots stay empty, so that each part keeps its index in the copy.
  for (const auto& part : other.parts_) parts_.push_back(part ? part->Clone() : nullptr);
}

std::size_t EngineState::NextPartSlot() {
  // Shared by all instances: a slot number belongs to a part type.
  static std::atomic<std::size_t> next{0};
  return next++;
}

}  // namespace brev::engine
