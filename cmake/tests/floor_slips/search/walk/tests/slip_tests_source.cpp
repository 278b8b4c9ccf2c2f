/*
 * Takes hidden() from walk's private folder by a path relative to this source, and returns its
 * value unchanged.
 */
#include "../private/hidden.h"
int slip_tests_source() { return hidden(); }
