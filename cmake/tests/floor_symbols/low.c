#ifdef STANDS_ALONE
int low(void) { return 1; }
#else
/* Declared by hand: the call links only because the program links high. */
#ifdef WEAK_CALL
/* A weak reference ("w" to nm, not "U"): the call needs high all the same. */
int high(void) __attribute__((weak));
#else
int high(void);
#endif
int low(void) { return 1; }
int low_that_calls_up(void) { return high(); }
#endif
