// The program's global SQL connection, opened once at start-up for the SQL
// back ends and closed at shutdown.
#pragma once

#include "ado/ado.h"

namespace brev::attachments {

ado::Connection& RecoveryConnection();
// Opens the connection for DB_ENGINE "S" or "O" (throws ado::Error when it
// cannot); for any other letter it stays closed.
void OpenRecoveryConnection();
void CloseRecoveryConnection();

}  // namespace brev::attachments
