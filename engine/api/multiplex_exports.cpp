// The multiplex export: one entry for the engine's numbered switches and
// queries, each code's work registered by the unit that owns it.
#include <cstdint>
#include <mutex>

#include "engine/frame/engine_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/instances.h"
#include "engine/frame/multiplex.h"

using namespace brev::engine;

extern "C" void Tarq_Multiplex(int16_t code, intptr_t* p1, intptr_t* p2, char* message_buffer) {
  std::lock_guard<std::recursive_mutex> guard(Engine_Lock());
  if (code == 1010) {  // before everything else: the message buffer is not touched
    State().message_boxes = p1 != nullptr && *p1 != 0;
    return;
  }
  Begin_Export_Call();
  Run_Multiplex_Code(code, p1, p2);
  End_Export_Call(message_buffer);
}
