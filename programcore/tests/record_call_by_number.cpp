// Compiled by the record_files.* tests, never linked: a record call names its
// file by the record files' list, and a bare number does not compile. Each
// call is given a bare number in a compilation of its own (BARE_NUMBER_READ,
// BARE_NUMBER_FIELD), so that each refusal is proved apart.
#include "core/field_at.h"
#include "core/record_layer.h"

namespace brev::core {

void ReadsTheDocumentFile() {
#ifdef BARE_NUMBER_READ
  db_io_read(10, 0, 0);
#else
  db_io_read(kDocs, 0, 0);
#endif
#ifdef BARE_NUMBER_FIELD
  FieldAt(10, 0, 20);
#else
  FieldAt(kDocs, 0, 20);
#endif
}

}  // namespace brev::core
