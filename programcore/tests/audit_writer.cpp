// One workstation of the concurrent audit test: writes `count` audit records
// into the database folder it is given and exits 0 when every call wrote one.
#include <cstdlib>
#include <string>

#include "core/audit_trail.h"
#include "core/data_dictionary.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "keyed_audit.h"

int main(int argc, char** argv) {
  using namespace brev::core;
  using enum brev::layouts::RecordFile;
  namespace testkit = brev::core::testkit;
  if (argc != 3) return 2;
  testkit::InstallKeyedAuditLayout();
  InitFileCodes();
  InitDataDictionary();
  db_io_connect(1, MainConnection);
  db_io_setDirectory(MainConnection, argv[1], "TST");
  db_io_open(kAud, "");
  db_io_open(kConf, "");
  if (db_io_erc != 0) return 3;
  const int count = std::atoi(argv[2]);
  int failures = 0;
  for (int i = 0; i < count; ++i) failures += AuditTrail("4F") == -1 ? 0 : 1;
  db_io_appTerminate();
  return failures == 0 ? 0 : 1;
}
