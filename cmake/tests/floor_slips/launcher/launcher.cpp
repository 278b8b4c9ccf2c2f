/*
 * Exits with the result of stored(), which is 0, so the run succeeds.
 */
#include "store/store.h"

int main() { return stored(); }
