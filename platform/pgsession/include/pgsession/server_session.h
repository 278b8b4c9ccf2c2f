// A session on a PostgreSQL server that outlives the server going away (an
// administrator's restart, a server stopped for a while). Before each
// statement it notices a session the server has ended and connects again
// with the parameters it was made with, so that the login, role, encoding
// and settings given at connect come back; what its holder set on the
// session afterwards, the holder's restore step sets again.
//
// What becomes of the statement at hand:
//  - the session was found ended before the statement went: the statement
//    runs on the new session;
//  - a read outside a transaction cut off while it ran: it runs once more
//    on the new session, once its holder's confirmation (asked on the new
//    session) says it is one; without it, it counts as a change;
//  - a change cut off while it ran: it never runs again (the server may have
//    made it before the session ended) and fails;
//  - inside a transaction: the transaction ended with the session, and
//    nothing of it was applied. The statement fails, and so does every
//    later one until the holder ends the transaction: its commit fails, its
//    roll-back goes through. Nothing meant for the transaction ever runs
//    outside it.
// A server that cannot be reached fails the statement; the next statement
// tries again. Failure() says why, naming the server.
#pragma once

#include <libpq-fe.h>

#include <functional>
#include <string>

namespace brev::pgsession {

// The client library's words for the latest failure of `conn` on one line
// (its message may run over several); never a password.
std::string ServerWords(PGconn* conn);

class ServerSession {
 public:
  // `conn` is a session made with PQconnectdbParams, owned from now on;
  // `server` is how messages name the server ("the records server
  // 127.0.0.1:5432 database brevwin").
  ServerSession(PGconn* conn, std::string server);
  ~ServerSession();
  ServerSession(const ServerSession&) = delete;
  ServerSession& operator=(const ServerSession&) = delete;

  // Runs on each new session before the statement that needed it, with the
  // new session's connection: sets again what the holder set. It sends its
  // statements on that connection itself, never through Run. Its false
  // counts as a session not made.
  void SetRestore(std::function<bool(PGconn*)> restore) { restore_ = std::move(restore); }

  enum class Kind { Read, Change };
  // Runs `send`, which sends the statement on the connection it is given
  // and returns its result, under the rules above. nullptr when the
  // statement did not run to its end on a live session: Failure() says why.
  // `confirm_read`, for a read, runs on the new session before the read is
  // sent again there, with that session's connection (it sends its own
  // statements on it): its false counts the read as a change.
  PGresult* Run(Kind kind, const std::function<PGresult*(PGconn*)>& send,
                const std::function<bool(PGconn*)>& confirm_read = {});

  // Between statements: a session the server ended is made again now, and
  // its holder's restore step runs, so that what the holder held on the
  // server (locks above all) is taken again as soon as the server is back,
  // not at the holder's next statement, which may come much later. Inside a
  // transaction it does nothing: the next statement finds the loss. False
  // when the server cannot be reached: Failure() says why.
  bool KeepAlive();

  // Whether a transaction is open, or one the session lost waits for its end.
  bool InTransaction() const;
  // Commits or rolls back the transaction with `statement` as its holder
  // wrote it (COMMIT WORK, END, ROLLBACK AND CHAIN; empty: COMMIT or
  // ROLLBACK); for a lost one, a commit fails (nullptr) and a roll-back
  // answers success. `chain`: the statement begins the next transaction at
  // once (AND CHAIN); where the session was lost, that one is lost too: the
  // end fails, and so does every later statement until the holder ends the
  // transaction again.
  PGresult* EndTransaction(bool commit, const std::string& statement = {}, bool chain = false);

  // Why the latest statement failed without an answer of the server.
  const std::string& Failure() const { return failure_; }

 private:
  bool StillConnected();
  bool Reconnect();
  bool OpenTransaction() const;
  std::string LostTransaction() const;
  PGresult* Fail(std::string why);

  PGconn* conn_;
  std::string server_;
  std::function<bool(PGconn*)> restore_;
  bool restored_ = true;           // false while a new session's restore step has not gone through
  bool lost_transaction_ = false;  // the session ended inside a transaction the holder has not ended
  std::string failure_;
};

}  // namespace brev::pgsession
