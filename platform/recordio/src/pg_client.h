// A thin client of the PostgreSQL server for the record library's back end:
// prepared statements with text or binary parameters and results, and the
// mapping of the server's errors to the library's statuses. A statement the
// session could not run to its end (the server away, the session lost) has
// no result, and its status is that of a database that cannot be reached.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pgsession/server_session.h"
#include "recordio/recordio.h"
#include "sqlstatements/statement_role.h"

namespace brev::recordio::pg {

// A statement parameter: text, or bytes sent as binary.
struct Param {
  std::string value;
  bool binary = false;
  bool null = false;
};

inline Param Bytes(std::string bytes) { return {std::move(bytes), true, false}; }
inline Param Text(std::string text) { return {std::move(text), false, false}; }
inline Param Int(int64_t value) { return {std::to_string(value), false, false}; }

class Result {
 public:
  // Without a result: a statement that did not reach the server or came to
  // no end there (Status IO_UNREACHABLE).
  Result() = default;
  explicit Result(PGresult* result) : result_(result) {}
  Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
  Result& operator=(Result&& other) noexcept {
    std::swap(result_, other.result_);
    return *this;
  }
  ~Result() { PQclear(result_); }
  PGresult* get() const { return result_; }
  bool Ok() const {
    const ExecStatusType status = PQresultStatus(result_);
    return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
  }
  int Rows() const { return PQntuples(result_); }
  bool Null(int row, int column) const { return PQgetisnull(result_, row, column); }
  std::string Value(int row, int column) const {
    return {PQgetvalue(result_, row, column), static_cast<size_t>(PQgetlength(result_, row, column))};
  }
  // A binary int8 column.
  int64_t Int64(int row, int column) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(PQgetvalue(result_, row, column));
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = value << 8 | bytes[i];
    return static_cast<int64_t>(value);
  }
  int32_t Int32(int row, int column) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(PQgetvalue(result_, row, column));
    return static_cast<int32_t>(uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3]);
  }
  int Status() const {
    if (Ok()) return IO_OK;
    const char* state = PQresultErrorField(result_, PG_DIAG_SQLSTATE);
    const std::string code = state ? state : "";
    if (code == "23505") return IO_KEY_EXISTS;
    // A wait on another session's transaction that ran out (lock_timeout) or
    // could never end: the data is held elsewhere, as a busy file is.
    if (code == "55P03" || code == "40P01" || code == "40001") return IO_HELD_ELSEWHERE;
    if (code == "25006" || code.rfind("42501", 0) == 0) return IO_READ_ONLY;
    if (code.rfind("08", 0) == 0 || code.empty()) return IO_UNREACHABLE;
    return IO_BACKEND_ERROR;
  }

 private:
  PGresult* result_ = nullptr;
};

// The store's session on the server (pgsession::ServerSession: it connects
// again after the server went away, and never runs a change twice) with its
// named statements, which a new session prepares again as they are used.
class Server {
 public:
  // `name` is how messages name the server.
  Server(PGconn* conn, std::string name);

  // What the store sets again on a new session, on its connection (it may
  // not call the statements below); false when it could not.
  void OnNewSession(std::function<bool(PGconn*)> restore) { restore_ = std::move(restore); }

  bool InTransaction() const { return session_.InTransaction(); }

  // A statement of its own text; never run twice.
  Result Exec(const std::string& sql);

  // Names a statement; the server prepares it when it first runs, so that a
  // new session pays only for the statements it uses (a table has dozens,
  // and each is a round trip to the server).
  bool Prepare(const std::string& name, const std::string& sql) {
    statements_[name] = {sql, sqlstatements::ReadingOf(sql)};
    return true;
  }

  // Runs a prepared statement that reads; results in binary form unless
  // `text_results`. Cut off under way, it is sent again on a new session
  // only when its text is a read without effects and the new session's
  // catalogue confirms the names it uses, as the SQL data source's reads
  // (sqlstatements/read_confirmation.h); otherwise it fails as a change
  // may.
  Result Run(const std::string& name, const std::vector<Param>& params, bool text_results = false) {
    return Execute(name, params, text_results, false);
  }
  // Runs a prepared statement that writes. Inside a transaction a failing
  // write is undone alone (a savepoint), so that the transaction goes on as
  // it does on SQLite.
  Result Write(const std::string& name, const std::vector<Param>& params) { return Execute(name, params, false, true); }

  // Commits or rolls back; a transaction the session lost fails to commit.
  Result EndTransaction(bool commit);

  // Makes a session the server ended again at once (its restore step
  // included); IO_UNREACHABLE while the server cannot be reached.
  int KeepAlive();

 private:
  Result Execute(const std::string& name, const std::vector<Param>& params, bool text_results, bool write);
  // The session's answer; one that did not come leaves its reason with the
  // library (io_open_failure).
  Result Answer(PGresult* result);

  struct Statement {
    std::string sql;
    sqlstatements::StatementReading reading;
  };

  pgsession::ServerSession session_;
  std::function<bool(PGconn*)> restore_;
  std::map<std::string, Statement> statements_;  // by name
  std::set<std::string> prepared_;                 // on the present session
};

}  // namespace brev::recordio::pg
