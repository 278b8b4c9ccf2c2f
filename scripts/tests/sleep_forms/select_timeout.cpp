/*
 * With no descriptor sets to watch, select lasts its two-second timeout.
 */
#include <sys/select.h>

void WaitsOnASelectOfNothing() {
  timeval two_seconds{2, 0};
  select(0, nullptr, nullptr, nullptr, &two_seconds);
}
