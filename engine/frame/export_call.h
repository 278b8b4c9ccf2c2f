// The frame every export runs its work in: the engine lock, the entry step
// that clears the message area and the exit step that hands it to the host.
#pragma once

#include <mutex>

#include "engine/frame/errors.h"
#include "engine/frame/instances.h"

namespace brev::engine {

template <class Work>
void Export_Call(char* message_buffer, Work work) {
  std::lock_guard<std::recursive_mutex> guard(Engine_Lock());
  Begin_Export_Call();
  work();
  End_Export_Call(message_buffer);
}

}  // namespace brev::engine
