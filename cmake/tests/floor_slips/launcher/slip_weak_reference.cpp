// Linked in, it gives the store's weak reference an address, so store_weak() returns 6, not 0.
int slip_weak_reference() { return 6; }
