/*
 * The deadline is now plus two seconds, so the pause is fixed.
 */
#include <chrono>
#include <thread>

void WaitsUntilATimeThatIsFixed() {
  std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::seconds(2));
}
