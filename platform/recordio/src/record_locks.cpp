/*
 * Keeps record and name locks as one-byte write locks in a lock file, at offsets computed from
 * what is locked. Taking or testing goes through Open, which opens the file on first use, and then
 * Apply. The sets in LockFile mirror what was granted, and unlocking works from them, while
 * UnlockAll closes the files. A lock belongs to the open descriptor, not to a caller, so locking
 * the same thing twice succeeds and one unlock frees it.
 */
#include "record_locks.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <map>
#include <set>

#include "files/held_folder.h"
#include "library.h"
#include "recordio/recordio.h"

namespace brev::recordio {

namespace {

// Record offsets stay below this bit and name offsets have it set, so the two can never meet.
constexpr int64_t kNameRegion = int64_t{1} << 62;

struct LockFile {
  int fd = -1;
  std::map<std::string, std::set<int64_t>> records;  // held here, by table
  std::set<std::string> names;
};

std::map<std::string, LockFile>& LockFiles() {
  static std::map<std::string, LockFile> files;
  return files;
}

uint32_t Hash(const std::string& text) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

// The table hash is cut to 30 bits so that, shifted by 32, it stays below kNameRegion; the
// bookmark gives the low 32 bits. Hash 0x80000005 with bookmark 7 gives 0x500000007.
int64_t RecordOffset(const std::string& table, int64_t bookmark) {
  return (int64_t{Hash(table) & 0x3fffffff} << 32) | (bookmark & 0xffffffff);
}

int64_t NameOffset(const std::string& name) { return kNameRegion | Hash(name); }

// The lock file at `path`, taken at its folder's descriptor: made new with
// the database's mode, or the plain file that is there. A link at its name
// is never followed, nor is anything else another member of the folder put
// there taken (a pipe, a folder); -1 then.
int OpenLockFile(const std::string& path) {
  std::string name;
  const files::HeldFolder folder = files::HeldFolder::OfFile(path, name);
  if (!folder.IsOpen()) return -1;
  int fd = folder.CreateFile(name, O_RDWR, DatabaseFileMode(folder));
  // O_NONBLOCK keeps the open from waiting should the name be a pipe. The type is then checked on
  // the descriptor, not the path, so the check covers the very file that was opened.
  if (fd < 0 && errno == EEXIST) fd = folder.OpenFile(name, O_RDWR | O_NONBLOCK);
  struct stat there {};
  if (fd >= 0 && (fstat(fd, &there) != 0 || !S_ISREG(there.st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

LockFile* Open(const std::string& path, int* status) {
  // A failed open leaves the entry with fd -1, so the next call tries again.
  LockFile& file = LockFiles()[path];
  if (file.fd < 0) file.fd = OpenLockFile(path);
  if (file.fd < 0) {
    *status = IO_BACKEND_ERROR;
    return nullptr;
  }
  *status = IO_OK;
  return &file;
}

int Apply(int fd, short type, int64_t offset, int command) {
  // Zeroing the struct also sets l_pid to 0, which the F_OFD commands require.
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = 1;
  // F_OFD_GETLK succeeds either way and answers in l_type: F_UNLCK when the byte is free,
  // otherwise the lock in the way. F_OFD_SETLK does not wait; a byte held elsewhere fails with
  // EAGAIN or EACCES.
  if (fcntl(fd, command, &lock) == 0) return command == F_OFD_GETLK && lock.l_type != F_UNLCK ? IO_LOCKED : IO_OK;
  return (errno == EAGAIN || errno == EACCES) ? IO_LOCKED : IO_BACKEND_ERROR;
}

int Take(const std::string& path, int64_t offset) {
  int status;
  LockFile* file = Open(path, &status);
  if (!file) return status;
  return Apply(file->fd, F_WRLCK, offset, F_OFD_SETLK);
}

int Test(const std::string& path, int64_t offset) {
  int status;
  LockFile* file = Open(path, &status);
  if (!file) return status;
  return Apply(file->fd, F_WRLCK, offset, F_OFD_GETLK);
}

void Release(LockFile& file, int64_t offset) { Apply(file.fd, F_UNLCK, offset, F_OFD_SETLK); }

}  // namespace

mode_t DatabaseFileMode(const files::HeldFolder& folder) { return folder.NewFileMode() | StoreFileMode(); }

int LockRecord(const std::string& lock_file, const std::string& table, int64_t bookmark) {
  int status = Take(lock_file, RecordOffset(table, bookmark));
  if (status == IO_OK) LockFiles()[lock_file].records[table].insert(bookmark);
  return status;
}

int TestRecord(const std::string& lock_file, const std::string& table, int64_t bookmark) {
  LockFile& file = LockFiles()[lock_file];
  auto held = file.records.find(table);
  // A record already held here tests as free, without asking the system.
  if (held != file.records.end() && held->second.count(bookmark)) return IO_OK;
  return Test(lock_file, RecordOffset(table, bookmark));
}

bool HoldsRecord(const std::string& lock_file, const std::string& table, int64_t bookmark) {
  const LockFile& file = LockFiles()[lock_file];
  auto held = file.records.find(table);
  return held != file.records.end() && held->second.count(bookmark) != 0;
}

void UnlockRecord(const std::string& lock_file, const std::string& table, int64_t bookmark) {
  LockFile& file = LockFiles()[lock_file];
  auto held = file.records.find(table);
  // Only what is recorded as held gets released, which also keeps Release from running on a file
  // that was never opened.
  if (held == file.records.end() || !held->second.erase(bookmark)) return;
  Release(file, RecordOffset(table, bookmark));
}

namespace {

// Releases the table's locks but the kept ones; true when none is left.
bool ReleaseTable(LockFile& file, const std::string& table, std::set<int64_t>& bookmarks, const KeepLock& keep) {
  // The keep callback runs in the middle of this walk, so it must not unlock records of the table
  // itself. Kept bookmarks stay both locked and in the set.
  for (auto it = bookmarks.begin(); it != bookmarks.end();) {
    if (keep(table, *it)) {
      ++it;
      continue;
    }
    Release(file, RecordOffset(table, *it));
    it = bookmarks.erase(it);
  }
  return bookmarks.empty();
}

}  // namespace

void UnlockTable(const std::string& lock_file, const std::string& table, const KeepLock& keep) {
  LockFile& file = LockFiles()[lock_file];
  auto held = file.records.find(table);
  if (held != file.records.end() && ReleaseTable(file, table, held->second, keep)) file.records.erase(held);
}

// Name locks are not touched; UnlockName or UnlockAll frees those.
void UnlockDatabase(const std::string& lock_file, const KeepLock& keep) {
  LockFile& file = LockFiles()[lock_file];
  for (auto it = file.records.begin(); it != file.records.end();)
    it = ReleaseTable(file, it->first, it->second, keep) ? file.records.erase(it) : std::next(it);
}

int LockName(const std::string& lock_file, const std::string& name) {
  int status = Take(lock_file, NameOffset(name));
  if (status == IO_OK) LockFiles()[lock_file].names.insert(name);
  return status;
}

int TestName(const std::string& lock_file, const std::string& name) {
  LockFile& file = LockFiles()[lock_file];
  if (file.names.count(name)) return IO_OK;
  return Test(lock_file, NameOffset(name));
}

void UnlockName(const std::string& lock_file, const std::string& name) {
  LockFile& file = LockFiles()[lock_file];
  if (!file.names.erase(name)) return;
  Release(file, NameOffset(name));
}

// Forgets every path as well, so a later lock opens its file anew. No LockFile pointer or
// reference may be used after this call.
void UnlockAll() {
  for (auto& [path, file] : LockFiles())
    if (file.fd >= 0) close(file.fd);  // closing the description drops its locks
  LockFiles().clear();
}

}  // namespace brev::recordio
