/*
 * Defines lower as 0, or under CALLS_WINDOWS as show_window() - 1, which needs that symbol.
 */
#ifdef CALLS_WINDOWS
int show_window(void);
int lower(void) { return show_window() - 1; }
#else
int lower(void) { return 0; }
#endif
