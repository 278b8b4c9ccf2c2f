// Tarq_Multiplex: the engine's general-purpose entry, one function that sets
// options and answers queries by a numeric code.
//
// The two cells p1 and p2 are pointer-wide, because several codes pass the
// address of a caller buffer in them; codes that exchange numbers read and
// write them as plain integers.
#pragma once

#include <cstdint>
#include <functional>

extern "C" void Tarq_Multiplex(int16_t code, intptr_t* p1, intptr_t* p2, char* message_buffer);

namespace brev::engine {

inline constexpr int kMultiplexCodes = 126;  // codes 0..125 go through the table

using MultiplexHandler = std::function<void(intptr_t* p1, intptr_t* p2)>;

// Units whose Parts own a code install its handler here; a code without a
// handler does nothing but the entry and exit steps.
void Register_Multiplex_Code(int code, MultiplexHandler handler);
bool Multiplex_Code_Registered(int code);

}  // namespace brev::engine
