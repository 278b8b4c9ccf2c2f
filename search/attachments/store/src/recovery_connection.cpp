#include "attachments/recovery_connection.h"

#include <memory>

#include "core/session.h"
#include "core/sql_literals.h"

namespace brev::attachments {

namespace {
std::unique_ptr<ado::Connection>& HeldRecoveryConnection() {
  static std::unique_ptr<ado::Connection> instance;
  return instance;
}
}  // namespace

ado::Connection& RecoveryConnection() {
  if (!HeldRecoveryConnection()) HeldRecoveryConnection() = std::make_unique<ado::Connection>();
  return *HeldRecoveryConnection();
}

void OpenRecoveryConnection() {
  // A new object each start, as the program makes it once per run.
  HeldRecoveryConnection() = std::make_unique<ado::Connection>();
  if (core::DbEngineLetter != 'S' && core::DbEngineLetter != 'O') return;
  // The password comes from the installation settings (never a built-in one);
  // the connection string quotes it.
  const std::string connection_string = core::BuildConnectionString();
  if (connection_string.empty()) throw ado::Error("The installation settings hold no database password");
  HeldRecoveryConnection()->Open(connection_string);
}

void CloseRecoveryConnection() {
  if (HeldRecoveryConnection() && HeldRecoveryConnection()->IsOpen()) HeldRecoveryConnection()->Close();
}

}  // namespace brev::attachments
