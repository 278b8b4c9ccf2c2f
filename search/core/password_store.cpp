#include "core/password_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "codepage/codepage.h"

namespace brev::core {
namespace {

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

void EnsureSodium() {
  static const int ready = sodium_init();
  if (ready < 0) throw std::runtime_error("password store: libsodium cannot start");
}

// One prepared statement, finalised on every path.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("password store: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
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
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("password store: cannot create " + path);
  ::fchmod(fd, 0600);
  ::close(fd);
}

}  // namespace

std::string PasswordStore::Normalise(std::string_view password) {
  while (!password.empty() && password.front() == ' ') password.remove_prefix(1);
  return codepage::ToUpper1252(TrimRight(password));
}

PasswordStore PasswordStore::Open(const std::string& database_folder, bool create) {
  EnsureSodium();
  const std::string path = database_folder + "/" + kFileName;
  if (create) CreateOwnerOnly(path);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("password store: cannot open " + path);
  }
  PasswordStore store(db);
  sqlite3_busy_timeout(db, 5000);
  if (sqlite3_exec(db,
                   "CREATE TABLE IF NOT EXISTS passwords ("
                   " user_id TEXT PRIMARY KEY, hash TEXT NOT NULL, length INTEGER NOT NULL)",
                   nullptr, nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("password store: ") + sqlite3_errmsg(db));
  return store;
}

PasswordStore::PasswordStore(PasswordStore&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
PasswordStore& PasswordStore::operator=(PasswordStore&& other) noexcept {
  if (this != &other) {
    sqlite3_close(db_);
    db_ = other.db_;
    other.db_ = nullptr;
  }
  return *this;
}
PasswordStore::~PasswordStore() { sqlite3_close(db_); }

void PasswordStore::Set(std::string_view user_id, std::string_view password) {
  const std::string plain = Normalise(password);
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, plain.data(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("password store: out of memory while hashing");
  Statement insert(db_, "INSERT OR REPLACE INTO passwords (user_id, hash, length) VALUES (?1, ?2, ?3)");
  insert.Bind(1, TrimRight(user_id));
  insert.Bind(2, std::string_view(hash));
  insert.Bind(3, static_cast<int>(plain.size()));
  if (insert.Step() != SQLITE_DONE) throw std::runtime_error(std::string("password store: ") + sqlite3_errmsg(db_));
}

bool PasswordStore::Verify(std::string_view user_id, std::string_view password) const {
  Statement select(db_, "SELECT hash FROM passwords WHERE user_id = ?1");
  select.Bind(1, TrimRight(user_id));
  if (select.Step() != SQLITE_ROW) return false;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
  if (!text) return false;
  const std::string hash(text);
  const std::string plain = Normalise(password);
  return crypto_pwhash_str_verify(hash.c_str(), plain.data(), plain.size()) == 0;
}

std::optional<int> PasswordStore::Length(std::string_view user_id) const {
  Statement select(db_, "SELECT length FROM passwords WHERE user_id = ?1");
  select.Bind(1, TrimRight(user_id));
  if (select.Step() != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int(select.get(), 0);
}

bool PasswordStore::Remove(std::string_view user_id) {
  Statement remove(db_, "DELETE FROM passwords WHERE user_id = ?1");
  remove.Bind(1, TrimRight(user_id));
  if (remove.Step() != SQLITE_DONE) throw std::runtime_error(std::string("password store: ") + sqlite3_errmsg(db_));
  return sqlite3_changes(db_) > 0;
}

}  // namespace brev::core
