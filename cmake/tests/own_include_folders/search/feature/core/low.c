/*
 * Defines low as 1; INCLUDES_UP makes it include feature/high.h as well.
 */
#include "feature/low.h"
#ifdef INCLUDES_UP
#include "feature/high.h"
#endif

int low(void) { return 1; }
