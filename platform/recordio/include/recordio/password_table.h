// Where the installation keeps its users' password hashes: one row per user
// id with the hash and the password's length, apart from the user records.
//
// Without a records server it is a small SQLite file of its own,
// "passwords.sqlite", in the standard database's folder, readable and
// writable by its owner only. When BREVWIN.INI puts the record stores on a
// PostgreSQL server it is the table "brevwin_passwords" of that database, so
// that every workstation signs its users on against the same rows. Values
// are always bound, never written into the statements. The table keeps what
// it is given: hashing and comparing are the caller's.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace brev::recordio {

// A store that is there but cannot be reached or read (the server refused
// the session, a statement failed, the file could not be read, another
// session held it past the wait): it says nothing of the user or the
// password. what() is what the user is told: the server or the file named,
// what could not be done and why, in plain words (a lock held elsewhere says
// so, not the server's error with its statement). Detail() is the server's
// or SQLite's own answer, whole, for the trace.
class PasswordStoreUnreachable : public std::runtime_error {
 public:
  explicit PasswordStoreUnreachable(const std::string& told, std::string detail = {})
      : std::runtime_error(told), detail_(std::move(detail)) {}
  const std::string& Detail() const { return detail_; }

 private:
  std::string detail_;
};

class PasswordTable {
 public:
  // The file inside a database folder, and the table on a records server.
  static constexpr const char* kFileName = "passwords.sqlite";
  static constexpr const char* kServerTable = "brevwin_passwords";

  virtual ~PasswordTable() = default;
  // Each call throws PasswordStoreUnreachable when the store cannot be read
  // or written; an absent row is nullopt.
  // Stores or replaces the user's row.
  virtual void Put(std::string_view user_id, std::string_view hash, int length) = 0;
  virtual std::optional<std::string> Hash(std::string_view user_id) = 0;
  virtual std::optional<int> Length(std::string_view user_id) = 0;
  // True when a row was removed.
  virtual bool Remove(std::string_view user_id) = 0;
};

// Opens (with `create`, makes) the table of a database folder (a POSIX path),
// or on the records server the installation names. Throws
// PasswordStoreUnreachable when the server cannot be reached or answers with
// an error, or the file is there but cannot be opened or read (held by
// another session past the wait among them), and std::runtime_error when
// there is no store (a missing file or table without `create`) or it cannot
// be made.
std::unique_ptr<PasswordTable> OpenPasswordTable(const std::string& database_folder, bool create);

}  // namespace brev::recordio
