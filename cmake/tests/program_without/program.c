/* Makes the result of lower() the exit status, so 0 means success. */
int lower(void);
int main(void) { return lower(); }
