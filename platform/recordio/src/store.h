// The back-end interface of the record library: one Store per database
// folder, one Table per numbered file in it. Everything dialect-specific
// (SQL text, typing, how outside column updates reach the record bytes) lives
// behind it; the io_ calls only see records, bookmarks and key bytes.
//
// Statuses are the library's own (recordio.h); a back end never throws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "layouts/file_layout.h"

namespace brev::recordio {

struct Row {
  int64_t bookmark = 0;
  std::string record;  // exactly the record size
  std::string key;     // the computed bytes of the key the row was found by
};

// Where a scan goes next: the first row strictly after (forward) or before
// (backward) the position (key, bookmark), within low <= key < high.
// An empty `high` means no upper bound.
// What a seek's row is for: a step moves the scan onto it; a look (a scan's
// positioning) and a test (the end tests) only ask whether there is one, so
// the row stays fetched for the step that follows.
enum class SeekUse { Step, Look, Test };

// The keys of a read ahead, one per call into *key; false when there are no more.
using KeySource = std::function<bool(std::string* key)>;

// What a key scan hands on for each row: its key bytes and bookmark; a
// non-zero return ends the scan with that status.
using KeyVisitor = std::function<int(const std::string& key, int64_t bookmark)>;

struct SeekSpec {
  int key_index = 0;  // index into the layout's keys
  bool forward = true;
  std::string key;
  int64_t bookmark = 0;
  std::string low;
  std::string high;
};

class Table {
 public:
  virtual ~Table() = default;
  virtual const std::string& Name() const = 0;
  virtual const layouts::FileLayout* Layout() const = 0;

  // 0, IO_KEY_EXISTS when a unique key is taken.
  virtual int Insert(const char* record, int64_t* bookmark) = 0;
  // 0, IO_NOT_FOUND, IO_KEY_EXISTS.
  virtual int Update(int64_t bookmark, const char* record) = 0;
  // 0, IO_NOT_FOUND.
  virtual int Remove(int64_t bookmark) = 0;
  // 0, IO_NOT_FOUND.
  virtual int ReadBookmark(int64_t bookmark, Row* row) = 0;
  // The first row (lowest bookmark) whose key equals `key`: 0, IO_NOT_FOUND.
  virtual int FindKey(int key_index, const std::string& key, Row* row) = 0;
  // 0, IO_END_OF_FILE; only a step hands its row back.
  virtual int Seek(const SeekSpec& spec, SeekUse use, Row* row) = 0;
  // Every row's key of one key index in key order (duplicates by bookmark),
  // without reading the records where the back end can. The visitor must
  // not call the library. 0, a status, or what the visitor returned. By
  // default a forward walk of Seek.
  virtual int ScanKeys(int key_index, const KeyVisitor& each);
  // Inside a read group: fetches the first row of each key (as FindKey finds
  // it) in as few reads as the back end can, so that the FindKey calls of
  // those keys that follow in the same group, while nothing is written, are
  // answered from them, each once. The keys are asked of `next_key` one by
  // one until it returns false, and only by a back end that fetches ahead.
  // Outside a group nothing is fetched. By default nothing: each FindKey
  // reads for itself. 0 or a status.
  virtual int FindKeysAhead(int key_index, const KeySource& next_key);
  // Brings rows whose typed columns were changed from outside back in step
  // (record bytes and keys follow the columns). Cheap when nothing changed.
  virtual int Reconcile() = 0;
};

class Store {
 public:
  virtual ~Store() = default;
  // The table of a file; *status IO_NO_FILE when it does not exist (and
  // `create` is false). The table lives as long as the store.
  virtual Table* OpenTable(const std::string& name, const layouts::FileLayout* layout, bool create,
                           int* status) = 0;
  virtual int Begin() = 0;
  virtual int Commit() = 0;
  virtual int Rollback() = 0;
  virtual bool InTransaction() const = 0;
  // Reads between these two may share one snapshot of the database, ended
  // by the group's end or by the first write or transaction start. Groups
  // nest. By default nothing: each read stands alone.
  virtual void BeginReadGroup() {}
  virtual void EndReadGroup() {}
  // A file beside the database that record locks are taken on.
  virtual const std::string& LockFilePath() const = 0;

  // Record and sign-on locks (record_locks.h); by default on the lock file.
  // A store that several machines share overrides them with its server's locks.
  // The unlocks leave alone a record held for the open transaction (below).
  virtual int LockRecord(const std::string& table, int64_t bookmark);
  virtual int TestRecord(const std::string& table, int64_t bookmark);
  // Whether this process holds the record's lock.
  virtual bool HoldsRecord(const std::string& table, int64_t bookmark);
  virtual void UnlockRecord(const std::string& table, int64_t bookmark);
  virtual void UnlockTable(const std::string& table);
  // Releases this process's locks in the database of tables named with
  // `prefix` (a store's lock file serves one folder: all of them there).
  virtual void UnlockDatabase(const std::string& prefix);
  virtual int LockName(const std::string& name);
  virtual int TestName(const std::string& name);
  virtual void UnlockName(const std::string& name);
  // Between statements: a store whose server dropped its locks (a restart)
  // takes them again now, and hands over the names whose locks another
  // session took meanwhile (once each). Locks on the lock file last as long
  // as the process: nothing to do.
  virtual int KeepLocks(std::vector<std::string>* lost_names);

  // A record written inside a transaction stays locked until the transaction
  // ends: another session must not read it for update while this one may
  // still replace what it would read. The lock is taken (IO_LOCKED when
  // another holds it) and no unlock releases it before EndTransactionHolds.
  int HoldForTransaction(const std::string& table, int64_t bookmark);
  bool HeldForTransaction(const std::string& table, int64_t bookmark) const;
  // After commit or roll-back: releases the locks held for the transaction.
  void EndTransactionHolds();

 private:
  std::set<std::pair<std::string, int64_t>> transaction_holds_;
};

// The store of a database folder on the back end BREVWIN.INI sets for it
// (pg_store.h); *status as below, IO_UNREACHABLE when the server is not.
// Every folder whose records are on one server shares one store, and so one
// session there, while any of them holds it: the tables are named by each
// database's prefix, and a session per folder would only fill the server's
// connections (the launcher and the search program each open the standard
// database's folder beside the one their user works on).
std::shared_ptr<Store> OpenStore(const std::string& folder, bool create, int* status);

// Opens (or with `create`, makes) the SQLite database of a folder.
// *status: 0, IO_NO_FILE (no database yet), IO_UNREACHABLE (no folder),
// IO_DAMAGED (not a database), IO_READ_ONLY.
std::unique_ptr<Store> OpenSqliteStore(const std::string& folder, bool create, int* status);

}  // namespace brev::recordio
