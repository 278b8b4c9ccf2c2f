// The weak 0 gives way to the strong definition in results.cpp when both are linked, making
// walk_weak() return 1.
__attribute__((weak)) int slip_weak_definition() { return 0; }
int walk_weak() { return slip_weak_definition(); }
