/* Defines low as 0 and includes no header at all. */
int low(void) { return 0; }
