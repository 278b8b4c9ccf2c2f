// brevwordindex: builds the word index (MATR, WORD) of a records database.
//
//   brevwordindex DATABASE-FOLDER PREFIX [--raw]
#include <cstdio>
#include <cstring>

#include "recordio/recordio.h"
#include "word_index_db.h"

int main(int argc, char** argv) {
  if (argc < 3 || (argc == 4 && std::strcmp(argv[3], "--raw") != 0) || argc > 4) {
    std::fprintf(stderr, "usage: %s DATABASE-FOLDER PREFIX [--raw]\n", argv[0]);
    return 2;
  }
  short handle = 0;
  if (io_connect(1, &handle) != IO_OK || io_setDirectory(handle, argv[1], argv[2]) != IO_OK) {
    std::fprintf(stderr, "%s: cannot select the database %s\n", argv[0], argv[1]);
    return 1;
  }
  const auto result = brev::indexbuild::BuildDatabaseIndex(handle, argc == 4);
  io_disconnect(1, handle);
  io_appTerminate();
  if (result.status != 0) {
    std::fprintf(stderr, "%s: %s failed with status %d\n", argv[0], result.failed_call.c_str(), result.status);
    return 1;
  }
  std::printf("%d words, %d matrix records; highest file folder %d, document %d, box %d\n", result.words,
              result.matrix_records, result.highest_file, result.highest_document, result.highest_box);
  return 0;
}
