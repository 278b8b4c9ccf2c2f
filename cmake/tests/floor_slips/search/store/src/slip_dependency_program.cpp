// The weak reference links even with no definition; its address is then null and
// store_dependency() returns 0 instead of calling it.
__attribute__((weak)) int slip_dependency_program();
int store_dependency() { return slip_dependency_program ? slip_dependency_program() : 0; }
