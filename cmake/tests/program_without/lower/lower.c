/* Defines lower over stored(), adding show_window() - 1 or walk_step() - 1 by macro; CALLS_WINDOWS
   wins if both are set. */
int stored(void);
#if defined(CALLS_WINDOWS)
int show_window(void);
int lower(void) { return show_window() - 1 + stored(); }
#elif defined(CALLS_WALK)
int walk_step(void);
int lower(void) { return walk_step() - 1 + stored(); }
#else
int lower(void) { return stored(); }
#endif
