/*
 * Opens the password table on the records server when the installation has one, ignoring the
 * folder, otherwise in the folder's file.
 */
#include "recordio/password_table.h"

#include "password_tables.h"

namespace brev::recordio {

std::unique_ptr<PasswordTable> OpenPasswordTable(const std::string& database_folder, bool create) {
  if (const auto server = pgsession::RecordServerOfInstallation()) return OpenPasswordServerTable(*server, create);
  return OpenPasswordFile(database_folder, create);
}

}  // namespace brev::recordio
