// Record and sign-on locks that hold across processes.
//
// Each database has a lock file beside it; a lock is an open-file-description
// write lock on one byte of it, at an offset made from the table name and the
// record number. The kernel drops such locks when the holding process ends,
// so a crashed holder never leaves a record locked. Within one process a lock
// is the process's: a second lock of the same record succeeds.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

namespace brev::files {
class HeldFolder;
}

namespace brev::recordio {

// The mode of a database's own files (its back end's file, its lock file)
// made in the database folder held: the folder's rule for new files
// (HeldFolder::NewFileMode), widened to the group's read and write in an
// installation shared with the group ([DATABASE] SharedWithGroup=1), where
// every user of the database takes its locks in the same file.
mode_t DatabaseFileMode(const files::HeldFolder& folder);

// IO_OK when taken (or already held here), IO_LOCKED when another process
// holds it, another status when the lock file cannot be used.
int LockRecord(const std::string& lock_file, const std::string& table, int64_t bookmark);
// IO_OK when no other process holds the record, else IO_LOCKED.
int TestRecord(const std::string& lock_file, const std::string& table, int64_t bookmark);
// Whether this process holds the record's lock.
bool HoldsRecord(const std::string& lock_file, const std::string& table, int64_t bookmark);
void UnlockRecord(const std::string& lock_file, const std::string& table, int64_t bookmark);
// Records the caller keeps locked through an unlock of their table or database.
using KeepLock = std::function<bool(const std::string& table, int64_t bookmark)>;
// Every record lock this process holds on the table, but those `keep` names.
void UnlockTable(const std::string& lock_file, const std::string& table, const KeepLock& keep);
// Every record lock this process holds in the database, but those `keep` names.
void UnlockDatabase(const std::string& lock_file, const KeepLock& keep);

// Named locks (a user's sign-on in a database): same rules as record locks.
int LockName(const std::string& lock_file, const std::string& name);
int TestName(const std::string& lock_file, const std::string& name);
void UnlockName(const std::string& lock_file, const std::string& name);

// Releases everything (library end).
void UnlockAll();

}  // namespace brev::recordio
