/* Declares low for files that include it as low/low.h. */
int low(void);
