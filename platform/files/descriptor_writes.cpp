/*
 * Moves whole runs of bytes between descriptors, going on after short writes and interrupted
 * calls.
 */
#include "files/descriptor_writes.h"

#include <unistd.h>

#include <cerrno>

namespace brev::files {

bool WriteAll(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(descriptor, data, size);
    if (written < 0 && errno == EINTR) continue;
    // Taking nothing counts as failure, so the loop cannot spin.
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool CopyAll(int from, int to) {
  char buffer[65536];
  for (off_t at = 0;;) {
    // Reading by offset starts at the first byte and leaves the position of `from` unmoved.
    const ssize_t got = pread(from, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0;
    if (!WriteAll(to, buffer, static_cast<std::size_t>(got))) return false;
    at += got;
  }
}

}  // namespace brev::files
