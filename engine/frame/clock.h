// The engine's clock: whole 55 ms ticks since the system started.
#pragma once

#include <cstdint>

namespace brev::engine {

using MillisecondSource = int64_t (*)();

// Replaces the millisecond source (monotonic since boot by default); returns
// the previous one. Tests drive the busy beat and waits with it.
MillisecondSource Set_Millisecond_Source(MillisecondSource source);

int32_t Tick_Count_55();
inline int32_t Read_Timer() { return Tick_Count_55(); }
// The 55 ms tick in milliseconds.
int32_t Tick_Milliseconds();
// Waits until the tick in milliseconds exceeds its start value plus ms.
void Delay(uint16_t ms);

}  // namespace brev::engine
