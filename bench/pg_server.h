// The PostgreSQL server the benchmarks are told of (BREVWIN_PG_HOST, _PORT,
// _USER; _DATABASE the database to connect to for making a run's own).
#pragma once

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace brev::bench {

inline std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

inline PGconn* ConnectServer(const std::string& database) {
  const std::string host = Env("BREVWIN_PG_HOST"), port = Env("BREVWIN_PG_PORT"), user = Env("BREVWIN_PG_USER");
  const char* keys[] = {"host", "port", "user", "dbname", nullptr};
  const char* values[] = {host.c_str(), port.c_str(), user.c_str(), database.c_str(), nullptr};
  return PQconnectdbParams(keys, values, 0);
}

// Runs one statement there (CREATE or DROP DATABASE); false, told on stderr, when it failed.
inline bool ServerCommand(const std::string& sql, const std::string& database = Env("BREVWIN_PG_DATABASE")) {
  PGconn* conn = ConnectServer(database);
  PGresult* result = PQexec(conn, sql.c_str());
  const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  if (!ok) std::fprintf(stderr, "%s: %s", sql.c_str(), PQerrorMessage(conn));
  PQclear(result);
  PQfinish(conn);
  return ok;
}

}  // namespace brev::bench
