// The records server of an installation: when BREVWIN.INI [DATABASE] puts the
// record stores on PostgreSQL (RecordStore=PostgreSQL), the programs keep
// their own tables beside the records there too, reached with the same
// settings as the record library (PgHost, PgPort, PgDatabase, PgUser,
// PgPasswordFile, PgSslMode, PgSslRootCert).
#pragma once

#include <libpq-fe.h>

#include <optional>
#include <string>

namespace brev::pgsession {

struct RecordServer {
  std::string host, port, database, user;
  std::string password_file, ssl_mode, ssl_root_cert;  // POSIX paths; empty when not set
  std::string role;  // the group role the sessions act as (AddSessionRole); empty: the login's own
};

// The server BREVWIN.INI names for the record stores, or none when they are
// SQLite files.
std::optional<RecordServer> RecordServerOfInstallation();

// A session on the server with the record store's session settings (waits
// bounded by `lock_wait_ms`), or nullptr with *error saying why (the password
// file refused, the server down, the login refused), naming the server.
PGconn* ConnectRecordServer(const RecordServer& server, int lock_wait_ms, std::string* error);

// The shape of the tables the record library keeps on a server (one column
// per key and typed field beside the record bytes). A database marked with
// another number was laid out by another version of the programs, and
// neither the record library nor the sample works on it.
constexpr int kTableLayoutVersion = 1;
constexpr const char* kLayoutMarkTable = "brevwin_layout";

// The layout version the database of `conn` is marked with; a database with
// no mark yet is marked with this version first (when the login may not make
// the mark, it counts as this version). nullopt with *error on a failure.
std::optional<int> LayoutVersionOf(PGconn* conn, std::string* error);

// What the programs say of a database marked with another layout version.
std::string OtherLayoutMessage(const std::string& database, int version);

// A statement's result, cleared when it goes.
class ServerResult {
 public:
  explicit ServerResult(PGresult* result) : result_(result) {}
  ~ServerResult() { PQclear(result_); }
  ServerResult(const ServerResult&) = delete;
  ServerResult& operator=(const ServerResult&) = delete;
  PGresult* get() const { return result_; }
  bool Ok() const {
    const ExecStatusType status = PQresultStatus(result_);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  }

 private:
  PGresult* result_;
};

}  // namespace brev::pgsession
