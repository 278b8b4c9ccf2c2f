// The engine's clock: whole 55 ms ticks since the system started, and the
// wall clock that file stamps are compared with.
#pragma once

#include <cstdint>

namespace brev::engine {

using MillisecondSource = int64_t (*)();

// Replaces the millisecond source (monotonic since boot by default); returns
// the previous one. Tests drive the busy beat and waits with it.
MillisecondSource Set_Millisecond_Source(MillisecondSource source);

using NanosecondSource = int64_t (*)();

// Replaces the wall-clock source (CLOCK_REALTIME in nanoseconds by default);
// returns the previous one. Tests let file stamps age with it.
NanosecondSource Set_Wall_Clock_Source(NanosecondSource source);
// The wall clock in nanoseconds since the epoch, as file stamps count.
int64_t Wall_Clock_Nanoseconds();

int32_t Tick_Count_55();
inline int32_t Read_Timer() { return Tick_Count_55(); }
// The 55 ms tick in milliseconds.
int32_t Tick_Milliseconds();
// Waits until the tick in milliseconds exceeds its start value plus ms.
void Delay(uint16_t ms);

}  // namespace brev::engine
