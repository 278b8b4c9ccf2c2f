// Gives 0 only as a fallback: a strong slip_weak_default linked beside it wins, and
// store_default() returns that one's value.
__attribute__((weak)) int slip_weak_default() { return 0; }
int store_default() { return slip_weak_default(); }
