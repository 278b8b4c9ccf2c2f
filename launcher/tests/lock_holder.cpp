// Holds what another launcher session holds, until its input closes: a
// user's sign-on lock (the picking-list file), with "UID:" before the user id
// that user's record, or with "PL:USER/KIND/NUMBER" the user's picking-list
// entry, read for update.
//   lock_holder FOLDER PREFIX [UID:]USER|PL:USER/KIND/NUMBER STATUS_FILE
#include <algorithm>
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
  } else if (user.starts_with("PL:")) {
    const size_t kind_at = user.find('/');
    std::memcpy(block.file_code, "PL  ", 4);
    status = io_open(&block, "");
    std::memset(block.record, ' ', sizeof block.record);
    if (kind_at != std::string::npos && kind_at + 3 < user.size()) {
      const std::string id = user.substr(3, kind_at - 3), number = user.substr(kind_at + 3);
      block.record[4] = user[kind_at + 1];
      std::memcpy(block.record + 5, number.data(), std::min<size_t>(number.size(), 20));
      std::memcpy(block.record + 29, id.data(), std::min<size_t>(id.size(), 10));
    }
    if (status == IO_OK) status = io_read(&block, 1, 2);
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
