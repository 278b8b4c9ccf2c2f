// The sample on a records server: when BREVWIN.INI puts the record stores on
// PostgreSQL, the sample's tables live there, one set for every workstation
// of the installation, told apart by the databases' table prefixes.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

typedef struct pg_conn PGconn;

namespace brev::sample {

class SampleServer {
 public:
  // The server BREVWIN.INI names for the record stores, or none when they are
  // SQLite files. Throws std::runtime_error when it cannot be reached (the
  // password file refused, the server down, the login refused).
  static std::optional<SampleServer> FromSettings();

  SampleServer(SampleServer&& other) noexcept;
  SampleServer& operator=(SampleServer&& other) noexcept;
  SampleServer(const SampleServer&) = delete;
  SampleServer& operator=(const SampleServer&) = delete;
  ~SampleServer();

  // True when the server holds any table of a database with one of the prefixes.
  bool HoldsTables(std::span<const std::string_view> prefixes);
  // Drops every table of those databases, all or none.
  void DropTables(std::span<const std::string_view> prefixes);

 private:
  explicit SampleServer(PGconn* conn) : conn_(conn) {}
  std::vector<std::string> TablesOf(std::span<const std::string_view> prefixes);
  PGconn* conn_ = nullptr;
};

}  // namespace brev::sample
