// A thin client of the PostgreSQL server for the record library's back end:
// prepared statements with text or binary parameters and results, and the
// mapping of the server's errors to the library's statuses.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "recordio/recordio.h"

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

class Server {
 public:
  explicit Server(PGconn* conn) : conn_(conn) {}
  ~Server() { PQfinish(conn_); }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool InTransaction() const {
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
  }

  Result Exec(const std::string& sql) { return Result(PQexec(conn_, sql.c_str())); }

  // Names a statement; the server prepares it when it first runs, so that a
  // new session pays only for the statements it uses (a table has dozens,
  // and each is a round trip to the server).
  bool Prepare(const std::string& name, const std::string& sql) {
    unprepared_[name] = sql;
    return true;
  }

  // Runs a prepared statement; results in binary form unless `text_results`.
  // Inside a transaction a failing write is undone alone (a savepoint), so
  // that the transaction goes on as it does on SQLite.
  Result Run(const std::string& name, const std::vector<Param>& params, bool text_results = false) {
    return Execute(name, params, text_results, false);
  }
  Result Write(const std::string& name, const std::vector<Param>& params) { return Execute(name, params, false, true); }

 private:
  Result Execute(const std::string& name, const std::vector<Param>& params, bool text_results, bool write) {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const Param& p : params) {
      values.push_back(p.null ? nullptr : p.value.data());
      lengths.push_back(static_cast<int>(p.value.size()));
      formats.push_back(p.binary ? 1 : 0);
    }
    if (auto statement = unprepared_.find(name); statement != unprepared_.end()) {
      Result prepared(PQprepare(conn_, name.c_str(), statement->second.c_str(), 0, nullptr));
      if (!prepared.Ok()) return prepared;
      unprepared_.erase(statement);
    }
    const bool guarded = write && InTransaction();
    if (guarded) Exec("SAVEPOINT statement");
    Result result(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(), lengths.data(),
                                 formats.data(), text_results ? 0 : 1));
    if (guarded) Exec(result.Ok() ? "RELEASE SAVEPOINT statement" : "ROLLBACK TO SAVEPOINT statement");
    return result;
  }

  PGconn* conn_;
  std::map<std::string, std::string> unprepared_;  // name -> statement
};


}  // namespace brev::recordio::pg
