/*
 * Climbs to shared.h behind a leading "./", which leaves the path's target unchanged.
 */
#include "./../../shared.h"
int dotted(void) { return 0; }
