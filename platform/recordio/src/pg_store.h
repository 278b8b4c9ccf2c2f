// PostgreSQL back end of the record library: the numbered files of every
// records database that BREVWIN.INI puts on the server live there as tables
// named by their prefix, so that several workstations share them.
//
// BREVWIN.INI, section [DATABASE]:
//   RecordStore=PostgreSQL        (SQLite, the default, keeps one file per folder)
//   PgHost=127.0.0.1  PgPort=5432  PgDatabase=brevwin  PgUser=brevwin
//   PgPasswordFile=<Windows-form path of a file only its owner may read,
//                   holding the password on its first line> (optional)
//   PgSslMode=verify-full  PgSslRootCert=<Windows-form path of the CA file>
//                   (optional: libpq's sslmode and sslrootcert)
//
// Record locks are the server's session advisory locks: they hold across
// workstations and end with the holder's session.
#pragma once

#include <memory>
#include <string>

#include "store.h"

namespace brev::recordio {

struct PgServer {
  std::string host, port, database, user, password;
  std::string ssl_mode, ssl_root_cert;  // libpq's sslmode and sslrootcert; empty: its defaults
  std::string role;  // the group role the session acts as (pgsession::AddSessionRole); empty: the login's own
};

// True when BREVWIN.INI puts the record stores on a server, which it then
// describes in `server`; false when the folders keep SQLite files. *status
// IO_UNREACHABLE when the password file is unreadable or others may read it.
bool RecordStoreOnServer(PgServer* server, int* status);

// *status: 0, IO_UNREACHABLE (no server), IO_BACKEND_ERROR.
std::unique_ptr<Store> OpenPgStore(const PgServer& server, int* status);

}  // namespace brev::recordio
