/*
 * Splits the include with a backslash-newline, which is joined before directives are read.
 */
#include \
  "../../shared.h"
int backslash_newline(void) { return 0; }
