// Internal linkage keeps this copy apart from the function of the same name in results.cpp.
static int slip_static_copy() { return 4; }
int launcher_static() { return slip_static_copy(); }
