// Tarq_Multiplex: the engine's general-purpose entry, one function that sets
// options and answers queries by a numeric code.
//
// The two cells p1 and p2 are pointer-wide, because several codes pass the
// address of a caller buffer in them; codes that exchange numbers read and
// write them as plain integers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

extern "C" void Tarq_Multiplex(int16_t code, intptr_t* p1, intptr_t* p2, char* message_buffer);

namespace brev::engine {

inline constexpr int kMultiplexCodes = 126;  // codes 0..125 go through the table

// The codes of the table that act; every other code of 0..125 does nothing.
// Each is registered by the one unit that owns its work.
inline constexpr std::array<int, 66> kActingMultiplexCodes = {
    1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
    25, 26, 27, 28, 29, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 45, 46, 49, 50, 101,
    102, 103, 104, 105, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 118, 119, 120, 121, 122, 123, 124, 125};

using MultiplexHandler = std::function<void(intptr_t* p1, intptr_t* p2)>;

// The unit that owns a code's work registers its handler here at engine
// start-up (Start_Engine); a code without a handler does nothing but the
// entry and exit steps. The multiplex test checks that every acting code is
// registered once, so a registration left out of the start-up is caught.
void Register_Multiplex_Code(int code, MultiplexHandler handler);
bool Multiplex_Code_Registered(int code);
// How often a code was registered: 1 for an acting code, 0 for the others.
int Multiplex_Registrations(int code);
// Runs the code's handler; a code outside the table or without one does nothing.
void Run_Multiplex_Code(int code, intptr_t* p1, intptr_t* p2);

// Called once at engine start-up. The codes whose work lies in the frame and the index store.
void Register_Store_Multiplex_Codes();

}  // namespace brev::engine
