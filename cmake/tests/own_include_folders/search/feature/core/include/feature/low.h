/* Lets callers compile against low without seeing its definition. */
int low(void);
