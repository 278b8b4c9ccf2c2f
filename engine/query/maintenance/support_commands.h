// SUPPORT: checks, dumps and reports of an index for support staff, and the
// corrupt flag of its header. Every result is a message line; damage is
// reported, never repaired, and every walk stays inside the blocks it reads.
#pragma once

#include "engine/frame/parameters.h"

namespace brev::engine {

// The environment switch under which the fault-injection words RUNERROR and
// MAKEAV act; without it they are unknown words (310).
inline constexpr char kSupportTestSwitch[] = "OMBREL_SUPPORT_TESTS";

// The command (its words are the dispatcher's: SUPPORT, the word, arguments).
void Support_Command(const ParameterList& parameters);

}  // namespace brev::engine
