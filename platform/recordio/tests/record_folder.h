// A fresh database folder with a connection selected on it (prefix "tst")
// and the fixture layouts installed.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstring>
#include <memory>
#include <string>

#include "fixture_layouts.h"
#include "recordio/recordio.h"

namespace brev::recordio::testing {

class RecordFolder : public ::testing::Test {
 protected:
  // BREVWIN.INI [DATABASE] LockWait of the tests: how long a write waits on
  // another session's transaction before it gives up.
  static constexpr int kTestLockWaitMs = 400;

  void SetUp() override;
  void TearDown() override;

  // A block for a file code on the fixture connection, created and open.
  FileControlBlock Open(const char* code);
  static void Put(FileControlBlock& block, int offset, std::string_view text);
  static std::string Get(const FileControlBlock& block, int offset, int length);
  static void Blank(FileControlBlock& block) { std::memset(block.record, ' ', sizeof block.record); }
  // A FOLD block's key set to folder `number`, part 0001, the rest blank;
  // and that folder read by the key.
  static void KeyFold(FileControlBlock& fold, const std::string& number);
  static short ReadFold(FileControlBlock& fold, const std::string& number, short lock);
  std::string DatabasePath() const { return folder_ + "/records.db"; }
  // True in the run against the PostgreSQL back end (RECORDIO_TEST_POSTGRES),
  // where each test has a server database of its own named in BREVWIN.INI.
  static bool OnServer();
  // Runs a statement on the back end's database as another SQL client would;
  // the rows' values each followed by "|" (NULL as "NULL"). Fails the test
  // when the back end refuses it.
  std::string Sql(const std::string& statement);
  // Another SQL client's transaction that has run `statement` and stays open
  // until the returned handle goes (then it rolls back). Fails the test when
  // the back end refuses the statement.
  std::shared_ptr<void> OutsideTransaction(const std::string& statement);
  // A server releases an ended process's locks a moment after the process
  // ends: on the server, waits (up to 5 s) until no other process has a
  // session on the database. Nothing to wait for with lock files.
  void AwaitOtherSessionsEnd();
  // The same for the sessions of one process only, while others (a peer the
  // test still uses) keep theirs.
  void AwaitSessionsOfEnd(pid_t process);

  std::string folder_;
  short handle_ = 0;

 private:
  std::shared_ptr<void> server_database_;
};

}  // namespace brev::recordio::testing
