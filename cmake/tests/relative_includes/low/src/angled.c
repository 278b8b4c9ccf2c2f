/*
 * Climbs to shared.h in angle brackets, so the search starts from the include folders.
 */
#include <../../shared.h>
int angled(void) { return 0; }
