%:include "../../shared.h"
int digraph(void) { return 0; }
