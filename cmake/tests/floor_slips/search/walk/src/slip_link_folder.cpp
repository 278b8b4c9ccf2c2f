/*
 * Includes the results header directly, so walk depends on results while results_shown() itself
 * depends on walk_step().
 */
#include "results/results.h"
int slip_link_folder() { return results_shown(); }
