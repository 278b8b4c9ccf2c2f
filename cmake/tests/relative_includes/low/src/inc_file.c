/*
 * Includes climbs.inc, a file without a header's usual ending, by its quoted name.
 */
#include "climbs.inc"
int inc_file(void) { return 0; }
