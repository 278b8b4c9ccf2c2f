/* Supplies stored as a constant 0, which adds nothing to a sum. */
int stored(void) { return 0; }
