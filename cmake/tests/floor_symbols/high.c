/*
 * Defines high as plain 2, or as low() + 1, which needs low at link time.
 */
#ifdef HIGH_ALONE
int high(void) { return 2; }
#else
int low(void);
int high(void) { return low() + 1; }
#endif
