/*
 * Keeps users' password hashes and lengths in one table on the PostgreSQL records server. The
 * constructor connects and either makes the table or checks that it is there, so an object that
 * exists has a usable connection, which it closes at its end. Reads go through Value and writes
 * through Run, which sends the values apart from the SQL text and turns a failed statement into
 * PasswordStoreUnreachable. A missing user is no failure: reads then give an empty optional and
 * Remove gives false.
 */
#include <stdexcept>
#include <string_view>
#include <vector>

#include "password_tables.h"
#include "pgsession/server_session.h"

namespace brev::recordio {
namespace {

// The table on the records server; every statement binds its values.
class ServerTable final : public PasswordTable {
 public:
  ServerTable(const pgsession::RecordServer& server, bool create) : server_(server) {
    std::string error;
    conn_ = pgsession::ConnectRecordServer(server, 5000, &error);
    if (!conn_) throw PasswordStoreUnreachable("the password store on " + error);
    const std::string make = std::string("CREATE TABLE IF NOT EXISTS ") + kServerTable +
                             " (user_id text PRIMARY KEY, hash text NOT NULL, length integer NOT NULL)";
    // to_regclass gives null for an unknown table instead of an error, so a missing table arrives
    // as a good result holding "f" and can be told apart from a server that fails.
    const std::string present = std::string("SELECT to_regclass('") + kServerTable + "') IS NOT NULL";
    pgsession::ServerResult result(PQexec(conn_, (create ? make : present).c_str()));
    if (!result.Ok()) {
      // The failure is worded before PQfinish because it reads the connection's message. The
      // connection is closed by hand here, as the destructor does not run when a constructor
      // throws.
      const PasswordStoreUnreachable failure = Failure(server, create ? kWritten : kRead, result.get(), conn_);
      PQfinish(conn_);
      throw failure;
    }
    if (!create && std::string_view(PQgetvalue(result.get(), 0, 0)) != "t") {
      PQfinish(conn_);
      throw std::runtime_error(std::string("password store: no table ") + kServerTable + " on the records server");
    }
  }
  ~ServerTable() override { PQfinish(conn_); }

  void Put(std::string_view user_id, std::string_view hash, int length) override {
    // One statement both adds and replaces, so two sessions storing the same new user do not
    // collide on the primary key.
    Run(std::string("INSERT INTO ") + kServerTable +
            " (user_id, hash, length) VALUES ($1, $2, $3)"
            " ON CONFLICT (user_id) DO UPDATE SET hash = EXCLUDED.hash, length = EXCLUDED.length",
        {std::string(user_id), std::string(hash), std::to_string(length)}, kWritten);
  }
  std::optional<std::string> Hash(std::string_view user_id) override {
    return Value(std::string("SELECT hash FROM ") + kServerTable + " WHERE user_id = $1", user_id);
  }
  std::optional<int> Length(std::string_view user_id) override {
    auto text = Value(std::string("SELECT length FROM ") + kServerTable + " WHERE user_id = $1", user_id);
    if (!text) return std::nullopt;
    return std::stoi(*text);
  }
  bool Remove(std::string_view user_id) override {
    auto result =
        Run(std::string("DELETE FROM ") + kServerTable + " WHERE user_id = $1", {std::string(user_id)}, kWritten);
    // The server reports the count of deleted rows as text: "1" when the user had a row, "0" when
    // not.
    return std::string_view(PQcmdTuples(result->get())) != "0";
  }

 private:
  // What failed, in the words of the store's failure.
  static constexpr const char* kRead = " cannot be read: ";
  static constexpr const char* kWritten = " cannot be written: ";
  // The failure of a statement: the server named, what could not be done
  // and why; a lock held past the wait in plain words, any other in the
  // server's own sentence alone. Its whole answer, with the statement it
  // quotes, is the trace's.
  static PasswordStoreUnreachable Failure(const pgsession::RecordServer& server, const char* what,
                                          const PGresult* result, PGconn* conn) {
    // The field is null when the error did not come from the server, as when the connection
    // breaks; the code is then empty and matches none of the lock states.
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const std::string_view code = state ? state : "";
    const bool held_elsewhere = code == "55P03" || code == "40P01" || code == "40001";
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    const std::string answer = pgsession::ServerWords(conn);
    // A lock conflict gets the fixed wording, then the server's main sentence is preferred, and
    // the connection's words serve when there is none.
    const std::string why = held_elsewhere ? kStoreHeldElsewhere : primary ? primary : answer;
    return PasswordStoreUnreachable("the password store on the records server " + server.host + ":" + server.port +
                                        " database " + server.database + what + why,
                                    answer);
  }
  std::unique_ptr<pgsession::ServerResult> Run(const std::string& sql, const std::vector<std::string>& values,
                                               const char* what) {
    std::vector<const char*> params;
    // These pointers lead into `values`, which must stay unchanged until PQexecParams returns. All
    // values travel as text, and the server works out their types, so a length of 8 is sent as
    // "8".
    for (const auto& value : values) params.push_back(value.c_str());
    auto result = std::make_unique<pgsession::ServerResult>(PQexecParams(
        conn_, sql.c_str(), static_cast<int>(params.size()), nullptr, params.data(), nullptr, nullptr, 0));
    if (!result->Ok()) throw Failure(server_, what, result->get(), conn_);
    return result;
  }
  std::optional<std::string> Value(const std::string& sql, std::string_view user_id) {
    auto result = Run(sql, {std::string(user_id)}, kRead);
    if (PQntuples(result->get()) == 0) return std::nullopt;
    return std::string(PQgetvalue(result->get(), 0, 0));
  }

  pgsession::RecordServer server_;
  PGconn* conn_ = nullptr;
};

}  // namespace

std::unique_ptr<PasswordTable> OpenPasswordServerTable(const pgsession::RecordServer& server, bool create) {
  return std::make_unique<ServerTable>(server, create);
}

}  // namespace brev::recordio
