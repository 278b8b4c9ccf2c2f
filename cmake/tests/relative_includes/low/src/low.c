/*
 * Defines low through private_value, an inline function from private.h, giving 0.
 */
#include "low/low.h"

#include "private.h"

int low(void) { return private_value(); }
