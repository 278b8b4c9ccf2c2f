// SQL access for the records database's SQL tables: a connection named by
// one of the connection strings the system builds, statements run on it, and
// forward-readable recordsets of text values.
//
// The connection string names a data source and a user; BREVWIN.INI says
// which back end serves that data source and how to reach it:
//
//   [SQL xewcpbd7]                 one section per data source name
//   Engine=PostgreSQL              SQLite (default) or PostgreSQL
//   Database=...                   SQLite: the database file (Windows form);
//                                  PostgreSQL: the database name
//   Attach=...;...                 SQLite: further database files (the other
//                                  records databases), whose tables then
//                                  answer to their own prefixed names
//   Host=127.0.0.1                 PostgreSQL server (default 127.0.0.1)
//   Port=5432                      (default 5432)
//   Login=brevwin                  the server login the connection's user
//                                  maps to (default: that user)
//
// The password is the one the connection string (or the open call) carries;
// it goes to the server as a parameter and is never traced or kept.
//
// Statements keep the exact text of their dialect: "S" for connections made
// through the ODBC provider ("Provider=MSDASQL..."), "O" for the others (the
// "DSN=" form, "Provider=MSDAORA...", a bare data source name). The provider
// rewrites the few vendor constructs of each dialect for the back end (see
// provider_rewrite.h). Values are Windows-1252 bytes.
//
// A statement may carry "?" placeholders outside its literals, one for each
// value in `parameters`, in order; each back end binds them as text values
// (the Oracle form passes hexadecimal text to HEXTORAW(?)).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brev::ado {

// A failed open or statement; the message is the back end's, with no
// password in it.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Backend;

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens the data source the string names. `user` and `password` stand in
  // for a string that names none (the form with a bare data source name).
  // Throws Error.
  void Open(std::string_view connection_string, std::string_view user = {}, std::string_view password = {});
  void Close();
  bool IsOpen() const { return backend_ != nullptr; }
  // "S" or "O".
  char Dialect() const { return dialect_; }
  // Seconds a statement may run (0: no limit); applies to later statements.
  void SetCommandTimeout(int seconds);
  // Runs a statement that returns no rows; the number of rows it changed.
  int64_t Execute(std::string_view sql, const std::vector<std::string>& parameters = {});

 private:
  friend class Recordset;
  std::unique_ptr<Backend> backend_;
  char dialect_ = 'O';
  int command_timeout_ = 30;
};

class Recordset {
 public:
  // Runs the query and keeps its rows; positioned on the first row. Throws Error.
  void Open(std::string_view sql, Connection& connection, const std::vector<std::string>& parameters = {});
  void Close();
  bool IsOpen() const { return open_; }
  bool Eof() const { return !open_ || position_ >= rows_.size(); }
  bool Bof() const { return !open_ || rows_.empty(); }
  void MoveNext();
  void MoveFirst() { position_ = 0; }
  int64_t RecordCount() const { return open_ ? static_cast<int64_t>(rows_.size()) : -1; }

  int FieldCount() const { return static_cast<int>(names_.size()); }
  const std::string& FieldName(int index) const { return names_.at(static_cast<size_t>(index)); }
  // The current row's value of a field (nullopt for NULL). A field is found by
  // its name without case, or by the text of its select-list expression.
  // Throws Error for an unknown field or when there is no current row.
  std::optional<std::string> Field(std::string_view name) const;
  std::optional<std::string> Field(int index) const;

 private:
  int IndexOf(std::string_view name) const;
  bool open_ = false;
  std::vector<std::string> names_;
  std::vector<std::string> expressions_;  // select-list texts as written
  std::vector<std::vector<std::optional<std::string>>> rows_;
  size_t position_ = 0;
};

}  // namespace brev::ado
