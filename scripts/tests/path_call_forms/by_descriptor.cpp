// Writes, a mode and a length through a descriptor held (one of them by
// syscall()), a name looked up, and a file made and removed through the
// file layer at a folder's descriptor: none of them takes a name to open,
// make, change or remove.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "files/held_folder.h"

bool WritesThroughTheDescriptor(int fd, const char* looked_up) {
  struct stat info {};
  return ::stat(looked_up, &info) == 0 && ::write(fd, "x", 1) == 1 && ::fchmod(fd, 0600) == 0 &&
         ::ftruncate(fd, 1) == 0 && ::fsync(fd) == 0 &&
         ::syscall(SYS_fdatasync, fd) == 0;
}

bool MakesAndRemovesAtTheFolder(const brev::files::HeldFolder& folder) {
  const int made = folder.CreateFile("made", O_WRONLY);
  return made >= 0 && ::close(made) == 0 && folder.RemoveName("made");
}
