// A helper in a header that sleeps: its call lands in whichever test uses it.
#pragma once

#include <chrono>
#include <thread>

inline void LetItSettle() { std::this_thread::sleep_for(std::chrono::seconds(2)); }
