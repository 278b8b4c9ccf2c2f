/*
 * Declares shared behind an include guard, so a second inclusion adds nothing.
 */
#ifndef SHARED_H
#define SHARED_H
int shared(void);
#endif
