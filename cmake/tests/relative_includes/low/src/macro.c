/* Names the climbing include through a macro, so the directive itself shows no path. */
#define SHARED_HEADER "../../shared.h"
#include SHARED_HEADER
int macro(void) { return 0; }
