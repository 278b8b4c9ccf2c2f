// A call that takes a name, made through an inline helper of a header.
#include "writing_helper.h"

bool LogsThroughAHelper(const char* name) { return AppendLine(name, "audit\n"); }
