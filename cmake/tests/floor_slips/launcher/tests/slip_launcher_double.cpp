/*
 * Runs the whole chain, results_shown() to walk_step() to stored(), and returns 0 + 1 = 1.
 */
#include "results/results.h"
int slip_launcher_double() { return results_shown(); }
