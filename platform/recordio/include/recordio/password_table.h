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

namespace brev::recordio {

// A store that is there but cannot be reached or read (the server refused
// the session, a statement failed, the file could not be read): it says
// nothing of the user or the password. what() gives the reason, naming the
// server or the file with its own answer.
class PasswordStoreUnreachable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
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
// an error, and std::runtime_error when there is no store (a missing file or
// table without `create`) or it cannot be made.
std::unique_ptr<PasswordTable> OpenPasswordTable(const std::string& database_folder, bool create);

}  // namespace brev::recordio
