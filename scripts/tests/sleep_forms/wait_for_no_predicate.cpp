/*
 * Nothing notifies the condition, so two seconds pass unless a spurious wake-up comes first.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>

void WaitsOnAConditionWithNoPredicate() {
  std::mutex mutex;
  std::condition_variable nobody_signals;
  std::unique_lock<std::mutex> lock(mutex);
  nobody_signals.wait_for(lock, std::chrono::seconds(2));
}
