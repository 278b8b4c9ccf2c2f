/*
 * Keeps the connection, database name, folder and prefix a detail window works with, and points
 * the record layer back at them. AdoptAtLoad sets the connection and name, GiveDirInfo the
 * connection, folder and prefix. Folder and Prefix then resolve in the same order: the given
 * value, the database list's row for the kept name, the session's global.
 */
#include "details/detail_context.h"

#include "app/program_state.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/texts.h"

namespace brev::details {

namespace {
const core::DatabaseRow* RowNamed(const std::string& name) {
  // A blank name ends here, so it cannot match a row whose own name is blank.
  if (core::Trim(name).empty()) return nullptr;
  for (const core::DatabaseRow& row : core::DatabaseList)
    if (core::SameText(row.Name, name)) return &row;
  return nullptr;
}
}  // namespace

void DetailContext::AdoptAtLoad() {
  connection_ = app::NextFormConnection;
  // 0: the opener left the connection the record layer holds now.
  if (connection_ == 0) core::db_io_get_connection(connection_);
  core::db_io_set_connection(connection_);
  name_.clear();
  core::FindDbName(connection_, name_);
}

// The name found at load stays as it is, so lookups by name still follow it.
void DetailContext::GiveDirInfo(int16_t handle, const std::string& folder, const std::string& prefix) {
  connection_ = handle;
  given_folder_ = folder;
  given_prefix_ = prefix;
}

std::string DetailContext::Folder() const {
  if (!core::IsBlank(given_folder_)) return given_folder_;
  if (const core::DatabaseRow* row = RowNamed(name_)) return row->DataDir;
  return core::DatabaseDir;
}

std::string DetailContext::Prefix() const {
  if (!core::IsBlank(given_prefix_)) return given_prefix_;
  if (const core::DatabaseRow* row = RowNamed(name_)) return row->Prefix;
  return core::DbPrefix;
}

std::string DetailContext::ImageFolder() const {
  if (const core::DatabaseRow* row = RowNamed(name_); row != nullptr && !core::IsBlank(row->DbImageDir))
    return row->DbImageDir;
  return core::ImageDir;
}

// Asks the record layer for its current connection instead of using connection_, so the answer
// depends on what is selected at the time of the call.
bool DetailContext::IsSessionDatabase() const {
  int16_t current = 0;
  core::db_io_get_connection(current);
  if (current != core::MainConnection) return false;
  // In a global search one connection reaches every database: the name kept
  // at load and the folder the opener gave tell them apart.
  if (!core::SameText(name_, core::DatabaseName)) return false;
  return core::IsBlank(given_folder_) || core::SameText(given_folder_, core::DatabaseDir);
}

void DetailContext::Select() const {
  core::db_io_set_connection(connection_);
  SelectFolder();
}

void DetailContext::SelectFolder() const {
  if (!core::IsBlank(given_folder_) && !core::IsBlank(given_prefix_))
    core::db_io_setDirectory(connection_, given_folder_, given_prefix_);
  else
    core::db_io_setDirectory(core::MainConnection, core::DatabaseDir, core::DbPrefix);
}

}  // namespace brev::details
