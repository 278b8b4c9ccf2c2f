/*
 * Returns from given whatever value the included header defines, here 0.
 */
#include "given_value.h"
int given(void) { return GIVEN_VALUE; }
