/*
 * Names only a walk header, through which the declaration of results_shown() must come.
 */
#include "walk/linked.h"
int slip_linked_header() { return results_shown(); }
