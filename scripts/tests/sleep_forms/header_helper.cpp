/*
 * A pause whose two-second sleep stands in the header's inline helper.
 */
#include "sleeping_helper.h"

void WaitsThroughAHelperInAHeader() { LetItSettle(); }
