// Two functions of one source that remove a file by name: PathCalls allows
// the first only, as the allow-list names a source's functions one by one.
#include <unistd.h>

int RemovesWhereAllowed(const char* name) { return ::unlink(name); }

int RemovesInANewFunction(const char* name) { return ::unlink(name); }
