/* Counts calls in a static: show_window returns 1 first, then 2. */
static int window_shown = 0;
int show_window(void) { return ++window_shown; }
