/* Sets the value as a macro, so a change reaches includers only when recompiled. */
#define GIVEN_VALUE 0
