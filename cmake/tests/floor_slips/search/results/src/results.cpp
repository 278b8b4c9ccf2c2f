#include "results/results.h"

#include "walk/walk.h"

int results_shown() { return walk_step(); }
// The functions the slips copy or stand in for.
int slip_weak_definition() { return 1; }
int slip_inline_copy() { return 3; }
int slip_static_copy() { return 4; }
