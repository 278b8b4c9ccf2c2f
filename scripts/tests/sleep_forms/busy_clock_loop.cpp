#include <chrono>

// Two seconds spent reading the clock.
void SpinsOnTheClock() {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
  }
}
