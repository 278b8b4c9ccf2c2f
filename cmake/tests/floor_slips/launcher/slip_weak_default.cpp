// Being a strong definition, it replaces the store's weak one when both are linked:
// store_default() then gives 7, not 0.
int slip_weak_default() { return 7; }
