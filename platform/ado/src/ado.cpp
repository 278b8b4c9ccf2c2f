/*
 * Opens the SQL back end that the settings file names for a data source, runs statements on it and
 * holds query results in memory. Connection::Open parses the string into a target, OpenBackend
 * reads that target's settings section, and the stored dialect then steers the rewriting of each
 * later statement. A Recordset uses the connection only during its own Open and takes over the
 * complete result, so its rows stay readable after the connection closes. Statements need an open
 * connection, and misuse is reported by throwing Error.
 */
#include "ado/ado.h"

#include <cctype>

#include "backend.h"
#include "connection_string.h"
#include "paths/paths.h"
#include "pgsession/password_file.h"
#include "profile/profile.h"
#include "sqlstatements/sql_tokens.h"

namespace brev::ado {

using namespace sqlstatements;

namespace {

constexpr const char* kSettingsFile = "BREVWIN.INI";

std::string Setting(const std::string& section, const char* key, const std::string& fallback) {
  // Holds at most 1023 characters and the terminator, which bounds the length of a setting,
  // including the whole Attach list.
  char buffer[1024] = {};
  GetPrivateProfileString(section.c_str(), key, fallback.c_str(), buffer, sizeof buffer, kSettingsFile);
  return buffer;
}

// A Windows-form path setting as a POSIX path; empty when not set.
std::string PosixPathSetting(const std::string& section, const char* key) {
  const std::string value = Setting(section, key, "");
  // An unset key is allowed and gives an empty path; a key that is set but cannot be mapped
  // throws, so a mistyped path is not taken for an absent one.
  if (value.empty()) return {};
  std::string path = paths::ToPosix(value);
  if (path.empty()) throw Error("the file " + value + " of the data source setting " + key + " is not reachable");
  return path;
}

// Lower-case with blanks removed: how a select-list expression is matched.
std::string Squeezed(std::string_view text) {
  // For example, "SUM( Amount )" becomes "sum(amount)". The casts to unsigned char matter because
  // Windows-1252 bytes above 127 may be negative as char, which isspace and tolower do not accept.
  std::string out;
  for (const char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::unique_ptr<Backend> OpenBackend(const ConnectionTarget& target) {
  const std::string section = "SQL " + target.data_source;
  const std::string engine = LowerAscii(Setting(section, "Engine", "SQLite"));
  if (engine == "sqlite") {
    const std::string database = Setting(section, "Database", "");
    const std::string file = database.empty() ? std::string() : paths::ToPosix(database);
    if (file.empty()) throw Error("no SQL database is set for the data source " + target.data_source);
    // Further databases of the installation, separated by ";".
    std::vector<std::string> attached;
    const std::string list = Setting(section, "Attach", "");
    // With "a;b" the starts are 0 and 2, then 4 ends the loop. Setting end to the list size
    // handles the last name, which has no separator after it, and empty names are skipped.
    for (size_t start = 0; start <= list.size();) {
      size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      const std::string name = list.substr(start, end - start);
      if (!name.empty()) {
        const std::string path = paths::ToPosix(name);
        if (path.empty()) throw Error("the SQL database " + name + " is not reachable");
        attached.push_back(path);
      }
      start = end + 1;
    }
    return OpenSqliteBackend(file, attached);
  }
  if (engine == "postgresql") {
    // A section may leave out Database and Login: the data source name and the connection's user
    // then take their place.
    ServerAddress server{Setting(section, "Host", "127.0.0.1"), Setting(section, "Port", "5432"),
                         Setting(section, "Database", target.data_source), Setting(section, "Login", target.user),
                         Setting(section, "SslMode", ""), PosixPathSetting(section, "SslRootCert"),
                         Setting(section, "Role", "")};
    // An installation's login reads its password from an owner-only file;
    // the connection string's password serves only where none is named.
    const std::string password_file = PosixPathSetting(section, "PasswordFile");
    if (password_file.empty()) return OpenPostgresBackend(server, target.password);
    std::string password, reason;
    // A named password file that cannot be read stops the open; the connection string's password
    // is not tried instead.
    if (!pgsession::ReadPasswordFile(password_file, &password, &reason)) throw Error(reason);
    return OpenPostgresBackend(server, password);
  }
  throw Error("unknown SQL engine for the data source " + target.data_source);
}

}  // namespace

// Defined here, where backend.h is included, because the unique_ptr member needs the complete
// Backend type to destroy it.
Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::Open(std::string_view connection_string, std::string_view user, std::string_view password) {
  if (backend_) throw Error("the connection is already open");
  const std::optional<ConnectionTarget> target = ParseConnectionString(connection_string, user, password);
  if (!target) throw Error("not a connection string of this system");
  // If OpenBackend throws, backend_ stays null and the connection still counts as closed. The
  // stored timeout is applied next, so a value set before Open takes effect too.
  backend_ = OpenBackend(*target);
  backend_->SetTimeout(command_timeout_);
  dialect_ = target->dialect;
}

void Connection::Close() { backend_.reset(); }

void Connection::SetCommandTimeout(int seconds) {
  command_timeout_ = seconds;
  if (backend_) backend_->SetTimeout(seconds);
}

int64_t Connection::Execute(std::string_view sql, const std::vector<std::string>& parameters) {
  if (!backend_) throw Error("the connection is closed");
  // The text is rewritten at each call for the dialect and the kind of back end; parameters are
  // passed on separately and never merged into the SQL.
  return backend_->Run(RewriteStatement(sql, dialect_, backend_->Kind()).sql, parameters).changed;
}

void Recordset::Open(std::string_view sql, Connection& connection, const std::vector<std::string>& parameters) {
  if (!connection.backend_) throw Error("the connection is closed");
  // Old rows are dropped before the query runs, so a failing statement leaves the recordset closed
  // and empty, not showing the previous result.
  Close();
  RewrittenStatement statement = RewriteStatement(sql, connection.dialect_, connection.backend_->Kind());
  ResultRows result = connection.backend_->Run(statement.sql, parameters);
  names_ = std::move(result.names);
  rows_ = std::move(result.rows);
  // Expressions are matched to columns by index, so they are kept only when the counts agree. One
  // item that stands for several columns would shift the rest; fields are then found by name
  // alone.
  if (statement.select_items.size() == names_.size()) expressions_ = std::move(statement.select_items);
  position_ = 0;
  open_ = true;
}

void Recordset::Close() {
  open_ = false;
  names_.clear();
  expressions_.clear();
  rows_.clear();
  position_ = 0;
}

void Recordset::MoveNext() {
  // Stepping off the last row is allowed and makes Eof true; only a further step throws. With two
  // rows the second call reaches position 2, and the third throws.
  if (Eof()) throw Error("no current row");
  ++position_;
}

// Column names are tried before expressions, and the first match wins when a name occurs twice.
// The answer is -1 when neither list has it.
int Recordset::IndexOf(std::string_view name) const {
  const std::string wanted = LowerAscii(name);
  for (size_t i = 0; i < names_.size(); ++i)
    if (LowerAscii(names_[i]) == wanted) return static_cast<int>(i);
  const std::string squeezed = Squeezed(name);
  for (size_t i = 0; i < expressions_.size(); ++i)
    if (Squeezed(expressions_[i]) == squeezed) return static_cast<int>(i);
  return -1;
}

std::optional<std::string> Recordset::Field(std::string_view name) const {
  const int index = IndexOf(name);
  if (index < 0) throw Error("no field " + std::string(name));
  return Field(index);
}

std::optional<std::string> Recordset::Field(int index) const {
  // Checked before the row is indexed; Eof is also true for a closed or empty recordset, so those
  // cases throw here as well.
  if (Eof()) throw Error("no current row");
  if (index < 0 || index >= FieldCount()) throw Error("no field " + std::to_string(index));
  return rows_[position_][static_cast<size_t>(index)];
}

}  // namespace brev::ado
