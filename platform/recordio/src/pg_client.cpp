/*
 * Runs the record store's SQL over one server session and wraps each outcome in a Result. Prepare
 * only notes a statement's text; Execute prepares it on the server at first use and remembers the
 * name in prepared_, which holds for the present session alone. Exec, Execute and EndTransaction
 * all pass through Answer, which keeps the reason when no result came.
 */
#include "pg_client.h"

#include "library.h"
#include "sqlstatements/read_confirmation.h"

namespace brev::recordio::pg {

Server::Server(PGconn* conn, std::string name) : session_(conn, std::move(name)) {
  session_.SetRestore([this](PGconn* conn) {
    // The server is reached again: the reason it was not goes. The
    // statements prepared on the ended session are prepared again when used.
    NoteOpenFailure("");
    // Names left here would be executed on the new session without having been prepared there, and
    // the server would refuse them.
    prepared_.clear();
    return !restore_ || restore_(conn);
  });
}

Result Server::Answer(PGresult* result) {
  // The null result itself reads as IO_UNREACHABLE; with an empty failure text the reason noted
  // earlier stays.
  if (!result && !session_.Failure().empty()) NoteOpenFailure(session_.Failure());
  return Result(result);
}

Result Server::Exec(const std::string& sql) {
  return Answer(session_.Run(pgsession::ServerSession::Kind::Change,
                             [&](PGconn* conn) { return PQexec(conn, sql.c_str()); }));
}

Result Server::EndTransaction(bool commit) { return Answer(session_.EndTransaction(commit)); }

int Server::KeepAlive() {
  if (session_.KeepAlive()) return IO_OK;
  NoteOpenFailure(session_.Failure());
  return IO_UNREACHABLE;
}

Result Server::Execute(const std::string& name, const std::vector<Param>& params, bool text_results, bool write) {
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  for (const Param& p : params) {
    values.push_back(p.null ? nullptr : p.value.data());
    lengths.push_back(static_cast<int>(p.value.size()));
    formats.push_back(p.binary ? 1 : 0);
  }
  const auto statement = statements_.find(name);
  const bool read = !write && statement != statements_.end() &&
                    statement->second.reading.role == sqlstatements::StatementRole::Read;
  const auto kind = read ? pgsession::ServerSession::Kind::Read : pgsession::ServerSession::Kind::Change;
  // Passed on only when `read` holds, which implies the name was found; for an unknown name the
  // iterator is end().
  const auto confirm = [&statement](PGconn* conn) {
    return sqlstatements::ConfirmedPlainRead(conn, statement->second.reading.names);
  };
  const auto send = [&](PGconn* conn) -> PGresult* {
    if (statement != statements_.end() && !prepared_.count(name)) {
      PGresult* made = PQprepare(conn, name.c_str(), statement->second.sql.c_str(), 0, nullptr);
      // The failed preparation is itself the answer; the name stays out of prepared_, so the next
      // run prepares again.
      if (PQresultStatus(made) != PGRES_COMMAND_OK) return made;
      PQclear(made);
      prepared_.insert(name);
    }
    const PGTransactionStatusType transaction = PQtransactionStatus(conn);
    const bool guarded = write && (transaction == PQTRANS_INTRANS || transaction == PQTRANS_INERROR);
    if (guarded) PQclear(PQexec(conn, "SAVEPOINT statement"));
    PGresult* result = PQexecPrepared(conn, name.c_str(), static_cast<int>(params.size()), values.data(),
                                      lengths.data(), formats.data(), text_results ? 0 : 1);
    if (guarded) {
      const ExecStatusType status = PQresultStatus(result);
      const bool ok = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
      // The write's own result is returned, not this one's: a duplicate key still reaches the
      // caller as 23505 (IO_KEY_EXISTS).
      PQclear(PQexec(conn, ok ? "RELEASE SAVEPOINT statement" : "ROLLBACK TO SAVEPOINT statement"));
    }
    return result;
  };
  return Answer(read ? session_.Run(kind, send, confirm) : session_.Run(kind, send));
}

}  // namespace brev::recordio::pg
