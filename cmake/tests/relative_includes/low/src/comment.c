#include /* the shared one */ "../../shared.h"
int comment(void) { return 0; }
