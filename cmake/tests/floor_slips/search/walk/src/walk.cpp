/*
 * Adds one to the store's value, so 0 from stored() becomes 1 for results_shown().
 */
#include "walk/walk.h"

#include "store/store.h"

int walk_step() { return stored() + 1; }
