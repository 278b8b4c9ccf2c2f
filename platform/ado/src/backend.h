// What the connection needs of a back end: run one statement, get its rows
// as texts. Back ends throw ado::Error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "provider_rewrite.h"

namespace brev::ado {

struct ResultRows {
  std::vector<std::string> names;
  std::vector<std::vector<std::optional<std::string>>> rows;
  int64_t changed = 0;  // rows an INSERT, UPDATE or DELETE changed
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual BackendKind Kind() const = 0;
  virtual void SetTimeout(int seconds) = 0;
  // One statement, already in the back end's SQL, with a value for each "?"
  // placeholder in order (bound as text, never spliced into the SQL).
  virtual ResultRows Run(const std::string& sql, const std::vector<std::string>& parameters) = 0;
};

// An existing SQLite database file (never created here), with further
// existing files attached, so that the tables of every records database of an
// installation answer to their prefixed names on one connection.
std::unique_ptr<Backend> OpenSqliteBackend(const std::string& file, const std::vector<std::string>& attached = {});

struct ServerAddress {
  std::string host;
  std::string port;
  std::string database;
  std::string login;
  std::string ssl_mode;       // libpq's sslmode; empty: its default
  std::string ssl_root_cert;  // libpq's sslrootcert (POSIX path); empty: its default
  std::string role;           // the group role the session acts as; empty: the login's own
};
std::unique_ptr<Backend> OpenPostgresBackend(const ServerAddress& server, const std::string& password);

}  // namespace brev::ado
