/*
 * Reaches the private header by a relative path, so it needs no include folder for it; returns 0.
 */
#include "../private/kept.h"
int slip_readme() { return kept(); }
