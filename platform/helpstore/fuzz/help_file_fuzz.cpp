// Fuzz target of the help-file store: the input is a help file, opened,
// listed and read stream by stream as the engine's help pages read it. Built
// with -DBREV_BUILD_FUZZERS=ON (clang); run from the source folder with the
// damaged fixtures as seeds:
//
//   build-fuzz/bin/help_file_fuzz -max_len=65536 -rss_limit_mb=512 CORPUS \
//       platform/helpstore/tests/fixtures
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "helpstore/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The store reads files by path: the input becomes a file in memory.
  static const int fd = memfd_create("help_file_fuzz.chm", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  brev::helpstore::HelpFile file;
  if (!file.Open(path)) return 0;
  std::vector<std::uint8_t> bytes;
  std::uint64_t length = 0;
  for (const std::string& stream : file.Stream_Paths()) {
    file.Stream_Size(stream, length);
    file.Read_Stream(stream, bytes);
  }
  return 0;
}
