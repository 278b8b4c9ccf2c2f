// The back end of a records test: SQLite in the fixture's temporary folder,
// or, in a test program built with RECORDS_TEST_POSTGRES, a database of its
// own on the test server (skipped when no server is named).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#ifdef RECORDS_TEST_POSTGRES
#include "pg_test_database.h"
#endif

namespace brev::core::testkit {

// Chooses the back end before the records fixture connects.
class BackEndChoice {
 protected:
  BackEndChoice() {
#ifdef RECORDS_TEST_POSTGRES
    using brev::testing::PgTestDatabase;
    if (!PgTestDatabase::ServerNamed()) return;
    database_ = std::make_unique<PgTestDatabase>();
    program_ = std::filesystem::temp_directory_path() / ("records-pg-" + database_->name());
    std::filesystem::create_directories(program_);
    std::ofstream(program_ / "BREVWIN.INI") << "[DATABASE]\nRecordStore=PostgreSQL\nPgHost="
                                            << PgTestDatabase::Env("BREVWIN_PG_HOST") << "\nPgPort="
                                            << PgTestDatabase::Env("BREVWIN_PG_PORT") << "\nPgDatabase="
                                            << database_->name() << "\nPgUser="
                                            << PgTestDatabase::Env("BREVWIN_PG_USER") << "\n";
    setenv("BREVWIN_PROGRAM_DIR", program_.c_str(), 1);
#endif
  }
  ~BackEndChoice() {
#ifdef RECORDS_TEST_POSTGRES
    unsetenv("BREVWIN_PROGRAM_DIR");
    if (!program_.empty()) std::filesystem::remove_all(program_);
#endif
  }
  static bool Skipped() {
#ifdef RECORDS_TEST_POSTGRES
    return !brev::testing::PgTestDatabase::ServerNamed();
#else
    return false;
#endif
  }

 private:
#ifdef RECORDS_TEST_POSTGRES
  std::unique_ptr<brev::testing::PgTestDatabase> database_;
#endif
  std::filesystem::path program_;
};

}  // namespace brev::core::testkit
