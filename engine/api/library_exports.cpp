// libombrel.so: the engine's code comes whole from ombrel_engine; this unit
// holds the link between the export table and the code. Every row of the
// table must name a declared C function at global scope, so a row without
// its export does not build.
#include "engine/agent_exports.h"
#include "engine/annotation_exports.h"
#include "engine/browse_exports.h"
#include "engine/ftp_exports.h"
#include "engine/host_extras.h"
#include "engine/pdf_viewer_exports.h"
#include "engine/viewer_exports.h"
#include "engine/database_open.h"
#include "engine/document_exports.h"
#include "engine/document_info_exports.h"
#include "engine/export_table.h"
#include "engine/indexing_exports.h"
#include "engine/multiplex.h"
#include "engine/saved_criteria_exports.h"
#include "engine/synonym_exports.h"
#include "engine/ombrel.h"
#include "engine/find_exports.h"
#include "engine/rule_exports.h"
#include "engine/utility_exports.h"

#define OMBREL_EXPORT_DECLARED(name, ordinal) \
  static_assert(sizeof(&::name) > 0 && (ordinal) >= 0, "export table row without its export: " #name);
OMBREL_EXPORT_TABLE(OMBREL_EXPORT_DECLARED)
#undef OMBREL_EXPORT_DECLARED
