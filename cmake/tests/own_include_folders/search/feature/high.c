/*
 * Builds high on low: with low() at 1 it returns 2.
 */
#include "feature/high.h"

#include "feature/low.h"

int high(void) { return low() + 1; }
