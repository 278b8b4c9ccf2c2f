/*
 * Ends the call chain with 0, the base to which walk_step() adds 1.
 */
#include "store/store.h"

int stored() { return 0; }
