// libombrel.so: the engine's code comes whole from ombrel_api and the floors
// below it; this unit holds the link between the export table and the code.
// Every row of the table must name a declared C function at global scope, so
// a row without its export does not build.
#include "engine/api/exports.h"

#define OMBREL_EXPORT_DECLARED(name, ordinal) \
  static_assert(sizeof(&::name) > 0 && (ordinal) >= 0, "export table row without its export: " #name);
OMBREL_EXPORT_TABLE(OMBREL_EXPORT_DECLARED)
#undef OMBREL_EXPORT_DECLARED
