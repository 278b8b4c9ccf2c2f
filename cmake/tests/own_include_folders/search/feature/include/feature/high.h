/* Declares high for callers without pulling in the header of low. */
int high(void);
