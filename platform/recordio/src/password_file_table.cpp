#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <utility>

#include "files/held_folder.h"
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
[[noreturn]] void Refused(const std::string& path, sqlite3* db, Access access) { throw Failure(path, access, db); }

// One prepared statement of the store at `path`, finalised on every path.
class ScopedStatement {
 public:
  ScopedStatement(const std::string& path, sqlite3* db, const char* sql, Access access) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) Refused(path, db, access);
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

// The path SQLite is to open the store's file of the database folder by,
// the file made owner-only first when `create` finds nothing there, so that
// no moment exists in which others could read it. The file is reached at
// the folder's descriptor: a link or anything but a plain file at its name,
// which another user of the folder may have put there, is refused. The path
// is where the folder stands now, with no link in it, and SQLite is told to
// follow none, so the name cannot be made a link between this check and
// SQLite's open. `shown` is the file's path as reports name it.
std::string StoreFileToOpen(const std::string& database_folder, bool create, const std::string& shown) {
  const files::HeldFolder folder = files::HeldFolder::OpenNamed(database_folder);
  if (!folder.IsOpen()) throw std::runtime_error("password store: cannot open " + shown);
  const char* name = PasswordTable::kFileName;
  if (create) {
    const int made = folder.CreateFile(name, O_WRONLY, 0600);
    if (made >= 0) ::close(made);
    else if (errno != EEXIST) throw std::runtime_error("password store: cannot create " + shown);
  }
  const int there = folder.OpenFile(name, O_RDONLY | O_NONBLOCK);
  if (there < 0 && errno == ENOENT) throw std::runtime_error("password store: cannot open " + shown);
  if (there < 0 && errno == ELOOP) throw PasswordStoreUnreachable("the password store " + shown + " is refused: a link");
  if (there >= 0) {
    struct stat info {};
    const bool plain = ::fstat(there, &info) == 0 && S_ISREG(info.st_mode);
    // A store made before is kept to its owner too.
    if (plain && create) ::fchmod(there, 0600);
    ::close(there);
    if (!plain) throw PasswordStoreUnreachable("the password store " + shown + " is refused: not a plain file");
  }
  // A file that cannot be opened here (no right to read it) is SQLite's to
  // report, as for any store it cannot read.
  const std::string folder_now = files::HeldFolder::RealPathOf(folder.fd());
  return folder_now.empty() ? shown : folder_now + "/" + name;
}

class FileTable final : public PasswordTable {
 public:
  // Takes the store open as `db`, its file at `path`.
  FileTable(std::string path, sqlite3* db, bool create) : path_(std::move(path)), db_(db) {
    sqlite3_busy_timeout(db_, 5000);
    // Reads the store's schema first: a store another session holds past
    // the wait, or a damaged one, fails here, before any statement.
    if (sqlite3_exec(db_,
                     "CREATE TABLE IF NOT EXISTS passwords ("
                     " user_id TEXT PRIMARY KEY, hash TEXT NOT NULL, length INTEGER NOT NULL)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
      const PasswordStoreUnreachable failure = Failure(path_, create ? Access::kWrite : Access::kRead, db_);
      sqlite3_close(db_);
      throw failure;
    }
  }
  ~FileTable() override { sqlite3_close(db_); }

  void Put(std::string_view user_id, std::string_view hash, int length) override {
    ScopedStatement insert(path_, db_, "INSERT OR REPLACE INTO passwords (user_id, hash, length) VALUES (?1, ?2, ?3)",
                           Access::kWrite);
    insert.Bind(1, user_id);
    insert.Bind(2, hash);
    insert.Bind(3, length);
    if (insert.Step() != SQLITE_DONE) Refused(path_, db_, Access::kWrite);
  }
  std::optional<std::string> Hash(std::string_view user_id) override {
    ScopedStatement select(path_, db_, "SELECT hash FROM passwords WHERE user_id = ?1", Access::kRead);
    select.Bind(1, user_id);
    if (!RowFound(select)) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    if (!text) return std::nullopt;
    return std::string(text);
  }
  std::optional<int> Length(std::string_view user_id) override {
    ScopedStatement select(path_, db_, "SELECT length FROM passwords WHERE user_id = ?1", Access::kRead);
    select.Bind(1, user_id);
    if (!RowFound(select)) return std::nullopt;
    return sqlite3_column_int(select.get(), 0);
  }
  bool Remove(std::string_view user_id) override {
    ScopedStatement remove(path_, db_, "DELETE FROM passwords WHERE user_id = ?1", Access::kWrite);
    remove.Bind(1, user_id);
    if (remove.Step() != SQLITE_DONE) Refused(path_, db_, Access::kWrite);
    return sqlite3_changes(db_) > 0;
  }

 private:
  // True on the user's row, false when there is none.
  bool RowFound(ScopedStatement& select) {
    const int step = select.Step();
    if (step != SQLITE_ROW && step != SQLITE_DONE) Refused(path_, db_, Access::kRead);
    return step == SQLITE_ROW;
  }
  const std::string path_;
  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<PasswordTable> OpenPasswordFile(const std::string& database_folder, bool create) {
  std::string path = database_folder + "/" + PasswordTable::kFileName;
  const std::string to_open = StoreFileToOpen(database_folder, create, path);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(to_open.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
    // The file was there a moment ago: one that will not open now is a
    // store that cannot be read.
    const PasswordStoreUnreachable failure = Failure(path, Access::kRead, db);
    sqlite3_close(db);
    throw failure;
  }
  return std::make_unique<FileTable>(std::move(path), db, create);
}

}  // namespace brev::recordio
