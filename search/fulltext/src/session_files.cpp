/*
 * Closes the session's record files and opens them again in the configured directory; -1 from
 * open_files means success, and other results bring up a message.
 */
#include "fulltext/session_files.h"

#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "forms/ui_services.h"

namespace brev::fulltext {

void ReopenSessionFiles() {
  core::GlobalCloseFiles();
  core::db_io_setDirectory(core::MainConnection, core::DatabaseDir, core::DbPrefix);
  if (core::open_files() != -1) forms::MsgBox("Error occured during open_files. (frmAttName)", forms::vbOKOnly, "");
}

}  // namespace brev::fulltext
