// The two back ends of the password table: the owner-only SQLite file of a
// database folder and the table on the records server.
#pragma once

#include <memory>
#include <string>

#include "pgsession/record_server.h"
#include "recordio/password_table.h"

namespace brev::recordio {

// Why the store could not be read or written when another session held it
// past the wait, as the user is told it on either back end.
inline constexpr char kStoreHeldElsewhere[] = "another session is using it. Please try again in a moment";

std::unique_ptr<PasswordTable> OpenPasswordFile(const std::string& database_folder, bool create);
std::unique_ptr<PasswordTable> OpenPasswordServerTable(const pgsession::RecordServer& server, bool create);

}  // namespace brev::recordio
