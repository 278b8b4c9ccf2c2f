/* Provides program_core, which returns a constant 0 and needs no other symbol. */
int program_core(void) { return 0; }
