/*
 * Includes shared.h by a plain quoted path, two folders up.
 */
#include "../../shared.h"
int plain(void) { return 0; }
