// The record layer: every record the program reads or writes goes through
// these calls. Each names a file of the record files' list (kDocs, kFile …)
// and works on that file's block of the FcbTable; the status of the last operation that
// reports one is left in db_io_erc for the caller to test. The layer never
// shows a message; a file number outside 0-82 throws std::out_of_range.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "layouts/record_file.h"
#include "recordio/recordio.h"

namespace brev::core {

inline constexpr int16_t kConnectFailed = 5001;  // db_io_erc after a failed connect
inline constexpr int16_t kHeldElsewhere = 85;    // db_io_erc in place of the library's 88
inline constexpr int16_t kUnreachable = IO_UNREACHABLE;  // the database, or its server, cannot be reached

// Status of the last record operation (0 = success or found).
extern int16_t db_io_erc;

// Whether `status` is the records' answer that there is no such record, or no
// more of them (not found, the end of a scan). Any other failure is not an
// answer about the records: a caller never reads it as "none".
inline bool NoSuchRecord(int16_t status) { return status == IO_NOT_FOUND || status == IO_END_OF_FILE; }

// Blank-padded four-character code of files 1-79; empty for 0 and 80-82.
std::string_view DatabaseFileCode(RecordFile file);
// Clears the variants of blocks 1-82, sets the codes of 1-79, then variant 1
// for block 28 and 2 for block 27 (the three picking-list blocks share "PL").
void InitFileCodes();
void ClearRecordBuffer(RecordFile file);
void SaveRecordBuffer(RecordFile file);
void RestoreRecordBuffer(RecordFile file);
int16_t IoClockActive();

// Connections and session.
void db_io_connect(int16_t mode, int16_t& handle);
void db_io_disconnect(int16_t mode, int16_t handle);
void db_io_setup(int16_t handle);
void db_io_set_userid(const std::string& user_id);
void db_io_setMainHwnd(int16_t handle, int32_t window);
void db_io_setDirectory(int16_t handle, const std::string& directory, const std::string& prefix);
void db_io_getDirectory(int16_t handle, std::string& directory, std::string& prefix);
void db_io_mkdir(int16_t handle, const std::string& path);
void db_io_transtart(int16_t handle, int16_t value);
void db_io_tranend(int16_t handle, int16_t commit);
int16_t db_io_db_type();
void db_io_appTerminate();
void db_io_get_connection(int16_t& handle);
void db_io_set_connection(int16_t handle);

// Files and records.
void db_io_open(RecordFile file, const std::string& name);
void db_io_close(RecordFile file);
void db_io_read(RecordFile file, int16_t key, int16_t lock);
void db_io_find(RecordFile file, int16_t key);
void db_io_start(RecordFile file, int16_t key, int16_t value, int16_t flags);
void db_io_startRange(RecordFile file, int16_t key);
void db_io_next(RecordFile file, int16_t key);
void db_io_prev(RecordFile file, int16_t key);
void db_io_endstart(RecordFile file);
// Each key of key number `key` in key order with its record's number, the
// records left unread (io_keys); the file's buffer and position stay.
void db_io_keys(RecordFile file, int16_t key, const std::function<void(std::string_view key, int32_t bookmark)>& each);
// Reads ahead inside a read group (io_readAhead): `set_key(i, record)`
// writes the fields of key i into `record`, a copy of the file's record, and
// returns false when there is no key i; only a back end that saves work by
// reading ahead asks for the keys.
void db_io_readAhead(RecordFile file, int16_t key, int16_t count,
                     const std::function<bool(int16_t i, char* record)>& set_key);
int16_t db_io_is_first(RecordFile file);
int16_t db_io_is_last(RecordFile file);
void db_io_get_bookmark(RecordFile file, int32_t& bookmark);
void db_io_readrec(RecordFile file, int32_t& bookmark, int16_t lock);
void db_io_rewrec(RecordFile file, int32_t& bookmark);
void db_io_add(RecordFile file);
void db_io_write(RecordFile file);
void db_io_rewrite(RecordFile file);  // always unlocks afterwards
void db_io_unlock(RecordFile file);
void db_io_delete(RecordFile file);
// While one lives, the reads through file `file`'s connection share
// one snapshot of its database (io_readGroup), so that a run of short reads
// costs the back end one read transaction. A write ends the snapshot first;
// keep it around work that runs no events, so that no other form's reads
// wait on a snapshot held across them. Groups nest.
class ReadGroupHeld {
 public:
  explicit ReadGroupHeld(RecordFile file);
  ~ReadGroupHeld();
  ReadGroupHeld(const ReadGroupHeld&) = delete;
  ReadGroupHeld& operator=(const ReadGroupHeld&) = delete;

 private:
  int16_t connection_;
};
void db_io_suppress_on(int16_t code);
void db_io_suppress_off(int16_t code);

// Trace and clock.
int16_t db_io_startClock();
int16_t db_io_stopClock();
void db_io_setTrace(int16_t on);
void db_io_trace_on();

// Direct access (byte ranges of files in the file store).
void db_io_dam_open_excl(DamControlBlock& block, const std::string& name, const std::string& extension);
// `length`: bytes wanted in, bytes read out; `buffer` holds what was read.
void db_io_dam_read(DamControlBlock& block, std::string& buffer, int32_t position, int16_t& length);
void db_io_dam_write(DamControlBlock& block, const std::string& buffer, int32_t position, int16_t length);
void db_io_dam_close(DamControlBlock& block);
void db_io_dam_delfile(DamControlBlock& block);

// Launcher-only calls.
void db_io_create(RecordFile file, const std::string& name);
void db_io_open_keep(RecordFile file, const std::string& name);
void db_io_TestAndSet(RecordFile file, const std::string& user_id);
int16_t db_io_IsSignedOn(int16_t handle, const std::string& user_id);
int16_t db_io_KeepSignOn();
void db_io_installHook(int16_t mode);
// Why the latest database of the program could not be opened or reached, in
// the record library's words (the file or server named, never a password);
// empty when it gave none. db_io_erc is left as it was.
std::string db_io_open_failure();

// Whether the latest record operation that reached for the records found
// them unreachable (kUnreachable): set by any operation that answers so,
// cleared by the next read, write, open, transaction or sign-on keeping that
// answers anything else. It outlives db_io_erc, which callers reset and
// overwrite with calls that answer without reaching the records (a close, the
// end of a scan), so that a message shown after a failed read can still name
// its cause (core::WithUnreachableRecordsNamed).
bool db_io_records_unreachable();
// A new action of the user begins (a key or a click in one of the program's
// windows): whether the records can be reached is known again only from the
// reads made for it, so that no box of the action names a failure of reads
// long past, from before the server came back.
void ForgetUnreachableRecords();

// The library entry points whose answers the layer reworks (88, failed
// connects, the unlock after every rewrite) and those of the reads, whose
// failures the callers tell; tests put their own in.
struct RecordCalls {
  short (*connect)(short, short*) = io_connect;
  short (*open)(FileControlBlock*, const char*) = io_open;
  short (*open_keep)(FileControlBlock*, const char*) = io_open_keep;
  short (*test_and_set)(FileControlBlock*, const char*) = io_TestAndSet;
  short (*rewrite)(FileControlBlock*) = io_rewrite;
  short (*unlock)(FileControlBlock*) = io_unlock;
  short (*tranend)(short, short) = io_tranend;
  short (*read)(FileControlBlock*, short, short) = io_read;
  short (*find)(FileControlBlock*, short) = io_find;
  short (*start)(FileControlBlock*, short, short, short) = io_start;
  short (*next)(FileControlBlock*, short) = io_next;
  short (*prev)(FileControlBlock*, short) = io_prev;
  short (*readrec)(FileControlBlock*, int32_t*, short) = io_readrec;
  short (*keys)(FileControlBlock*, short, io_key_visitor, void*) = io_keys;
};
// Replaces the calls above; a default-constructed RecordCalls restores them.
void SetRecordCalls(const RecordCalls& calls);

// The word index: the index library's index_open and index_close, which
// tests replace with their own; a member left empty is the library's own call.
struct IndexLibrary {
  std::function<int16_t(FileControlBlock* matr, FileControlBlock* word, FileControlBlock* thes)> open;
  std::function<int16_t()> close;
};
// Replacing the library closes the index open through the one replaced.
void SetIndexLibrary(IndexLibrary library);
// Opens the index on copies of blocks 30 MATR, 25 WORD and 23 THES (copied
// back afterwards); 0 = opened. Does nothing when it is open on the
// databases MATR and WORD are open in now (the selected database while
// either is not open), and closes it first when it is open on others.
int16_t db_io_index_open();
int16_t db_io_index_close();

}  // namespace brev::core
