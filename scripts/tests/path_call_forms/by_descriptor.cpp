// Writes, a mode and a length through a descriptor held (one of them by
// syscall()), and a name looked up: none of them takes a name to open,
// make, change or remove.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

bool WritesThroughTheDescriptor(int fd, const char* looked_up) {
  struct stat info {};
  return ::stat(looked_up, &info) == 0 && ::write(fd, "x", 1) == 1 && ::fchmod(fd, 0600) == 0 &&
         ::ftruncate(fd, 1) == 0 && ::fsync(fd) == 0 &&
         ::syscall(SYS_fdatasync, fd) == 0;
}
