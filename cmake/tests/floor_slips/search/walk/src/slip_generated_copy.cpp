/*
 * Calls up into results_shown(), which calls back down to walk_step(); the declaration has to
 * arrive through the one included header.
 */
#include "slip_generated_copy.h"
int slip_generated_copy() { return results_shown(); }
