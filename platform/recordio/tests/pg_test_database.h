// A database of its own on the test PostgreSQL server (BREVWIN_PG_HOST,
// _PORT, _USER, _DATABASE), made for one test and dropped after it.
#pragma once

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace brev::testing {

class PgTestDatabase {
 public:
  static bool ServerNamed() { return !Env("BREVWIN_PG_HOST").empty(); }
  static std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
  }
  // The SQL data source's password file line for BREVWIN.INI: the server's
  // password file that the test server's start named (a server that checks
  // passwords), else none (the connection string's password serves).
  static std::string SqlPasswordFileLine() {
    const std::string file = Env("BREVWIN_PG_PASSWORD_FILE");
    return file.empty() ? "" : "PasswordFile=" + file + "\n";
  }

  PgTestDatabase() {
    static int counter = 0;
    name_ = "brevtest_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    Command("CREATE DATABASE " + name_);
  }
  ~PgTestDatabase() {
    try {
      Command("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
    }
  }
  PgTestDatabase(const PgTestDatabase&) = delete;
  PgTestDatabase& operator=(const PgTestDatabase&) = delete;

  const std::string& name() const { return name_; }

  // Runs one statement on the maintenance database (`on_own` false) or on
  // this database; throws with the server's message.
  void Command(const std::string& sql, bool on_own = false) const { Query(sql, on_own); }

  // A session of its own on this database (`on_own`) or on the maintenance
  // one, as the server's administrator; the caller finishes it.
  PGconn* Connect(bool on_own = true) const {
    const std::string host = Env("BREVWIN_PG_HOST"), port = Env("BREVWIN_PG_PORT"), user = Env("BREVWIN_PG_USER"),
                      database = on_own ? name_ : Env("BREVWIN_PG_DATABASE");
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* values[] = {host.c_str(), port.c_str(), user.c_str(), database.c_str(), nullptr};
    return PQconnectdbParams(keys, values, 0);
  }

  // The rows of a statement, each value followed by "|" (NULL as "NULL").
  std::string Query(const std::string& sql, bool on_own = true) const {
    PGconn* conn = Connect(on_own);
    PGresult* result = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    const std::string message = PQerrorMessage(conn);
    std::string rows;
    for (int r = 0; r < PQntuples(result); ++r)
      for (int c = 0; c < PQnfields(result); ++c)
        rows += (PQgetisnull(result, r, c) ? std::string("NULL") : std::string(PQgetvalue(result, r, c))) + "|";
    PQclear(result);
    PQfinish(conn);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw std::runtime_error(sql + ": " + message);
    return rows;
  }

 private:
  std::string name_;
};

// Another session's transaction that holds a table of the database until the
// object goes: whole (no read or write of it goes through), or in another
// lock mode (EXCLUSIVE: reads go through, changes wait). Its end rolls the
// transaction back.
class TableHeldElsewhere {
 public:
  TableHeldElsewhere(const PgTestDatabase& database, const std::string& table,
                     const std::string& mode = "ACCESS EXCLUSIVE")
      : conn_(database.Connect()) {
    PGresult* result = PQexec(conn_, ("BEGIN; LOCK TABLE " + table + " IN " + mode + " MODE").c_str());
    held_ = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!held_) error_ = PQerrorMessage(conn_);
    PQclear(result);
  }
  ~TableHeldElsewhere() { PQfinish(conn_); }
  TableHeldElsewhere(const TableHeldElsewhere&) = delete;
  TableHeldElsewhere& operator=(const TableHeldElsewhere&) = delete;

  bool held() const { return held_; }
  // The server's reason where the table is not held.
  const std::string& error() const { return error_; }

 private:
  PGconn* conn_;
  bool held_ = false;
  std::string error_;
};

}  // namespace brev::testing
