// A helper whose removal by name stands in a function only its own object
// sees: unoptimised, the call to it is resolved in place and leaves no
// relocation to read.
#include <unistd.h>

namespace {
int RemoveByName(const char* name) { return unlink(name); }
}  // namespace

int RemovesThroughItsOwnFunction(const char* name) { return RemoveByName(name) == 0 ? 1 : 0; }
