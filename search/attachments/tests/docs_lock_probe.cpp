// A second program for the lock tests: opens the records database as the
// search program does (in the current folder, the program folder) and tries
// to lock DOCS records by their internal numbers; answers each record's
// status on a line (0: locked, 84: held by another session) and exits 0 when
// every lock was taken.
//   docs_lock_probe DATABASE-FOLDER PREFIX INTERNAL-NUMBER...
#include <cstdio>
#include <cstdlib>

#include "core/data_dictionary.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"

int main(int argc, char** argv) {
  using namespace brev::core;
  using enum brev::layouts::RecordFile;
  if (argc < 4) return 2;
  int16_t connection = -1;
  InitFileCodes();
  InitDataDictionary();
  db_io_connect(1, connection);
  if (db_io_erc != 0) return 3;
  db_io_setup(connection);
  db_io_set_userid("PROBE");
  db_io_setDirectory(connection, argv[1], argv[2]);
  db_io_open(kDocs, "");
  if (db_io_erc != 0) return 4;
  int refused = 0;
  for (int i = 3; i < argc; ++i) {
    ClearRecordBuffer(kDocs);
    SetField(DOCS_internal_no, static_cast<int32_t>(std::atoi(argv[i])));
    db_io_read(kDocs, 1, 1);
    std::printf("%d\n", db_io_erc);
    refused += db_io_erc != 0;
  }
  std::fflush(stdout);
  db_io_appTerminate();
  return refused == 0 ? 0 : 1;
}
