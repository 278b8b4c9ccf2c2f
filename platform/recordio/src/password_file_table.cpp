#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "password_tables.h"

namespace brev::recordio {
namespace {

// What a statement of the store does, for the words of its failure.
enum class Access { kRead, kWrite };

// The failure of the store's file: the file named, what could not be done
// and why; a lock held past the wait in plain words, any other in SQLite's
// (a damaged file, a disk error, a file that may not be written).
PasswordStoreUnreachable Failure(const std::string& path, Access access, sqlite3* db) {
  const int code = sqlite3_errcode(db) & 0xff;
  const bool held_elsewhere = code == SQLITE_BUSY || code == SQLITE_LOCKED;
  const std::string answer = sqlite3_errmsg(db);
  return PasswordStoreUnreachable("the password store " + path +
                                      (access == Access::kRead ? " cannot be read: " : " cannot be written: ") +
                                      (held_elsewhere ? std::string(kStoreHeldElsewhere) : answer),
                                  "SQLite: " + answer + " (" + std::to_string(sqlite3_extended_errcode(db)) + ")");
}

// The store's file is there but cannot be read or written: nothing is known
// of the user's password, or nothing of it was changed.
[[noreturn]] void Refused(sqlite3* db, Access access) { throw Failure(sqlite3_db_filename(db, "main"), access, db); }

// One prepared statement, finalised on every path.
class ScopedStatement {
 public:
  ScopedStatement(sqlite3* db, const char* sql, Access access) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) Refused(db, access);
  }
  ~ScopedStatement() { sqlite3_finalize(stmt_); }
  ScopedStatement(const ScopedStatement&) = delete;
  ScopedStatement& operator=(const ScopedStatement&) = delete;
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

class FileTable final : public PasswordTable {
 public:
  FileTable(const std::string& database_folder, bool create) {
    const std::string path = database_folder + "/" + kFileName;
    if (create) CreateOwnerOnly(path);
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      // No file is no store yet; a file that is there and will not open is
      // a store that cannot be read.
      const bool there = ::access(path.c_str(), F_OK) == 0;
      const PasswordStoreUnreachable failure = Failure(path, Access::kRead, db_);
      sqlite3_close(db_);
      if (there) throw failure;
      throw std::runtime_error("password store: cannot open " + path);
    }
    sqlite3_busy_timeout(db_, 5000);
    // Reads the store's schema first: a store another session holds past
    // the wait, or a damaged one, fails here, before any statement.
    if (sqlite3_exec(db_,
                     "CREATE TABLE IF NOT EXISTS passwords ("
                     " user_id TEXT PRIMARY KEY, hash TEXT NOT NULL, length INTEGER NOT NULL)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
      const PasswordStoreUnreachable failure =
          Failure(sqlite3_db_filename(db_, "main"), create ? Access::kWrite : Access::kRead, db_);
      sqlite3_close(db_);
      throw failure;
    }
  }
  ~FileTable() override { sqlite3_close(db_); }

  void Put(std::string_view user_id, std::string_view hash, int length) override {
    ScopedStatement insert(db_, "INSERT OR REPLACE INTO passwords (user_id, hash, length) VALUES (?1, ?2, ?3)",
                           Access::kWrite);
    insert.Bind(1, user_id);
    insert.Bind(2, hash);
    insert.Bind(3, length);
    if (insert.Step() != SQLITE_DONE) Refused(db_, Access::kWrite);
  }
  std::optional<std::string> Hash(std::string_view user_id) override {
    ScopedStatement select(db_, "SELECT hash FROM passwords WHERE user_id = ?1", Access::kRead);
    select.Bind(1, user_id);
    if (!RowFound(select)) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    if (!text) return std::nullopt;
    return std::string(text);
  }
  std::optional<int> Length(std::string_view user_id) override {
    ScopedStatement select(db_, "SELECT length FROM passwords WHERE user_id = ?1", Access::kRead);
    select.Bind(1, user_id);
    if (!RowFound(select)) return std::nullopt;
    return sqlite3_column_int(select.get(), 0);
  }
  bool Remove(std::string_view user_id) override {
    ScopedStatement remove(db_, "DELETE FROM passwords WHERE user_id = ?1", Access::kWrite);
    remove.Bind(1, user_id);
    if (remove.Step() != SQLITE_DONE) Refused(db_, Access::kWrite);
    return sqlite3_changes(db_) > 0;
  }

 private:
  // True on the user's row, false when there is none.
  bool RowFound(ScopedStatement& select) {
    const int step = select.Step();
    if (step != SQLITE_ROW && step != SQLITE_DONE) Refused(db_, Access::kRead);
    return step == SQLITE_ROW;
  }
  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<PasswordTable> OpenPasswordFile(const std::string& database_folder, bool create) {
  return std::make_unique<FileTable>(database_folder, create);
}

}  // namespace brev::recordio
