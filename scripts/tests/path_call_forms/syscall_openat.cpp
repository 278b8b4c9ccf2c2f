// A file opened by name through syscall(), which names only the call's
// number.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

long OpensThroughSyscall(const char* name) { return ::syscall(SYS_openat, AT_FDCWD, name, O_RDONLY); }
