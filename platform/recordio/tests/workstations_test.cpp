// Several sessions on one records database at once: the lock and
// transaction rules between processes, bounded waits on another session's
// transaction, the write-ahead log under steady readers, and writers killed
// at random moments.
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <random>

#include "peer.h"
#include "record_folder.h"
#include "testsupport/wait.h"

namespace brev::recordio::testing {
namespace {

using Clock = std::chrono::steady_clock;

class Workstations : public RecordFolder {
 protected:
  void SetUp() override {
    RecordFolder::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fold_ = Open("FOLD");
    for (const char* number : {"L1", "L2"}) ASSERT_EQ(Add(number), IO_OK);
  }
  short Add(const std::string& number) {
    Key(number);
    Put(fold_, 48, "000000");
    return io_add(&fold_);
  }
  void Key(const std::string& number) { KeyFold(fold_, number); }
  short Read(const std::string& number, short lock) { return ReadFold(fold_, number, lock); }
  int Count() { return std::stoi(Get(fold_, 48, 6)); }
  // A locked read, one more on the count and the rewrite, then the unlock the
  // record layer always follows a rewrite with.
  short Bump(const std::string& number) {
    if (short status = Read(number, 1)) return status;
    Put(fold_, 48, std::to_string(1000000 + Count() + 1).substr(1));
    short status = io_rewrite(&fold_);
    io_unlock(&fold_);
    return status;
  }
  void StartPeer(Peer& peer) {
    ASSERT_EQ(peer.Send("dir " + folder_), IO_OK);
    ASSERT_EQ(peer.Send("open FOLD"), IO_OK);
  }
  // The peer's locked read, bump and rewrite of a record (then unlock).
  static void PeerBump(Peer& peer, const std::string& number) {
    ASSERT_EQ(peer.Send("key " + number + " 0001"), IO_OK);
    ASSERT_EQ(peer.Send("read 1"), IO_OK);
    ASSERT_EQ(peer.Send("bump"), IO_OK);
    ASSERT_EQ(peer.Send("rewrite"), IO_OK);
    ASSERT_EQ(peer.Send("unlock"), IO_OK);
  }
  // Runs `call` and checks that it took about the configured wait: not
  // answered at once, and not held much past the bound.
  template <typename Call>
  short Timed(Call call) {
    const auto start = Clock::now();
    short status = call();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(took, kTestLockWaitMs / 2);
    EXPECT_LT(took, kTestLockWaitMs + 3000);
    return status;
  }

  FileControlBlock fold_{};
};

// One session's increment inside a transaction and another's increment of
// the same record must both survive: the record stays locked from the
// rewrite until the transaction ends.
TEST_F(Workstations, ARecordRewrittenInATransactionStaysLockedUntilItEnds) {
  Peer peer;
  StartPeer(peer);
  ASSERT_EQ(peer.Send("begin"), IO_OK);
  PeerBump(peer, "L1");
  EXPECT_EQ(Read("L1", 1), IO_LOCKED);
  ASSERT_EQ(Read("L1", 0), IO_OK) << "a read without lock is not held up";
  EXPECT_EQ(Count(), 0) << "the transaction is not committed yet";
  ASSERT_EQ(peer.Send("commit"), IO_OK);
  ASSERT_EQ(Bump("L1"), IO_OK);
  ASSERT_EQ(Read("L1", 0), IO_OK);
  EXPECT_EQ(Count(), 2) << "both acknowledged increments are there";

  // A rewrite without a locked read locks the record as well, and a
  // roll-back releases it.
  ASSERT_EQ(io_transtart(handle_, 0), IO_OK);
  ASSERT_EQ(Read("L2", 0), IO_OK);
  ASSERT_EQ(io_rewrite(&fold_), IO_OK);
  ASSERT_EQ(io_unlock(&fold_), IO_OK);
  ASSERT_EQ(peer.Send("key L2 0001"), IO_OK);
  EXPECT_EQ(peer.Send("read 1"), IO_LOCKED);
  ASSERT_EQ(io_tranend(handle_, 2), IO_OK);
  EXPECT_EQ(peer.Send("read 1"), IO_OK);
  EXPECT_EQ(peer.Send("unlock"), IO_OK);

  // A deleted record too stays locked until the commit.
  ASSERT_EQ(io_transtart(handle_, 0), IO_OK);
  ASSERT_EQ(Read("L2", 1), IO_OK);
  ASSERT_EQ(io_delete(&fold_), IO_OK);
  ASSERT_EQ(io_unlock(&fold_), IO_OK);
  EXPECT_EQ(peer.Send("read 1"), IO_LOCKED);
  ASSERT_EQ(io_tranend(handle_, 1), IO_OK);
  EXPECT_EQ(peer.Send("read 1"), IO_NOT_FOUND);
}

// While another session's transaction is open, a record it locked answers
// IO_LOCKED at once; a write that has to wait for the transaction gives up
// after the configured wait with IO_HELD_ELSEWHERE, and keeps the writer's
// own record lock.
TEST_F(Workstations, ABusyDatabaseIsNotALockedRecord) {
  Peer peer;
  StartPeer(peer);
  ASSERT_EQ(peer.Send("begin"), IO_OK);
  PeerBump(peer, "L1");
  EXPECT_EQ(Read("L1", 1), IO_LOCKED);

  ASSERT_EQ(Read("L2", 1), IO_OK);
  Put(fold_, 14, "changed");
  if (OnServer()) {
    // The server locks rows, not the database: other records are written.
    EXPECT_EQ(io_rewrite(&fold_), IO_OK);
    ASSERT_EQ(Read("L2", 1), IO_OK);
  } else {
    EXPECT_EQ(Timed([&] { return io_rewrite(&fold_); }), IO_HELD_ELSEWHERE);
  }
  // A new key another session's open transaction has just added.
  ASSERT_EQ(peer.Send("add K1 0001"), IO_OK);
  FileControlBlock other = fold_;
  Blank(other);
  Put(other, 0, "K1        0001");
  EXPECT_EQ(Timed([&] { return io_add(&other); }), IO_HELD_ELSEWHERE);

  // Neither failure gave up this session's lock of L2.
  ASSERT_EQ(peer.Send("key L2 0001"), IO_OK);
  EXPECT_EQ(peer.Send("read 1"), IO_LOCKED);
  ASSERT_EQ(peer.Send("commit"), IO_OK);
  ASSERT_EQ(Read("L2", 1), IO_OK);
  Put(fold_, 14, "after");
  EXPECT_EQ(io_rewrite(&fold_), IO_OK);
  EXPECT_EQ(io_add(&other), IO_KEY_EXISTS) << "the other session's add was committed";
}

// A row another SQL client changed in a transaction it keeps open: the
// rewrite waits for the configured time, not for ever, and keeps its lock.
TEST_F(Workstations, ARewriteOfARowChangedInAnOpenTransactionEndsAfterTheWait) {
  ASSERT_EQ(Read("L1", 1), IO_OK);
  auto outside = OutsideTransaction("UPDATE tst_fold SET fold_title = 'outside' WHERE fold_number = 'L1'");
  Put(fold_, 14, "mine");
  EXPECT_EQ(Timed([&] { return io_rewrite(&fold_); }), IO_HELD_ELSEWHERE);
  Peer peer;
  StartPeer(peer);
  ASSERT_EQ(peer.Send("key L1 0001"), IO_OK);
  EXPECT_EQ(peer.Send("read 1"), IO_LOCKED);
  outside.reset();
  EXPECT_EQ(io_rewrite(&fold_), IO_OK);
}

#ifndef RECORDIO_TEST_POSTGRES  // the embedded back end's own log (the server keeps its own)
// A reader that keeps one snapshot open holds the log back while a burst of
// writes goes by; once it is gone the log starts again and is cut back, with
// readers in other processes reading all along.
TEST_F(Workstations, TheWriteAheadLogIsCutBackAfterABurstWithAReaderHeldOpen) {
  auto number = [](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "R%04d", i % 200);
    return std::string(text);
  };
  for (int i = 0; i < 200; ++i) ASSERT_EQ(Add(number(i)), IO_OK);
  Peer readers[2];
  for (Peer& reader : readers) {
    StartPeer(reader);
    ASSERT_EQ(reader.Send("readloop 3000"), IO_OK);
  }
  sqlite3* held = nullptr;
  ASSERT_EQ(sqlite3_open(DatabasePath().c_str(), &held), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(held, "BEGIN; SELECT count(*) FROM tst_fold", nullptr, nullptr, nullptr), SQLITE_OK);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(Bump(number(i)), IO_OK);
  struct stat log {};
  ASSERT_EQ(stat((DatabasePath() + "-wal").c_str(), &log), 0);
  EXPECT_GT(log.st_size, 16 << 20) << "the held reader kept the whole burst in the log";
  sqlite3_close_v2(held);
  // A checkpoint that gave up is tried again once the log has grown by a
  // thousand pages, some 300 rewrites. Each try waits only briefly for the
  // readers, and on a loaded machine one can miss them: the writes go on
  // until the log was cut back, which a log that is never started again
  // (it grows without end) is not.
  int bumps_of_r0007 = 10;  // the burst's
  bool cut_back = false;
  for (int i = 0; i < 5000 && !cut_back; ++i) {
    ASSERT_EQ(Bump(number(i)), IO_OK);
    if (number(i) == "R0007") ++bumps_of_r0007;
    ASSERT_EQ(stat((DatabasePath() + "-wal").c_str(), &log), 0);
    cut_back = log.st_size <= 16 << 20;
  }
  EXPECT_TRUE(cut_back) << "the log holds " << log.st_size << " bytes after 5000 more rewrites";
  for (Peer& reader : readers) EXPECT_GT(reader.Receive(), 0) << "the readers found their records";
  ASSERT_EQ(Read("R0007", 0), IO_OK);
  EXPECT_EQ(Count(), bumps_of_r0007);
}
#endif

// A writer killed at random moments, inside its transactions among them,
// leaves whole transactions only: the two records it bumps together agree,
// and every transaction it saw committed is there.
TEST_F(Workstations, AKilledWriterLeavesOnlyWholeTransactions) {
  for (const char* number : {"PAIR-A", "PAIR-B"}) ASSERT_EQ(Add(number), IO_OK);
  std::mt19937 random(20261213);
  int acknowledged = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    {
      Peer writer;
      StartPeer(writer);
      ASSERT_EQ(writer.Send("txloop"), IO_OK);
      testsupport::PaceOnPurpose(std::chrono::milliseconds(30 + random() % 200));
      acknowledged += std::max(0, writer.Kill());
    }
    AwaitOtherSessionsEnd();
    ASSERT_EQ(Read("PAIR-A", 0), IO_OK);
    const int a = Count();
    ASSERT_EQ(Read("PAIR-B", 0), IO_OK);
    EXPECT_EQ(Count(), a) << "no half transaction";
    // A commit done just before the kill may not have been answered yet.
    EXPECT_GE(a, acknowledged);
    EXPECT_LE(a, acknowledged + 1);
    acknowledged = a;
    EXPECT_EQ(Bump("PAIR-A"), IO_OK) << "no lock of the killed writer is left";
    ASSERT_EQ(Bump("PAIR-B"), IO_OK);
    acknowledged += 1;
  }
  EXPECT_GT(acknowledged, 6) << "the writer got transactions through";
  // A fresh session opens the database and finds the records.
  Peer fresh;
  StartPeer(fresh);
  ASSERT_EQ(fresh.Send("key PAIR-B 0001"), IO_OK);
  EXPECT_EQ(fresh.Send("read 0"), IO_OK);
}

}  // namespace
}  // namespace brev::recordio::testing
