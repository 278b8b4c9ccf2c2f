// The link between the export table and the code, in libombrel.so and in
// the programs that link the engine's libraries. Every row of the table must
// name a declared C function at global scope, so a row without its export
// does not build; the table of their addresses pulls each export's unit out
// of the engine's libraries.
#include "engine/api/exports.h"

namespace {

#define OMBREL_EXPORT_ADDRESS(name, ordinal) reinterpret_cast<const void*>(&::name),
[[gnu::used]] const void* const kExportAddresses[] = {OMBREL_EXPORT_TABLE(OMBREL_EXPORT_ADDRESS)};
#undef OMBREL_EXPORT_ADDRESS

}  // namespace
