// The two back ends of the password table: the owner-only SQLite file of a
// database folder and the table on the records server.
#pragma once

#include <memory>
#include <string>

#include "pgsession/record_server.h"
#include "recordio/password_table.h"

namespace brev::recordio {

std::unique_ptr<PasswordTable> OpenPasswordFile(const std::string& database_folder, bool create);
std::unique_ptr<PasswordTable> OpenPasswordServerTable(const pgsession::RecordServer& server, bool create);

}  // namespace brev::recordio
