/*
 * Two million microseconds slept in a loop body that runs once.
 */
#include <unistd.h>

void WaitsInADoWhileFalse() {
  do {
    usleep(2'000'000);
  } while (false);
}
