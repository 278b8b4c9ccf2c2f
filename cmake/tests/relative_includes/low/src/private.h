/* Gives each including file its own private_value, so no definitions clash at link. */
static inline int private_value(void) { return 0; }
