/*
 * A two-second nanosleep in an endless loop left after one round.
 */
#include <time.h>

void WaitsInALoopThatBreaksAtOnce() {
  const timespec two_seconds{2, 0};
  while (true) {
    nanosleep(&two_seconds, nullptr);
    break;
  }
}
