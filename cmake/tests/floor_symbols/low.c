#ifdef STANDS_ALONE
int low(void) { return 1; }
#else
/* Declared by hand: the call links only because the program links high. */
int high(void);
int low(void) { return 1; }
int low_that_calls_up(void) { return high(); }
#endif
