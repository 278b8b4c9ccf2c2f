// Returns 0 when nothing defines the weak function, otherwise whatever the linked definition
// returns.
__attribute__((weak)) int slip_weak_reference();
int store_weak() { return slip_weak_reference ? slip_weak_reference() : 0; }
