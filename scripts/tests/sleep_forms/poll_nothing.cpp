/*
 * With no descriptors to become ready, the poll lasts its 2000 milliseconds.
 */
#include <poll.h>

void WaitsOnAPollOfNothing() { poll(nullptr, 0, 2000); }
