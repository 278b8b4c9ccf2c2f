/*
 * Declares the middle step of the chain, called by results_shown() and itself calling stored().
 */
#pragma once
int walk_step();
