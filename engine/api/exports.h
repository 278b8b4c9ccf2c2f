// The declarations of every export of the export table, in one place: the
// shared library checks each row against them and the tests bind by them.
#pragma once

#include "engine/api/agent_exports.h"
#include "engine/api/annotation_exports.h"
#include "engine/api/browse_exports.h"
#include "engine/api/document_exports.h"
#include "engine/api/document_info_exports.h"
#include "engine/api/export_table.h"
#include "engine/api/find_exports.h"
#include "engine/api/ftp_exports.h"
#include "engine/api/host_extras.h"
#include "engine/api/indexing_exports.h"
#include "engine/api/pdf_viewer_exports.h"
#include "engine/api/rule_exports.h"
#include "engine/api/saved_criteria_exports.h"
#include "engine/api/synonym_exports.h"
#include "engine/api/utility_exports.h"
#include "engine/api/viewer_exports.h"
#include "engine/frame/database_open.h"
#include "engine/frame/multiplex.h"
#include "engine/frame/ombrel.h"
