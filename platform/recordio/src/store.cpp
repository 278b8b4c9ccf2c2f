// The choice of back end for a database folder, and the lock-file locks that
// stores use unless their back end has locks of its own.
#include "store.h"

#include <fcntl.h>
#include <limits>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "files/held_folder.h"
#include "library.h"
#include "pg_store.h"
#include "recordio/recordio.h"
#include "record_codec.h"
#include "record_locks.h"

namespace brev::recordio {
namespace {

constexpr const char* kDatabaseFile = "records.db";

// Whether the embedded back end's file of the database folder is refused
// (the failure noted): taken at the folder's descriptor, it is made new with
// the database's mode when `create` finds nothing there; a link or anything
// but a plain file at its name, which a member of the folder may have put
// there, is never opened. A folder that cannot be held is the back end's
// to report.
bool DatabaseFileRefused(const std::string& folder_path, bool create) {
  const files::HeldFolder folder = files::HeldFolder::OpenNamed(folder_path);
  if (!folder.IsOpen()) return false;
  if (create) {
    // Its records are read past the programs' security levels: the owner's
    // alone but where the folder or the installation shares it with the
    // group. Its journal files take the same mode.
    const int made = folder.CreateFile(kDatabaseFile, O_RDWR, DatabaseFileMode(folder));
    if (made >= 0) {
      close(made);
      return false;
    }
  }
  struct stat there {};
  if (fstatat(folder.fd(), kDatabaseFile, &there, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(there.st_mode)) return false;
  NoteOpenFailure("the records database " + folder.PathOf(kDatabaseFile) + " is refused: " +
                  (S_ISLNK(there.st_mode) ? "a link" : "not a plain file"));
  return true;
}

}  // namespace

int Table::ScanKeys(int key_index, const KeyVisitor& each) {
  SeekSpec spec;
  spec.key_index = key_index;
  // Before the lowest key: all NULs of the key's length, before any bookmark.
  spec.key.assign(static_cast<size_t>(KeyLength(Layout()->keys[static_cast<size_t>(key_index)])), '\0');
  spec.bookmark = std::numeric_limits<int64_t>::min();
  for (Row row;;) {
    const int status = Seek(spec, SeekUse::Step, &row);
    if (status == IO_END_OF_FILE) return IO_OK;
    if (status != IO_OK) return status;
    if (const int stop = each(row.key, row.bookmark)) return stop;
    spec.key = std::move(row.key);
    spec.bookmark = row.bookmark;
  }
}

int Table::FindKeysAhead(int, const KeySource&) { return IO_OK; }

std::shared_ptr<Store> OpenStore(const std::string& folder, bool create, int* status) {
  PgServer server;
  if (RecordStoreOnServer(&server, status)) {
    // The folder still holds the database's direct-access files.
    struct stat info {};
    if (*status == IO_OK && (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
      NoteOpenFailure("the database folder " + folder + " cannot be reached");
      *status = IO_UNREACHABLE;
    }
    if (*status != IO_OK) return nullptr;
    // The server as its sessions are made: one store for each.
    static std::map<std::string, std::weak_ptr<Store>> on_server;
    const std::string key = server.host + '\n' + server.port + '\n' + server.database + '\n' + server.user + '\n' +
                            server.role + '\n' + server.ssl_mode + '\n' + server.ssl_root_cert;
    if (std::shared_ptr<Store> shared = on_server[key].lock()) return shared;
    std::shared_ptr<Store> opened = OpenPgStore(server, status);
    on_server[key] = opened;
    return opened;
  }
  if (DatabaseFileRefused(folder, create)) {
    *status = IO_BAD_NAME;
    return nullptr;
  }
  return OpenSqliteStore(folder, create, status);
}

int Store::LockRecord(const std::string& table, int64_t bookmark) {
  return recordio::LockRecord(LockFilePath(), table, bookmark);
}
int Store::TestRecord(const std::string& table, int64_t bookmark) {
  return recordio::TestRecord(LockFilePath(), table, bookmark);
}
bool Store::HoldsRecord(const std::string& table, int64_t bookmark) {
  return recordio::HoldsRecord(LockFilePath(), table, bookmark);
}
void Store::UnlockRecord(const std::string& table, int64_t bookmark) {
  if (!HeldForTransaction(table, bookmark)) recordio::UnlockRecord(LockFilePath(), table, bookmark);
}
void Store::UnlockTable(const std::string& table) {
  recordio::UnlockTable(LockFilePath(), table, [this](const std::string& t, int64_t b) { return HeldForTransaction(t, b); });
}
void Store::UnlockDatabase(const std::string& /*prefix*/) {
  recordio::UnlockDatabase(LockFilePath(), [this](const std::string& t, int64_t b) { return HeldForTransaction(t, b); });
}
int Store::LockName(const std::string& name) { return recordio::LockName(LockFilePath(), name); }
int Store::TestName(const std::string& name) { return recordio::TestName(LockFilePath(), name); }
int Store::KeepLocks(std::vector<std::string>* lost_names) {
  lost_names->clear();
  return IO_OK;
}
void Store::UnlockName(const std::string& name) { recordio::UnlockName(LockFilePath(), name); }

int Store::HoldForTransaction(const std::string& table, int64_t bookmark) {
  if (HeldForTransaction(table, bookmark)) return IO_OK;
  if (int status = LockRecord(table, bookmark)) return status;
  transaction_holds_.emplace(table, bookmark);
  return IO_OK;
}

bool Store::HeldForTransaction(const std::string& table, int64_t bookmark) const {
  return transaction_holds_.count({table, bookmark}) != 0;
}

void Store::EndTransactionHolds() {
  const auto holds = std::move(transaction_holds_);
  transaction_holds_.clear();
  for (const auto& [table, bookmark] : holds) UnlockRecord(table, bookmark);
}

}  // namespace brev::recordio
