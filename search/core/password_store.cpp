/*
 * Keeps one salted hash and the password's length per user id, either in an SQLite file in the
 * database folder or in a table on the PostgreSQL records server. Open starts libsodium and picks
 * the place once; after that the class works through the Table interface without knowing which it
 * got. Set normalises, hashes and stores; Verify normalises the same way and lets libsodium check
 * the result against the stored hash. User ids lose trailing blanks before they reach a table, so
 * padded and unpadded ids meet the same row.
 */
#include "core/password_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "codepage/codepage.h"
#include "pgsession/record_server.h"

namespace brev::core {
namespace {

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

void EnsureSodium() {
  // The static runs sodium_init once per process, even with several threads; a failure is
  // remembered, so later calls throw again without another try.
  static const int ready = sodium_init();
  if (ready < 0) throw std::runtime_error("password store: libsodium cannot start");
}

// One prepared statement, finalised on every path.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    // A throw here skips the destructor, but a failed prepare leaves stmt_ null, so nothing is
    // left to finalise.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("password store: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // Parameter numbers start at 1. SQLITE_TRANSIENT makes SQLite copy the text, so the view need
  // not outlive the call.
  void Bind(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Bind(int index, int value) { sqlite3_bind_int(stmt_, index, value); }
  int Step() { return sqlite3_step(stmt_); }
  sqlite3_stmt* get() { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Creates the file with owner-only access before SQLite sees it, so that no
// moment exists in which others could read it.
void CreateOwnerOnly(const std::string& path) {
  // Without O_TRUNC or O_EXCL an existing store is opened with its rows intact. The mode given to
  // open applies to a new file alone, so fchmod sets it on an existing one too.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("password store: cannot create " + path);
  ::fchmod(fd, 0600);
  ::close(fd);
}

}  // namespace

// Strips blanks from both ends and upper-cases, so " Ab1 " becomes "AB1" and a password of blanks
// becomes empty. Stored hashes depend on this exact form: a changed rule would make existing
// passwords fail in Verify.
std::string PasswordStore::Normalise(std::string_view password) {
  while (!password.empty() && password.front() == ' ') password.remove_prefix(1);
  return codepage::ToUpper1252(TrimRight(password));
}

// Where the hashes are kept: one row per user id.
class PasswordStore::Table {
 public:
  virtual ~Table() = default;
  virtual void Put(std::string_view user_id, std::string_view hash, int length) = 0;
  virtual std::optional<std::string> Hash(std::string_view user_id) = 0;
  virtual std::optional<int> Length(std::string_view user_id) = 0;
  virtual bool Remove(std::string_view user_id) = 0;
};

class PasswordStore::FileTable final : public PasswordStore::Table {
 public:
  FileTable(const std::string& database_folder, bool create) {
    const std::string path = database_folder + "/" + kFileName;
    if (create) CreateOwnerOnly(path);
    // SQLITE_OPEN_CREATE is left out, so a missing file is an error unless CreateOwnerOnly has
    // just made it, and SQLite cannot create it with wider access.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      // SQLite usually hands out a handle even when opening fails, and the destructor does not run
      // after a throwing constructor, so it is closed here.
      sqlite3_close(db_);
      throw std::runtime_error("password store: cannot open " + path);
    }
    sqlite3_busy_timeout(db_, 5000);
    if (sqlite3_exec(db_,
                     "CREATE TABLE IF NOT EXISTS passwords ("
                     " user_id TEXT PRIMARY KEY, hash TEXT NOT NULL, length INTEGER NOT NULL)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
      // Copied first, because the message belongs to the handle closed next.
      const std::string message = sqlite3_errmsg(db_);
      sqlite3_close(db_);
      throw std::runtime_error("password store: " + message);
    }
  }
  ~FileTable() override { sqlite3_close(db_); }

  void Put(std::string_view user_id, std::string_view hash, int length) override {
    Statement insert(db_, "INSERT OR REPLACE INTO passwords (user_id, hash, length) VALUES (?1, ?2, ?3)");
    insert.Bind(1, user_id);
    insert.Bind(2, hash);
    insert.Bind(3, length);
    if (insert.Step() != SQLITE_DONE) throw std::runtime_error(std::string("password store: ") + sqlite3_errmsg(db_));
  }
  std::optional<std::string> Hash(std::string_view user_id) override {
    Statement select(db_, "SELECT hash FROM passwords WHERE user_id = ?1");
    select.Bind(1, user_id);
    if (select.Step() != SQLITE_ROW) return std::nullopt;
    // The text belongs to the statement, so it is copied before `select` is finalised on return.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    if (!text) return std::nullopt;
    return std::string(text);
  }
  std::optional<int> Length(std::string_view user_id) override {
    Statement select(db_, "SELECT length FROM passwords WHERE user_id = ?1");
    select.Bind(1, user_id);
    if (select.Step() != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int(select.get(), 0);
  }
  bool Remove(std::string_view user_id) override {
    Statement remove(db_, "DELETE FROM passwords WHERE user_id = ?1");
    remove.Bind(1, user_id);
    if (remove.Step() != SQLITE_DONE) throw std::runtime_error(std::string("password store: ") + sqlite3_errmsg(db_));
    return sqlite3_changes(db_) > 0;
  }

 private:
  sqlite3* db_ = nullptr;
};

// The table on the records server; every statement binds its values.
class PasswordStore::ServerTable final : public PasswordStore::Table {
 public:
  ServerTable(const pgsession::RecordServer& server, bool create) {
    std::string error;
    conn_ = pgsession::ConnectRecordServer(server, 5000, &error);
    if (!conn_) throw std::runtime_error("password store: " + error);
    const std::string make = std::string("CREATE TABLE IF NOT EXISTS ") + kServerTable +
                             " (user_id text PRIMARY KEY, hash text NOT NULL, length integer NOT NULL)";
    // to_regclass gives NULL for an unknown name instead of an error, so this answers "t" or "f";
    // without `create` a missing table is reported, not made.
    const std::string present = std::string("SELECT to_regclass('") + kServerTable + "') IS NOT NULL";
    pgsession::ServerResult result(PQexec(conn_, (create ? make : present).c_str()));
    if (!result.Ok()) Fail();
    if (!create && std::string_view(PQgetvalue(result.get(), 0, 0)) != "t") {
      PQfinish(conn_);
      throw std::runtime_error(std::string("password store: no table ") + kServerTable + " on the records server");
    }
  }
  ~ServerTable() override { PQfinish(conn_); }

  void Put(std::string_view user_id, std::string_view hash, int length) override {
    Run(std::string("INSERT INTO ") + kServerTable +
            " (user_id, hash, length) VALUES ($1, $2, $3)"
            " ON CONFLICT (user_id) DO UPDATE SET hash = EXCLUDED.hash, length = EXCLUDED.length",
        {std::string(user_id), std::string(hash), std::to_string(length)});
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
    auto result = Run(std::string("DELETE FROM ") + kServerTable + " WHERE user_id = $1", {std::string(user_id)});
    // PQcmdTuples gives the number of deleted rows as text: "1" when the id had a row, "0" when
    // not.
    return std::string_view(PQcmdTuples(result->get())) != "0";
  }

 private:
  [[noreturn]] void Fail() {
    const std::string message = PQerrorMessage(conn_);
    throw std::runtime_error("password store: " + message);
  }
  std::unique_ptr<pgsession::ServerResult> Run(const std::string& sql, const std::vector<std::string>& values) {
    std::vector<const char*> params;
    // The pointers borrow from `values`, which outlives the query call; the values travel apart
    // from the SQL, as text.
    for (const auto& value : values) params.push_back(value.c_str());
    auto result = std::make_unique<pgsession::ServerResult>(PQexecParams(
        conn_, sql.c_str(), static_cast<int>(params.size()), nullptr, params.data(), nullptr, nullptr, 0));
    if (!result->Ok()) Fail();
    return result;
  }
  std::optional<std::string> Value(const std::string& sql, std::string_view user_id) {
    auto result = Run(sql, {std::string(user_id)});
    if (PQntuples(result->get()) == 0) return std::nullopt;
    return std::string(PQgetvalue(result->get(), 0, 0));
  }

  PGconn* conn_ = nullptr;
};

PasswordStore PasswordStore::Open(const std::string& database_folder, bool create) {
  EnsureSodium();
  // A configured records server wins, and database_folder is then not used.
  if (const auto server = pgsession::RecordServerOfInstallation())
    return PasswordStore(std::make_unique<ServerTable>(*server, create));
  return PasswordStore(std::make_unique<FileTable>(database_folder, create));
}

// The constructors, assignment and destructor are defined here because unique_ptr needs the
// complete Table type to delete it.
PasswordStore::PasswordStore(std::unique_ptr<Table> table) : table_(std::move(table)) {}
PasswordStore::PasswordStore(PasswordStore&& other) noexcept = default;
PasswordStore& PasswordStore::operator=(PasswordStore&& other) noexcept = default;
PasswordStore::~PasswordStore() = default;

void PasswordStore::Set(std::string_view user_id, std::string_view password) {
  const std::string plain = Normalise(password);
  char hash[crypto_pwhash_STRBYTES];
  // The result is a string holding its own random salt and cost settings, so equal passwords give
  // different hashes and Verify needs nothing else stored.
  if (crypto_pwhash_str(hash, plain.data(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("password store: out of memory while hashing");
  // The length is that of the normalised text: 3 for " Ab1 ".
  table_->Put(TrimRight(user_id), hash, static_cast<int>(plain.size()));
}

bool PasswordStore::Verify(std::string_view user_id, std::string_view password) const {
  const auto hash = table_->Hash(TrimRight(user_id));
  // An unknown id fails like a wrong password, without an error.
  if (!hash) return false;
  const std::string plain = Normalise(password);
  return crypto_pwhash_str_verify(hash->c_str(), plain.data(), plain.size()) == 0;
}

std::optional<int> PasswordStore::Length(std::string_view user_id) const { return table_->Length(TrimRight(user_id)); }

bool PasswordStore::Remove(std::string_view user_id) { return table_->Remove(TrimRight(user_id)); }

}  // namespace brev::core
