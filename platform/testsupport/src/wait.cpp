/*
 * The conditional waits keep a steady-clock deadline fixed at entry, which changes to the system
 * time do not move.
 */
#include "testsupport/wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace brev::testsupport {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds step) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return condition();
    // A 25 ms limit with 10 ms steps pauses for about 10, 10, then 5 ms.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(step, deadline - now));
  }
  return true;
}

bool WaitReadable(int fd, std::chrono::milliseconds limit) {
  pollfd wanted{fd, POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Clamped at 0, since poll takes a negative timeout as no limit.
    const int ready = poll(&wanted, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    if (ready > 0) return true;
    // An interrupting signal only restarts the poll with the time left.
    if (ready == 0 || errno != EINTR) return false;
  }
}

void PaceOnPurpose(std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }

}  // namespace brev::testsupport
