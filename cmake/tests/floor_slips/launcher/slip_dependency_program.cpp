// Supplies the definition that store_dependency() tests for; main exits 0 while it returns 8.
int slip_dependency_program() { return 8; }
int main() { return slip_dependency_program() == 8 ? 0 : 1; }
