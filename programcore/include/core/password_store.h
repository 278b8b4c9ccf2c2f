// The users' passwords, kept apart from the user records: one row per user id
// with a salted, memory-hard hash of the password and the password's length
// (the sign-on compares the length against the database's minimum). The user
// record's own password field stays blank.
//
// The rows live in the record library's password table (in the standard
// database's folder, beside the file that holds UID, or on the records
// server that BREVWIN.INI names). Hashes are libsodium's crypto_pwhash_str
// strings, which carry their own salt and cost settings.
//
// Passwords compare without regard to case and to blanks around them: Set and
// Verify both take the password trimmed and upper-cased (Windows-1252), so
// "secret " and "SECRET" are one password.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "recordio/password_table.h"

namespace brev::core {

class PasswordStore {
 public:
  // Opens (with `create`, makes) the store in a database folder (a POSIX
  // path), or on the records server the installation names. Throws
  // recordio::PasswordStoreUnreachable when the store is there but cannot be
  // reached or read (held by another session past the wait among them), and
  // std::runtime_error when there is none (without `create`) or it cannot be
  // made.
  static PasswordStore Open(const std::string& database_folder, bool create);

  PasswordStore(PasswordStore&& other) noexcept;
  PasswordStore& operator=(PasswordStore&& other) noexcept;
  PasswordStore(const PasswordStore&) = delete;
  PasswordStore& operator=(const PasswordStore&) = delete;
  ~PasswordStore();

  // Stores (or replaces) the user's password. The user id is kept as given,
  // right-trimmed. Throws std::runtime_error when hashing or writing fails.
  void Set(std::string_view user_id, std::string_view password);
  // True when the user has a stored password and `password` matches it. The
  // hash comparison runs in constant time.
  bool Verify(std::string_view user_id, std::string_view password) const;
  // Length of the user's stored password; nullopt when the user has none.
  std::optional<int> Length(std::string_view user_id) const;
  bool Remove(std::string_view user_id);

  // The file name of the store inside a database folder, and its table on a
  // records server.
  static constexpr const char* kFileName = recordio::PasswordTable::kFileName;
  static constexpr const char* kServerTable = recordio::PasswordTable::kServerTable;
  // The form in which passwords are hashed and compared.
  static std::string Normalise(std::string_view password);

 private:
  explicit PasswordStore(std::unique_ptr<recordio::PasswordTable> table);
  std::unique_ptr<recordio::PasswordTable> table_;
};

}  // namespace brev::core
