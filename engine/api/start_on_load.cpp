// Starts the engine when the program or library that holds this unit loads:
// libombrel.so, and the tests and tools that link the engine's libraries
// directly. It is compiled into each of them rather than archived, so it
// cannot be left out of a link.
#include "engine/api/engine_start.h"

namespace {

[[maybe_unused]] const bool kEngineStarted = (brev::engine::Start_Engine(), true);

}  // namespace
