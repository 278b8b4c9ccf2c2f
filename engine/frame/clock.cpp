/*
 * Reads the monotonic and the wall clock through replaceable function pointers and derives the 55
 * ms tick from the first. Passing null to a setter restores the default, so the pointers are never
 * null.
 */
#include "engine/frame/clock.h"

#include <time.h>

#include <utility>

namespace brev::engine {

namespace {

int64_t Monotonic_Milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

MillisecondSource g_source = Monotonic_Milliseconds;

int64_t Realtime_Nanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

NanosecondSource g_wall_clock = Realtime_Nanoseconds;

}  // namespace

MillisecondSource Set_Millisecond_Source(MillisecondSource source) {
  return std::exchange(g_source, source ? source : Monotonic_Milliseconds);
}

NanosecondSource Set_Wall_Clock_Source(NanosecondSource source) {
  return std::exchange(g_wall_clock, source ? source : Realtime_Nanoseconds);
}

int64_t Wall_Clock_Nanoseconds() { return g_wall_clock(); }

int32_t Tick_Count_55() { return static_cast<int32_t>(g_source() / 55); }

// Rounds down to a whole tick: 1000 ms is tick 18, hence 990.
int32_t Tick_Milliseconds() { return Tick_Count_55() * 55; }

void Delay(uint16_t ms) {
  const int64_t until = static_cast<int64_t>(Tick_Milliseconds()) + ms;
  // The tick must pass the target, not just reach it: from 990 with ms 100 the target is 1090, and
  // the wait ends at 1100.
  while (Tick_Milliseconds() <= until) {
    timespec pause{0, 5 * 1000000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace brev::engine
