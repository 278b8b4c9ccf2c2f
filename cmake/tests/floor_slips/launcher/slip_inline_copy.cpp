// Calls its own inline copy of a function results.cpp also defines; both return 3.
inline int slip_inline_copy() { return 3; }
int launcher_inline() { return slip_inline_copy(); }
