/* Supplies walk_step as 1, so a caller's walk_step() - 1 gives 0. */
int walk_step(void) { return 1; }
