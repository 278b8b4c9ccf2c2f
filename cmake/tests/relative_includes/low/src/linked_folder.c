/*
 * Includes low/up.h, which in turn climbs through ".." to shared.h.
 */
#include "low/up.h"
int linked_folder(void) { return 0; }
