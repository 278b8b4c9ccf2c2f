/* Exits with 0 only when high() returns 2. */
int high(void);
int main(void) { return high() == 2 ? 0 : 1; }
