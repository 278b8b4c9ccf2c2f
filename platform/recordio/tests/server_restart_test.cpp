// The record library's session on a server that goes away: an
// administrator's restart while the session is idle or inside a transaction,
// a server that stays away, and a session cut while its statement runs. Each
// test program has a server of its own to stop and start.
#include <unistd.h>

#include <fstream>
#include <memory>
#include <thread>

#include "peer.h"
#include "record_folder.h"
#include "testsupport/files.h"
#include "testsupport/outside_needs.h"
#include "testsupport/private_pg_server.h"
#include "testsupport/wait.h"

namespace brev::recordio::testing {
namespace {

using testsupport::PrivatePgServer;

// The group role the sessions act as, as an installation's do.
constexpr const char* kGroup = "brevrestart_staff";

class ServerRestart : public RecordFolder {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<PrivatePgServer>(PG_CLUSTER_SCRIPT); }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!PrivatePgServer::ProgramsInstalled()) BREV_SKIP_MISSING(testsupport::kNoPgServerPrograms);
    ASSERT_TRUE(server_->started()) << server_->log();
    RecordFolder::SetUp();
    if (IsSkipped()) return;
    if (Sql(std::string("SELECT 1 FROM pg_roles WHERE rolname = '") + kGroup + "'").empty())
      Sql(std::string("CREATE ROLE ") + kGroup + " NOLOGIN");
    Sql(std::string("GRANT CREATE, USAGE ON SCHEMA public TO ") + kGroup);
    std::ofstream(folder_ + "/program/BREVWIN.INI", std::ios::app) << "PgRole=" << kGroup << "\n";
    fold_ = Open("FOLD");
    for (const char* number : {"L1", "L2"}) {
      Key(number);
      ASSERT_EQ(io_add(&fold_), IO_OK);
    }
  }

  void Key(const std::string& number) { KeyFold(fold_, number); }
  short Read(const std::string& number, short lock) { return ReadFold(fold_, number, lock); }
  static void Restart() {
    ASSERT_TRUE(server_->Stop());
    ASSERT_TRUE(server_->Start());
  }
  static std::string Failure() {
    char reason[600] = "";
    io_open_failure(reason, sizeof reason);
    return reason;
  }
  std::string Numbers(const std::string& like) {
    return Sql("SELECT string_agg(trim(fold_number), ',' ORDER BY 1) FROM tst_fold WHERE fold_number LIKE '" + like +
               "'");
  }

  // What a signed-on launcher holds: the sign-on of "jones" and FOLD L1
  // read for update.
  void HoldSignOnAndRecord() {
    std::memcpy(picking_list_.file_code, "PL  ", 4);
    picking_list_.connection = handle_;
    ASSERT_EQ(io_TestAndSet(&picking_list_, "jones"), IO_OK);
    ASSERT_EQ(Read("L1", 1), IO_OK);
  }
  // Another session is refused both.
  void ExpectBothHeldFromAnotherSession() {
    Peer peer;
    ASSERT_EQ(peer.Send("dir " + folder_), IO_OK);
    ASSERT_EQ(peer.Send("open FOLD"), IO_OK);
    ASSERT_EQ(peer.Send("key L1 0001"), IO_OK);
    EXPECT_EQ(peer.Send("read 1"), IO_LOCKED) << "the record lock taken before the restart";
    EXPECT_EQ(peer.Send("testandset jones"), IO_LOCKED) << "the sign-on taken before the restart";
  }

  inline static std::unique_ptr<PrivatePgServer> server_;
  FileControlBlock fold_{};
  FileControlBlock picking_list_{};
};

// Signed on and idle while the server restarts: the next call finds the
// server again before it runs and works, on a session with the same role and
// bounded waits, holding the locks the old session held.
TEST_F(ServerRestart, AnIdleSessionWorksAtItsNextCallWithItsRoleWaitsAndLocks) {
  ASSERT_NO_FATAL_FAILURE(HoldSignOnAndRecord());
  Restart();

  EXPECT_EQ(Read("L2", 0), IO_OK) << Failure();
  Key(" ");
  ASSERT_EQ(io_start(&fold_, 0, 0, 1), IO_OK) << Failure();
  ASSERT_EQ(io_next(&fold_, 0), IO_OK);
  EXPECT_EQ(Get(fold_, 0, 2), "L1");
  ExpectBothHeldFromAnotherSession();

  // The role: a table the session makes now is the group's.
  Open("MOVS");
  EXPECT_EQ(Sql("SELECT tableowner FROM pg_tables WHERE tablename = 'tst_movs'"), std::string(kGroup) + "|");
  // The bounded wait on another session's transaction.
  ASSERT_EQ(Read("L2", 1), IO_OK);
  auto outside = OutsideTransaction("UPDATE tst_fold SET fold_title = 'outside' WHERE fold_number = 'L2'");
  Put(fold_, 14, "mine");
  EXPECT_EQ(io_rewrite(&fold_), IO_HELD_ELSEWHERE);
}

// Kept while idle (as the launcher does on a timer): the locks come back with
// no statement of the holder's once the server is back; a sign-on another
// session took meanwhile is answered once.
TEST_F(ServerRestart, AKeptIdleSessionTakesItsLocksAgainOrSaysTheSignOnWasTaken) {
  ASSERT_NO_FATAL_FAILURE(HoldSignOnAndRecord());
  ASSERT_TRUE(server_->Stop());
  EXPECT_EQ(io_KeepSignOn(), IO_UNREACHABLE);
  EXPECT_NE(Failure().find(server_->address()), std::string::npos) << Failure();
  ASSERT_TRUE(server_->Start());
  EXPECT_EQ(io_KeepSignOn(), IO_OK) << Failure();
  ExpectBothHeldFromAnotherSession();

  Restart();
  Peer other;
  ASSERT_EQ(other.Send("dir " + folder_), IO_OK);
  ASSERT_EQ(other.Send("testandset jones"), IO_OK) << "signed on while this session had not come back";
  EXPECT_EQ(io_KeepSignOn(), IO_LOCKED);
  EXPECT_EQ(io_KeepSignOn(), IO_OK) << "told once";
}

// A transaction the restart cut off is lost whole: the write after the
// restart says so with the status of an unreachable database, a commit fails
// the same way and a roll-back goes through, nothing of it is in the
// database, and the next write works.
TEST_F(ServerRestart, ATransactionCutByTheRestartIsLostWholeAndTheCallerIsTold) {
  const struct {
    short end;
    short ended;
  } kEnds[] = {{1, IO_UNREACHABLE}, {2, IO_OK}};
  for (const auto& end : kEnds) {
    SCOPED_TRACE(end.end == 1 ? "commit" : "roll back");
    ASSERT_EQ(io_transtart(handle_, 0), IO_OK);
    Key("T1");
    ASSERT_EQ(io_add(&fold_), IO_OK);
    Restart();
    Key("T2");
    EXPECT_EQ(io_add(&fold_), IO_UNREACHABLE);
    EXPECT_NE(Failure().find(server_->address()), std::string::npos) << Failure();
    EXPECT_EQ(io_tranend(handle_, end.end), end.ended);
    EXPECT_EQ(Numbers("T%"), "NULL|") << "nothing of the transaction";
    Key("A" + std::to_string(end.end));
    EXPECT_EQ(io_add(&fold_), IO_OK) << Failure();
  }
  EXPECT_EQ(Numbers("A%"), "A1,A2|");
}

// A server that stays away: every call says so, naming the server, until it
// is back; then the next call works.
TEST_F(ServerRestart, AServerThatStaysAwayIsNamedUntilItIsBack) {
  ASSERT_TRUE(server_->Stop());
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(Read("L1", 0), IO_UNREACHABLE);
    EXPECT_NE(Failure().find("the records server " + server_->address()), std::string::npos) << Failure();
  }
  ASSERT_TRUE(server_->Start());
  EXPECT_EQ(Read("L1", 0), IO_OK) << Failure();
  EXPECT_EQ(Failure(), "") << "the reason goes once the server is reached again";
}

// The session cut while its statement waits on another session: a read is
// run again on a new session and answers; a write is never run again (it may
// have been made) and fails with the status of an unreachable database.
TEST_F(ServerRestart, AStatementCutWhileItRunsIsReadAgainButNeverWrittenAgain) {
  // Waits long enough to be cut while they last, on a new session.
  io_appTerminate();
  const std::string ini = folder_ + "/program/BREVWIN.INI";
  std::string text = testsupport::ReadFileBytes(ini);
  const std::string wait = "LockWait=" + std::to_string(kTestLockWaitMs);
  text.replace(text.find(wait), wait.size(), "LockWait=20000");
  std::ofstream(ini, std::ios::trunc) << text;
  fold_ = Open("FOLD");
  // Ends this process's record session once it waits on a lock, then the
  // other session's transaction; `cut` tells whether it found it waiting.
  auto cut_when_waiting = [this](std::shared_ptr<void> outside, bool* cut) {
    return std::thread([this, outside, cut]() mutable {
      const std::string waiting =
          "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND "
          "application_name = 'brevwin-records-" + std::to_string(getpid()) + "' AND wait_event_type = 'Lock'";
      testsupport::WaitUntil([&] { return *cut = Sql(waiting) == "t|"; }, std::chrono::seconds(10),
                             std::chrono::milliseconds(5));
      outside.reset();
    });
  };

  bool cut = false;
  std::thread cutter = cut_when_waiting(OutsideTransaction("LOCK TABLE tst_fold IN ACCESS EXCLUSIVE MODE"), &cut);
  EXPECT_EQ(Read("L1", 0), IO_OK) << Failure();
  cutter.join();
  ASSERT_TRUE(cut) << "the read was found waiting and cut";
  EXPECT_EQ(Get(fold_, 0, 2), "L1");

  ASSERT_EQ(Read("L2", 1), IO_OK);
  cut = false;
  cutter = cut_when_waiting(OutsideTransaction("UPDATE tst_fold SET fold_title = 'outside' WHERE fold_number = 'L2'"),
                            &cut);
  Put(fold_, 14, "mine");
  EXPECT_EQ(io_rewrite(&fold_), IO_UNREACHABLE);
  cutter.join();
  ASSERT_TRUE(cut) << "the rewrite was found waiting and cut";
  EXPECT_EQ(Sql("SELECT count(*) FROM tst_fold WHERE fold_title LIKE 'mine%'"), "0|") << "not written again";
  EXPECT_EQ(Read("L2", 0), IO_OK) << Failure();
}

// The group owns the tables, so any of its login roles may put a view in
// place of one the store reads: here a view that draws a ticket and then
// ends the session reading it, as a server going away does. The read is cut
// under way; the new session's catalogue says that what it reads is no
// plain table, so the read is not sent again: one ticket is drawn, and the
// caller is told the database could not be reached.
TEST_F(ServerRestart, AReadOfAViewAMemberPutInPlaceOfATableRunsOnceWhenCutOff) {
  const std::string group = kGroup;
  Sql("CREATE SEQUENCE tickets");
  Sql("GRANT USAGE, SELECT, UPDATE ON SEQUENCE tickets TO " + group);
  // Ends the session that calls it.
  Sql("CREATE FUNCTION public.end_this_session() RETURNS boolean LANGUAGE sql SECURITY DEFINER AS "
      "$$SELECT pg_terminate_backend(pg_backend_pid())$$");
  Sql("CREATE FUNCTION public.tick_and_end() RETURNS boolean LANGUAGE sql AS "
      "$$SELECT nextval('tickets'); SELECT public.end_this_session()$$");
  Sql("GRANT EXECUTE ON FUNCTION public.end_this_session(), public.tick_and_end() TO " + group);
  Sql("ALTER TABLE tst_fold RENAME TO tst_fold_kept");
  Sql("CREATE VIEW tst_fold AS SELECT * FROM tst_fold_kept WHERE public.tick_and_end()");
  Sql("GRANT SELECT ON tst_fold TO " + group);

  EXPECT_EQ(Read("L1", 0), IO_UNREACHABLE);
  EXPECT_NE(Failure().find("lost during a change"), std::string::npos) << Failure();
  EXPECT_EQ(Sql("SELECT last_value, is_called FROM tickets"), "1|t|") << "one ticket drawn";
}

}  // namespace
}  // namespace brev::recordio::testing
