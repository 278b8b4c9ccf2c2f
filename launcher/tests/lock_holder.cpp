// Holds what another launcher session holds, until its input closes: a
// user's sign-on lock (the picking-list file), or with "UID:" before the user
// id that user's record, read for update.
//   lock_holder FOLDER PREFIX [UID:]USER STATUS_FILE
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "recordio/recordio.h"
#include "recordio/recordio_config.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  brev::recordio::SetPathMapper([](std::string_view path, std::string_view) { return std::string(path); });
  short handle = 0;
  if (io_connect(1, &handle) != IO_OK || io_setDirectory(handle, argv[1], argv[2]) != IO_OK) return 3;
  const std::string user = argv[3];
  FileControlBlock block{};
  block.connection = handle;
  short status = 0;
  if (user.starts_with("UID:")) {
    std::memcpy(block.file_code, "UID ", 4);
    status = io_open(&block, "");
    std::memset(block.record, ' ', sizeof block.record);
    std::memcpy(block.record, user.data() + 4, user.size() - 4);
    if (status == IO_OK) status = io_read(&block, 0, 2);
  } else {
    std::memcpy(block.file_code, "PL  ", 4);
    status = io_TestAndSet(&block, user.c_str());
  }
  // Written beside and renamed, so that the waiting test never reads a
  // status file that exists but is still empty.
  const std::string written = std::string(argv[4]) + ".part";
  if (FILE* out = std::fopen(written.c_str(), "w")) {
    std::fprintf(out, "%d\n", status);
    std::fclose(out);
    std::rename(written.c_str(), argv[4]);
  }
  std::string line;
  std::getline(std::cin, line);
  return status == IO_OK ? 0 : 1;
}
