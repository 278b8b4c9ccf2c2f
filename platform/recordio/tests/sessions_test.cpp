// Locks between processes, open failures and direct access.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "layouts/schema.h"
#include "peer.h"
#include "record_folder.h"
#include "recordio/recordio_config.h"
#include "testsupport/other_user.h"

namespace brev::recordio::testing {
namespace {

class Sessions : public RecordFolder {
 protected:
  void SetUp() override {
    RecordFolder::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fold_ = Open("FOLD");
    Blank(fold_);
    Put(fold_, 0, "L1        0001");
    ASSERT_EQ(io_add(&fold_), IO_OK);
  }
  short ReadL1(short lock) {
    Blank(fold_);
    Put(fold_, 0, "L1        0001");
    return io_read(&fold_, 0, lock);
  }
  void StartPeer(Peer& peer) {
    ASSERT_EQ(peer.Send("dir " + folder_), IO_OK);
    ASSERT_EQ(peer.Send("open FOLD"), IO_OK);
    ASSERT_EQ(peer.Send("key L1 0001"), IO_OK);
  }
  FileControlBlock fold_{};
};

TEST_F(Sessions, RecordLocksHoldAcrossProcesses) {
  Peer peer;
  StartPeer(peer);
  ASSERT_EQ(peer.Send("read 1"), IO_OK);
  EXPECT_EQ(ReadL1(1), IO_LOCKED);
  EXPECT_EQ(ReadL1(2), IO_LOCKED) << "lock value 2 also reads for update";
  EXPECT_EQ(ReadL1(0), IO_OK) << "a read without lock is not held up";
  EXPECT_EQ(io_rewrite(&fold_), IO_LOCKED);
  EXPECT_EQ(io_delete(&fold_), IO_LOCKED);

  // Released by the holder's rewrite.
  ASSERT_EQ(peer.Send("rewrite"), IO_OK);
  ASSERT_EQ(ReadL1(1), IO_OK);
  EXPECT_EQ(ReadL1(1), IO_OK) << "the holder may read its own record again";
  EXPECT_EQ(peer.Send("read 1"), IO_LOCKED);
  // Released by unlock.
  ASSERT_EQ(io_unlock(&fold_), IO_OK);
  ASSERT_EQ(peer.Send("read 1"), IO_OK);
  // Released by close.
  EXPECT_EQ(ReadL1(1), IO_LOCKED);
  ASSERT_EQ(peer.Send("close"), IO_OK);
  ASSERT_EQ(ReadL1(1), IO_OK);
  ASSERT_EQ(io_rewrite(&fold_), IO_OK);
  // Released when the holder ends without any cleanup.
  ASSERT_EQ(peer.Send("read 1"), IO_OK);
  EXPECT_EQ(ReadL1(1), IO_LOCKED);
  peer.Exit();
  AwaitOtherSessionsEnd();
  EXPECT_EQ(ReadL1(1), IO_OK);
}

// A read group's snapshot lasts no longer than the group: another process's
// commit made during it is seen by the first read after it; a write inside
// it commits at once (another process sees it before the group ends), and a
// transaction can start and end inside it. Groups nest.
TEST_F(Sessions, AReadGroupEndsWithTheGroupOrAtAWrite) {
  Peer peer;
  StartPeer(peer);
  auto read = [&](const std::string& number) {
    Blank(fold_);
    Put(fold_, 0, number + std::string(10 - number.size(), ' ') + "0001");
    return io_read(&fold_, 0, 0);
  };
  ASSERT_EQ(io_readGroup(handle_, 1), IO_OK);
  ASSERT_EQ(io_readGroup(handle_, 1), IO_OK);
  ASSERT_EQ(read("L1"), IO_OK);
  ASSERT_EQ(peer.Send("add P1 0001"), IO_OK);
  ASSERT_EQ(io_readGroup(handle_, 0), IO_OK);  // the outer group goes on
  ASSERT_EQ(read("L1"), IO_OK);
  ASSERT_EQ(io_readGroup(handle_, 0), IO_OK);
  EXPECT_EQ(read("P1"), IO_OK) << "a commit made during the group";

  ASSERT_EQ(io_readGroup(handle_, 1), IO_OK);
  ASSERT_EQ(read("L1"), IO_OK);
  Blank(fold_);
  Put(fold_, 0, "L2        0001");
  ASSERT_EQ(io_add(&fold_), IO_OK);
  ASSERT_EQ(peer.Send("key L2 0001"), IO_OK);
  EXPECT_EQ(peer.Send("read 0"), IO_OK) << "a write inside the group is committed at once";
  ASSERT_EQ(read("L1"), IO_OK);
  ASSERT_EQ(io_transtart(handle_, 0), IO_OK);
  Blank(fold_);
  Put(fold_, 0, "L3        0001");
  ASSERT_EQ(io_add(&fold_), IO_OK);
  ASSERT_EQ(io_tranend(handle_, 1), IO_OK);
  ASSERT_EQ(peer.Send("key L3 0001"), IO_OK);
  EXPECT_EQ(peer.Send("read 0"), IO_OK) << "a transaction inside the group";
  ASSERT_EQ(peer.Send("add P2 0001"), IO_OK);
  EXPECT_EQ(read("P2"), IO_OK) << "the group's snapshot ended with its write";
  ASSERT_EQ(io_readGroup(handle_, 0), IO_OK);
  EXPECT_EQ(io_readGroup(999, 1), IO_BAD_HANDLE);
}

TEST_F(Sessions, SignOnLockIsOneSessionPerUser) {
  Peer peer;
  StartPeer(peer);
  ASSERT_EQ(peer.Send("testandset jones"), IO_OK);
  EXPECT_EQ(io_IsSignedOn(handle_, "JONES"), -1);
  EXPECT_EQ(io_IsSignedOn(handle_, "SMITH"), 0);
  FileControlBlock picking_list{};
  std::memcpy(picking_list.file_code, "PL  ", 4);
  picking_list.connection = handle_;
  EXPECT_EQ(io_TestAndSet(&picking_list, "jones"), IO_LOCKED);
  EXPECT_EQ(io_TestAndSet(&picking_list, "smith"), IO_OK);
  peer.Exit();
  AwaitOtherSessionsEnd();
  EXPECT_EQ(io_IsSignedOn(handle_, "JONES"), 0);
  ASSERT_EQ(io_TestAndSet(&picking_list, "jones"), IO_OK);
  // The hold ends with the close of the picking list.
  Peer second;
  ASSERT_EQ(second.Send("dir " + folder_), IO_OK);
  EXPECT_EQ(second.Send("testandset jones"), IO_LOCKED);
  ASSERT_EQ(io_close(&picking_list), IO_OK);
  EXPECT_EQ(second.Send("testandset jones"), IO_OK);
}

TEST_F(Sessions, KeptFilesAreSharedAndAnExclusiveKeepRefusesNewKeepsUntilItEnds) {
  Peer peer;
  ASSERT_EQ(peer.Send("dir " + folder_), IO_OK);
  ASSERT_EQ(peer.Send("keep FOLD"), IO_OK);
  FileControlBlock kept{};
  std::memcpy(kept.file_code, "FOLD", 4);
  kept.connection = handle_;
  EXPECT_EQ(io_open_keep(&kept, ""), IO_OK) << "every session keeps the file at once";

  // A re-index elsewhere: taken at once beside the keepers, new keeps refused.
  Peer reindex;
  ASSERT_EQ(reindex.Send("dir " + folder_), IO_OK);
  ASSERT_EQ(reindex.Send("exclusive FOLD"), IO_OK) << "waits for no keeper";
  EXPECT_EQ(io_open_keep(&kept, ""), IO_HELD_ELSEWHERE);
  EXPECT_EQ(peer.Send("keep FOLD"), IO_HELD_ELSEWHERE);
  EXPECT_EQ(io_open(&kept, ""), IO_OK) << "a plain open is not held up";
  FileControlBlock second{};
  std::memcpy(second.file_code, "FOLD", 4);
  second.connection = handle_;
  EXPECT_EQ(io_open_exclusive(&second, ""), IO_HELD_ELSEWHERE) << "one exclusive keep at a time";

  ASSERT_EQ(reindex.Send("close"), IO_OK);
  EXPECT_EQ(io_open_keep(&kept, ""), IO_OK) << "released by its close";
  ASSERT_EQ(io_open_exclusive(&second, ""), IO_OK);
  EXPECT_EQ(io_open_keep(&kept, ""), IO_OK) << "this session's own exclusive keep does not refuse it";
  EXPECT_EQ(peer.Send("keep FOLD"), IO_HELD_ELSEWHERE);
  ASSERT_EQ(io_close(&second), IO_OK);
  ASSERT_EQ(reindex.Send("exclusive FOLD"), IO_OK);
  const pid_t reindex_process = reindex.pid();
  reindex.Exit();
  AwaitSessionsOfEnd(reindex_process);
  EXPECT_EQ(peer.Send("keep FOLD"), IO_OK) << "released when the re-index ends";
}

TEST_F(Sessions, OpenFailuresAreStatuses) {
  FileControlBlock block{};
  block.connection = handle_;
  auto open_code = [&](const char* code) {
    std::memcpy(block.file_code, code, 4);
    return io_open(&block, "");
  };
  EXPECT_EQ(open_code("MOVS"), IO_NO_FILE) << "table not made yet";
  EXPECT_EQ(open_code("F;x "), IO_BAD_NAME);
  EXPECT_EQ(io_read(&block, 0, 0), IO_NOT_OPEN);
  EXPECT_EQ(io_close(&block), IO_FAILED_CLOSE);
  EXPECT_EQ(io_create(&block, ""), IO_BAD_NAME) << "a code never becomes part of a table name unchecked";

  // Opening twice, and reading after close, keep working.
  EXPECT_EQ(open_code("FOLD"), IO_OK);
  EXPECT_EQ(io_open(&block, ""), IO_OK);
  ASSERT_EQ(io_close(&block), IO_OK);
  Blank(block);
  Put(block, 0, "L1        0001");
  EXPECT_EQ(io_read(&block, 0, 0), IO_OK);

  EXPECT_EQ(io_setDirectory(handle_, folder_.c_str(), "t;"), IO_BAD_NAME);
  EXPECT_EQ(io_setDirectory(handle_, folder_.c_str(), "abcd"), IO_BAD_NAME);
  EXPECT_EQ(io_setDirectory(999, folder_.c_str(), "tst"), IO_BAD_HANDLE);
  char directory[150];
  char prefix[4];
  short length = 0;
  ASSERT_EQ(io_setDirectory(handle_, folder_.c_str(), "STD"), IO_OK);
  ASSERT_EQ(io_getDirectory(handle_, directory, &length, prefix), IO_OK);
  EXPECT_EQ(std::string(directory, static_cast<size_t>(length)), folder_);
  EXPECT_STREQ(prefix, "std");

  ASSERT_EQ(io_setDirectory(handle_, (folder_ + "/missing").c_str(), "tst"), IO_OK);
  EXPECT_EQ(open_code("FOLD"), IO_UNREACHABLE);

  // A foreign file where the database should be (only a folder's own
  // database file can be one).
  if (OnServer()) return;
  std::string foreign = folder_ + "/foreign";
  ASSERT_EQ(mkdir(foreign.c_str(), 0700), 0);
  std::ofstream(foreign + "/records.db") << std::string(4096, 'x');
  ASSERT_EQ(io_setDirectory(handle_, foreign.c_str(), "tst"), IO_OK);
  EXPECT_EQ(open_code("FOLD"), IO_DAMAGED);
  EXPECT_EQ(io_create(&block, ""), IO_DAMAGED);
}

#ifndef RECORDIO_TEST_POSTGRES  // the embedded back end's file and the lock file
// A member of a database folder others may write puts links at the names of
// its database file and its lock file before the database is made: neither
// is followed. The database is refused, nothing is made where the link
// leads, and no lock is taken in a file of someone else's.
TEST_F(Sessions, LinksAtTheDatabasesOwnNamesAreNeverFollowed) {
  const std::string shared = folder_ + "/shared", theirs = folder_ + "/theirs";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
  ASSERT_EQ(symlink((theirs + "/records.db").c_str(), (shared + "/records.db").c_str()), 0);
  ASSERT_EQ(io_setDirectory(handle_, shared.c_str(), "tst"), IO_OK);
  FileControlBlock fold{};
  std::memcpy(fold.file_code, "FOLD", 4);
  fold.connection = handle_;
  EXPECT_EQ(io_create(&fold, ""), IO_BAD_NAME);
  EXPECT_EQ(io_open(&fold, ""), IO_BAD_NAME);
  struct stat there {};
  EXPECT_NE(lstat((theirs + "/records.db").c_str(), &there), 0) << "made through the link";

  ASSERT_EQ(unlink((shared + "/records.db").c_str()), 0);
  std::ofstream(theirs + "/private") << "private";
  ASSERT_EQ(symlink((theirs + "/private").c_str(), (shared + "/records.db.locks").c_str()), 0);
  fold = Open("FOLD");
  Blank(fold);
  Put(fold, 0, "L2        0001");
  ASSERT_EQ(io_add(&fold), IO_OK);
  EXPECT_EQ(io_read(&fold, 0, 1), IO_BACKEND_ERROR) << "a lock taken through the link";
  ASSERT_EQ(lstat((shared + "/records.db.locks").c_str(), &there), 0);
  EXPECT_TRUE(S_ISLNK(there.st_mode)) << "the link stays for the administrator to see";
  ASSERT_EQ(io_close(&fold), IO_OK);
}

// The database file and its lock file take the folder's rule for new files,
// widened to the group's by an installation shared with the group.
TEST_F(Sessions, TheDatabasesOwnFilesTakeTheFoldersModeOrTheSettingsWider) {
  const struct Case {
    mode_t folder;
    bool shared_setting;
    mode_t files;
  } cases[] = {{0700, false, 0600}, {02770, false, 0660}, {0700, true, 0660}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.folder) + (c.shared_setting ? " shared" : ""));
    const std::string folder = folder_ + "/case" + std::to_string(n++);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folder), 0);
    SetSettingReader([&c](std::string_view, std::string_view key, std::string_view fallback) {
      return key == "SharedWithGroup" ? std::string(c.shared_setting ? "1" : "0") : std::string(fallback);
    });
    EXPECT_EQ(io_setDirectory(handle_, folder.c_str(), "tst"), IO_OK);
    FileControlBlock fold = Open("FOLD");
    Blank(fold);
    Put(fold, 0, "L1        0001");
    EXPECT_EQ(io_add(&fold), IO_OK);
    EXPECT_EQ(io_read(&fold, 0, 1), IO_OK);
    EXPECT_EQ(io_close(&fold), IO_OK);
    SetSettingReader(nullptr);
    for (const char* name : {"/records.db", "/records.db.locks"}) {
      struct stat made {};
      ASSERT_EQ(stat((folder + name).c_str(), &made), 0) << name;
      EXPECT_EQ(made.st_mode & 07777, c.files) << name;
    }
  }
}
#endif

class DirectAccess : public RecordFolder {
 protected:
  void SetUp() override {
    RecordFolder::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string root = folder_ + "/store";
    ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((root + "/images").c_str(), 0700), 0);
    SetSettingReader([root](std::string_view, std::string_view key, std::string_view fallback) {
      return key == "FileStoreRoot" ? root : std::string(fallback);
    });
    dam_.handle = handle_;
  }
  void TearDown() override {
    SetSettingReader(nullptr);
    RecordFolder::TearDown();
  }
  DamControlBlock dam_{};
};

TEST_F(DirectAccess, ReadsAndWritesByteRanges) {
  ASSERT_EQ(io_dam_open_excl(&dam_, "images", "ids"), IO_OK);
  ASSERT_EQ(io_dam_write(&dam_, "00000007\r", 0, 9), IO_OK);
  ASSERT_EQ(io_dam_write(&dam_, "12", 6, 2), IO_OK);
  char buffer[2048];
  short length = sizeof buffer;
  ASSERT_EQ(io_dam_read(&dam_, buffer, 0, &length), IO_OK);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), "00000012\r");
  length = sizeof buffer;
  ASSERT_EQ(io_dam_read(&dam_, buffer, 9, &length), IO_OK);
  EXPECT_EQ(length, 0) << "0 bytes read marks the end";

  // Held exclusively: another process cannot open it until it is closed.
  Peer peer;
  ASSERT_EQ(peer.Send("dir " + folder_), IO_OK);
  ASSERT_EQ(peer.Send("root " + folder_ + "/store"), IO_OK);
  EXPECT_EQ(peer.Send("damexcl images ids"), IO_HELD_ELSEWHERE);
  ASSERT_EQ(io_dam_close(&dam_), IO_OK);
  EXPECT_EQ(peer.Send("damexcl images ids"), IO_OK);
  EXPECT_EQ(io_dam_close(&dam_), IO_FAILED_CLOSE);

  // The index library's shape: open, delete, open again gives an empty file.
  ASSERT_EQ(io_dam_open(&dam_, "", "images/ids"), IO_OK);
  ASSERT_EQ(io_dam_delfile(&dam_), IO_OK);
  ASSERT_EQ(io_dam_open(&dam_, "", "images/ids"), IO_OK);
  length = sizeof buffer;
  ASSERT_EQ(io_dam_read(&dam_, buffer, 0, &length), IO_OK);
  EXPECT_EQ(length, 0);

  // A staged copy takes the target's place in one step.
  ASSERT_EQ(io_dam_write(&dam_, "new", 0, 3), IO_OK);
  EXPECT_EQ(io_dam_rename(&dam_, "../outside"), IO_BAD_NAME);
  ASSERT_EQ(io_dam_rename(&dam_, "images/target"), IO_OK);
  EXPECT_EQ(io_dam_close(&dam_), IO_OK);
  std::ifstream target(folder_ + "/store/images/target");
  std::string text;
  target >> text;
  EXPECT_EQ(text, "new");
  EXPECT_NE(access((folder_ + "/store/images/ids").c_str(), F_OK), 0);
}

// A read opens only a file that is there: a missing one is told, and made
// neither by the read nor by the writes that fail on it.
TEST_F(DirectAccess, AReadOpensOnlyAFileThatIsThere) {
  const std::string missing = folder_ + "/store/images/missing";
  EXPECT_EQ(io_dam_open_existing(&dam_, "", "images/missing"), IO_NOT_FOUND);
  EXPECT_EQ(io_dam_write(&dam_, "x", 0, 1), IO_NOT_OPEN);
  EXPECT_NE(access(missing.c_str(), F_OK), 0) << "a read makes no file";

  std::ofstream(folder_ + "/store/images/there") << "stored";
  ASSERT_EQ(io_dam_open_existing(&dam_, "", "images/there"), IO_OK);
  char buffer[16];
  short length = sizeof buffer;
  ASSERT_EQ(io_dam_read(&dam_, buffer, 0, &length), IO_OK);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), "stored");
  EXPECT_NE(io_dam_write(&dam_, "x", 0, 1), IO_OK) << "open for reading only";
  EXPECT_EQ(io_dam_close(&dam_), IO_OK);
  ASSERT_EQ(mkfifo((folder_ + "/store/images/pipe").c_str(), 0600), 0);
  EXPECT_EQ(io_dam_open_existing(&dam_, "", "images/pipe"), IO_BAD_NAME) << "a pipe is not waited on";
  EXPECT_EQ(io_dam_open_existing(&dam_, "", "../outside"), IO_BAD_NAME);
}

TEST_F(DirectAccess, FoldersAreMadeInTheStore) {
  std::string images = folder_ + "/store/images";
  ASSERT_EQ(io_setDirectory(handle_, images.c_str(), "tst"), IO_OK);
  EXPECT_EQ(io_mkdir(handle_, "00000002"), IO_OK);
  EXPECT_EQ(io_mkdir(handle_, "00000002"), IO_OK) << "made before counts as made";
  EXPECT_EQ(io_mkdir(handle_, "images\\00000003"), IO_OK);
  EXPECT_EQ(io_mkdir(handle_, "..\\..\\outside"), IO_BAD_NAME);
  EXPECT_EQ(io_mkdir(handle_, "none\\deeper"), IO_NO_DIRECTORY);
  EXPECT_EQ(access((images + "/00000002").c_str(), F_OK), 0);
  EXPECT_EQ(access((images + "/00000003").c_str(), F_OK), 0);
  EXPECT_NE(access((folder_ + "/outside").c_str(), F_OK), 0);
}

// A connection's relative directory is a folder of the store, wherever the
// program runs: a bare name is made there, as a name with that folder is.
TEST_F(DirectAccess, BareNamesLieInTheConnectionsFolderOfTheStore) {
  ASSERT_EQ(io_setDirectory(handle_, "images\\", "tst"), IO_OK);
  EXPECT_EQ(io_mkdir(handle_, "00000001"), IO_OK);
  ASSERT_EQ(io_dam_open(&dam_, "", "ids"), IO_OK);
  ASSERT_EQ(io_dam_write(&dam_, "00000001", 0, 8), IO_OK);
  EXPECT_EQ(io_dam_close(&dam_), IO_OK);
  EXPECT_EQ(access((folder_ + "/store/images/00000001").c_str(), F_OK), 0);
  EXPECT_EQ(access((folder_ + "/store/images/ids").c_str(), F_OK), 0);
  EXPECT_EQ(io_mkdir(handle_, ".."), IO_BAD_NAME);
}

TEST_F(DirectAccess, NamesStayInsideTheStore) {
  struct Case {
    const char* folder;
    const char* file;
    short status;
  } cases[] = {
      {"nofolder", "ids", IO_NO_DIRECTORY},
      {"images", "../../outside", IO_BAD_NAME},
      {"..", "escape", IO_BAD_NAME},
      {"/etc", "passwd", IO_BAD_NAME},
      {"images\\sub", "x", IO_NO_DIRECTORY},
      {"images", "", IO_BAD_NAME},
  };
  for (const auto& c : cases) EXPECT_EQ(io_dam_open_excl(&dam_, c.folder, c.file), c.status) << c.folder << "|" << c.file;
  EXPECT_NE(access((folder_ + "/escape").c_str(), F_OK), 0);
  EXPECT_EQ(io_dam_open(&dam_, "", "../outside"), IO_BAD_NAME);
}

// A link inside the store, to a place outside it or not there yet, is never
// followed: nothing outside the root is made, filled or read.
TEST_F(DirectAccess, LinksBelowTheRootAreNeverFollowed) {
  const std::string store = folder_ + "/store", outside = folder_ + "/outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
  std::ofstream(outside + "/secret") << "secret";
  ASSERT_EQ(symlink((outside + "/made").c_str(), (store + "/images/dangling").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/secret").c_str(), (store + "/images/existing").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), (store + "/away").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/newdir").c_str(), (store + "/images/dirlink").c_str()), 0);
  EXPECT_EQ(io_dam_open(&dam_, "", "images/dangling"), IO_BAD_NAME);
  EXPECT_EQ(io_dam_write(&dam_, "planted", 0, 7), IO_NOT_OPEN);
  EXPECT_EQ(io_dam_open_excl(&dam_, "images", "existing"), IO_BAD_NAME);
  EXPECT_EQ(io_dam_open_excl(&dam_, "away", "secret"), IO_BAD_NAME);
  EXPECT_EQ(io_dam_open(&dam_, "", "away/made"), IO_BAD_NAME);
  EXPECT_EQ(io_mkdir(handle_, "away\\newdir"), IO_BAD_NAME);
  EXPECT_EQ(io_mkdir(handle_, "images\\dirlink"), IO_BAD_NAME);
  ASSERT_EQ(io_dam_open(&dam_, "", "images/staged"), IO_OK);
  EXPECT_EQ(io_dam_rename(&dam_, "away/renamed"), IO_BAD_NAME);
  EXPECT_EQ(io_dam_close(&dam_), IO_OK);
  for (const char* name : {"made", "newdir", "renamed"}) EXPECT_NE(access((outside + "/" + name).c_str(), F_OK), 0) << name;
}

// The records and the store's files are the owner's alone: another local
// user reads none of them, whatever the umask.
TEST_F(DirectAccess, WhatTheLibraryMakesIsTheOwnersAlone) {
  using brev::testsupport::OtherUser;
  const mode_t umask_before = umask(022);
  FileControlBlock block{};
  std::memcpy(block.file_code, "FOLD", 4);
  block.connection = handle_;
  ASSERT_EQ(io_create(&block, ""), IO_OK);
  ASSERT_EQ(io_dam_open(&dam_, "", "images/ids"), IO_OK);
  ASSERT_EQ(io_dam_write(&dam_, "00000007", 0, 8), IO_OK);
  EXPECT_EQ(io_dam_close(&dam_), IO_OK);
  ASSERT_EQ(io_mkdir(handle_, "images\\00000002"), IO_OK);
  umask(umask_before);
  struct Case {
    std::string path;
    mode_t mode;
  } cases[] = {{folder_ + "/store/images/ids", 0600}, {folder_ + "/store/images/00000002", 0700}};
  for (const Case& c : cases) {
    struct stat st {};
    ASSERT_EQ(stat(c.path.c_str(), &st), 0) << c.path;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.path;
  }
  if (OnServer()) return;
  struct stat st {};
  ASSERT_EQ(stat(DatabasePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  BREV_NEED_OTHER_USER();
  // Folders others may pass through, as an older installation made them.
  for (const std::string& folder : {folder_, folder_ + "/store", folder_ + "/store/images"}) chmod(folder.c_str(), 0755);
  for (const std::string& path : {DatabasePath(), DatabasePath() + "-wal", folder_ + "/store/images/ids"})
    EXPECT_EQ(OtherUser::Reads(path), false) << path;
}

// Every layout of the system makes a table that takes and gives back a record.
TEST_F(Sessions, EveryFileLayoutMakesAWorkingTable) {
  SetLayoutSource(nullptr);
  ASSERT_FALSE(layouts::AllFileLayouts().empty());
  std::string seen;
  for (const auto& layout : layouts::AllFileLayouts()) {
    SCOPED_TRACE(std::string(layout.code));
    FileControlBlock block{};
    std::memset(block.file_code, ' ', 4);
    std::memcpy(block.file_code, layout.code.data(), layout.code.size());
    block.connection = handle_;
    ASSERT_EQ(io_create(&block, ""), IO_OK);
    std::string record(IO_RECORD_SIZE, '\0');
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>('0' + i % 10);
    std::memcpy(block.record, record.data(), record.size());
    short added = io_add(&block);
    if (seen.find("|" + std::string(layout.table) + "|") != std::string::npos) continue;  // PL: one table, added once
    seen += "|" + std::string(layout.table) + "|";
    ASSERT_EQ(added, IO_OK);
    std::memset(block.record, ' ', IO_RECORD_SIZE);
    int32_t bookmark = 1;
    ASSERT_EQ(io_readrec(&block, &bookmark, 0), IO_OK);
    EXPECT_EQ(std::string(block.record, IO_RECORD_SIZE), record);
    if (!layout.keys.empty()) {
      ASSERT_EQ(io_read(&block, layout.keys[0].number, 0), IO_OK);
      ASSERT_EQ(io_start(&block, layout.keys.back().number, 0, 1025), IO_OK);
      EXPECT_EQ(io_next(&block, 0), IO_OK);
      EXPECT_EQ(io_next(&block, 0), IO_END_OF_FILE);
    }
  }
}

}  // namespace
}  // namespace brev::recordio::testing
