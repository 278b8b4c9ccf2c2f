#include "pgsession/server_session.h"

#include <poll.h>

#include <cctype>
#include <string_view>
#include <utility>

namespace brev::pgsession {

std::string ServerWords(PGconn* conn) {
  const std::string said = conn ? PQerrorMessage(conn) : "out of memory";
  std::string line;
  bool line_ended = false;
  for (const char c : said) {
    const bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
    if (blank) {
      line_ended = line_ended || c == '\n';
      if (!line.empty() && line.back() != ' ') line += ' ';
      continue;
    }
    // A line of its own that starts with a capital is a sentence of its
    // own (the client library's hint after its reason): the one before it
    // gets its full stop. A line that starts in lower case goes on the
    // sentence before it.
    if (line_ended && std::isupper(static_cast<unsigned char>(c)) && line.size() >= 2 &&
        std::string_view(".?!:").find(line[line.size() - 2]) == std::string_view::npos)
      line.insert(line.size() - 1, ".");
    line_ended = false;
    line += c;
  }
  if (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

namespace {

bool Answered(const PGresult* result) {
  const ExecStatusType status = PQresultStatus(result);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

PGresult* Success() { return PQmakeEmptyPGresult(nullptr, PGRES_COMMAND_OK); }

}  // namespace

ServerSession::ServerSession(PGconn* conn, std::string server) : conn_(conn), server_(std::move(server)) {
  // The server's last word on a session it ends (an administrator's restart:
  // "terminating connection due to administrator command") reaches the
  // holder as its next statement's failure, told in the holder's words; the
  // client library would also print it on the program's terminal. It keeps
  // the processor over PQreset.
  PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

ServerSession::~ServerSession() { PQfinish(conn_); }

bool ServerSession::OpenTransaction() const {
  if (PQstatus(conn_) != CONNECTION_OK) return false;
  const PGTransactionStatusType status = PQtransactionStatus(conn_);
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

bool ServerSession::InTransaction() const { return lost_transaction_ || OpenTransaction(); }

std::string ServerSession::LostTransaction() const {
  return "the connection to " + server_ + " was lost with the transaction in progress, which was not applied";
}

PGresult* ServerSession::Fail(std::string why) {
  failure_ = std::move(why);
  return nullptr;
}

bool ServerSession::StillConnected() {
  if (!restored_ || PQstatus(conn_) != CONNECTION_OK) return false;
  // Between statements the server sends nothing unasked but why it ends the
  // session, and then closes it: what waits is taken in, so that the end is
  // seen before a statement is sent into it.
  for (int round = 0; round < 8; ++round) {
    pollfd waiting{PQsocket(conn_), POLLIN, 0};
    if (poll(&waiting, 1, 0) <= 0 || !PQconsumeInput(conn_)) break;
    PQisBusy(conn_);
    while (PGnotify* notice = PQnotifies(conn_)) PQfreemem(notice);
  }
  return PQstatus(conn_) == CONNECTION_OK;
}

bool ServerSession::Reconnect() {
  restored_ = false;
  PQreset(conn_);
  if (PQstatus(conn_) != CONNECTION_OK) {
    failure_ = server_ + " cannot be reached: " + ServerWords(conn_);
    return false;
  }
  if (restore_ && !restore_(conn_)) {
    failure_ = "the session on " + server_ + " could not be set up again: " + ServerWords(conn_);
    return false;
  }
  restored_ = true;
  failure_.clear();
  return true;
}

bool ServerSession::KeepAlive() {
  if (lost_transaction_ || OpenTransaction() || StillConnected()) return true;
  return Reconnect();
}

PGresult* ServerSession::Run(Kind kind, const std::function<PGresult*(PGconn*)>& send,
                             const std::function<bool(PGconn*)>& confirm_read) {
  if (lost_transaction_) return Fail(LostTransaction());
  const bool in_transaction = OpenTransaction();
  if (!StillConnected()) {
    lost_transaction_ = in_transaction;
    if (!Reconnect()) return nullptr;
    if (in_transaction) return Fail(LostTransaction());
  }
  PGresult* result = send(conn_);
  if (Answered(result) || PQstatus(conn_) == CONNECTION_OK) return result;
  // The session ended under the statement.
  PQclear(result);
  lost_transaction_ = in_transaction;
  // A read goes again only once the new session confirmed it to be one; a
  // read it does not confirm counts as a change.
  const bool reconnected = Reconnect();
  const bool again =
      reconnected && kind == Kind::Read && !in_transaction && (!confirm_read || confirm_read(conn_));
  if (again) return send(conn_);
  if (in_transaction) return Fail(LostTransaction());
  if (kind == Kind::Change || reconnected)
    return Fail("the connection to " + server_ + " was lost during a change, which may or may not have been made");
  return nullptr;  // a read the server was not there to answer again: Reconnect said why
}

PGresult* ServerSession::EndTransaction(bool commit, const std::string& statement, bool chain) {
  // The transaction chained to one that ended with its session was never
  // begun: what is meant for it fails until its holder ends it too.
  const std::string unchained = chain ? "; the transaction chained to it was not begun" : "";
  if (std::exchange(lost_transaction_, false) || !StillConnected()) {
    // The transaction ended with its session; the next statement connects again.
    lost_transaction_ = chain;
    if (commit || chain) return Fail(LostTransaction() + unchained);
    failure_.clear();
    return Success();
  }
  PGresult* result = PQexec(conn_, statement.empty() ? (commit ? "COMMIT" : "ROLLBACK") : statement.c_str());
  if (Answered(result) || PQstatus(conn_) == CONNECTION_OK) return result;
  PQclear(result);
  Reconnect();
  lost_transaction_ = chain;
  if (!commit) return chain ? Fail(LostTransaction() + unchained) : Success();
  return Fail("the connection to " + server_ +
              " was lost while the transaction was committed, which may or may not have been applied" + unchained);
}

}  // namespace brev::pgsession
