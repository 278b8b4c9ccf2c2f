// Compiled by the record_files.* tests, never linked: a record call names its
// file by the record files' list, and a bare number does not compile.
#include "core/field_at.h"
#include "core/record_layer.h"

namespace brev::core {

void ReadsTheDocumentFile() {
#ifdef BARE_NUMBER
  db_io_read(10, 0, 0);
  FieldAt(10, 0, 20);
#else
  db_io_read(kDocs, 0, 0);
  FieldAt(kDocs, 0, 20);
#endif
}

}  // namespace brev::core
