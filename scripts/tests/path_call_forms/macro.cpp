// A file made by name through a macro.
#include <fcntl.h>
#include <unistd.h>

#define MAKE_FILE(name) ::open((name), O_WRONLY | O_CREAT, 0660)

void MakesThroughAMacro(const char* name) {
  const int fd = MAKE_FILE(name);
  if (fd >= 0) ::close(fd);
}
