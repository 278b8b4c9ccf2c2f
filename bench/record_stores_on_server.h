// Points the record library's stores at the PostgreSQL server the
// benchmarks are told of (pg_server.h), in a database of the run's own.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "pg_server.h"
#include "recordio/recordio_config.h"

namespace brev::bench {

// The stores on the server, in `database`; every other setting as `other`
// answers it.
inline void RecordStoresOnServer(const std::string& database, recordio::SettingReader other) {
  recordio::SetSettingReader([database, other = std::move(other)](std::string_view section, std::string_view key,
                                                                  std::string_view fallback) {
    if (section == "DATABASE") {
      if (key == "RecordStore") return std::string("PostgreSQL");
      if (key == "PgHost") return Env("BREVWIN_PG_HOST");
      if (key == "PgPort") return Env("BREVWIN_PG_PORT");
      if (key == "PgUser") return Env("BREVWIN_PG_USER");
      if (key == "PgDatabase") return database;
    }
    return other(section, key, fallback);
  });
}

}  // namespace brev::bench
