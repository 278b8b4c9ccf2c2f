/*
 * A sleep spelled by a macro that counts in milliseconds.
 */
#include <chrono>
#include <thread>

#define SETTLE(ms) std::this_thread::sleep_for(std::chrono::milliseconds(ms))

void WaitsThroughAMacro() { SETTLE(2000); }
