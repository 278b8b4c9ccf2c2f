int low(void);
int high(void) { return low() + 1; }
