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
#include <string>
#include <string_view>

namespace brev::recordio {

class PasswordTable {
 public:
  // The file inside a database folder, and the table on a records server.
  static constexpr const char* kFileName = "passwords.sqlite";
  static constexpr const char* kServerTable = "brevwin_passwords";

  virtual ~PasswordTable() = default;
  // Stores or replaces the user's row. Throws std::runtime_error when it can't.
  virtual void Put(std::string_view user_id, std::string_view hash, int length) = 0;
  virtual std::optional<std::string> Hash(std::string_view user_id) = 0;
  virtual std::optional<int> Length(std::string_view user_id) = 0;
  // True when a row was removed.
  virtual bool Remove(std::string_view user_id) = 0;
};

// Opens (with `create`, makes) the table of a database folder (a POSIX path),
// or on the records server the installation names. Throws std::runtime_error
// when it cannot be opened, a missing table without `create` included.
std::unique_ptr<PasswordTable> OpenPasswordTable(const std::string& database_folder, bool create);

}  // namespace brev::recordio
