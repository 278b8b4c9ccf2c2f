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

// Whether PostgreSQL figures are wanted: a server is named and it keeps what
// it is given (fsync on), as a server of users' records must; a server run
// with fsync off answers writes faster than any such server and its figures
// would flatter it. Says once on stdout why there are none.
inline bool Pg_Figures_Wanted() {
  static const bool wanted = [] {
    if (Env("BREVWIN_PG_HOST").empty()) return false;
    PGconn* conn = ConnectServer(Env("BREVWIN_PG_DATABASE"));
    PGresult* result = PQexec(conn, "SHOW fsync");
    const bool answered = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
    const std::string fsync = answered ? PQgetvalue(result, 0, 0) : "";
    if (!answered)
      std::printf("PostgreSQL: no figures, the server did not answer: %s", PQerrorMessage(conn));
    else if (fsync != "on")
      std::printf("PostgreSQL: no figures, the server runs with fsync %s (start one with fsync on, e.g. "
                  "BREVWIN_PG_FSYNC=on bash scripts/pg-cluster.sh start DIR PORT)\n",
                  fsync.c_str());
    PQclear(result);
    PQfinish(conn);
    return fsync == "on";
  }();
  return wanted;
}

}  // namespace brev::bench
