/*
 * Declares the top of the call chain, which returns walk_step() unchanged.
 */
#pragma once
int results_shown();
