/*
 * A two-second sleep in a counted loop of a single round.
 */
#include <unistd.h>

void WaitsInALoopThatRunsOnce() {
  for (int round = 0; round < 1; ++round) sleep(2);
}
