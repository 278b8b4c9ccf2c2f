// The record I/O library: numbered files of a records database, reached
// through 1,752-byte file control blocks and 256-byte direct-access blocks.
//
// Every call returns a 16-bit status (the IO_ constants below). The library,
// not its callers, owns every byte of a block outside the file code, record
// buffer, connection and variant.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  IO_OK = 0,
  IO_BAD_HANDLE = 2,       // unknown connection handle
  IO_FAILED_CLOSE = 3,     // close of a block that is not open
  IO_NOT_OPEN = 3,         // any call on a block that is not open
  IO_NOT_FOUND = 4,        // no record with that key or record number
  IO_KEY_EXISTS = 5,       // add or rewrite would duplicate a unique key
  IO_BAD_KEY = 6,          // the file has no key of that number
  IO_END_OF_FILE = 9,      // end of a scan (or of its range)
  IO_BAD_NAME = 11,        // directory, prefix, name or argument rejected
  IO_NO_FILE = 12,         // the file (table) to open does not exist
  IO_READ_ONLY = 46,       // the database cannot be written
  IO_DAMAGED = 59,         // the database file is damaged or not a records database
  IO_LOCKED = 84,          // record (or sign-on) locked by another session
  IO_HELD_ELSEWHERE = 88,  // direct-access file held by another session
  IO_UNREACHABLE = 94,     // the database folder is missing or not accessible
  IO_BACKEND_ERROR = 99,   // any other failure of the back end
  IO_NO_DIRECTORY = 10003, // direct access: no such folder in the file store
};

enum {
  IO_FCB_SIZE = 1752,
  IO_RECORD_SIZE = 1536,
  IO_DAM_SIZE = 256,
};

// The block as the programs and the library exchange it.
typedef struct __attribute__((packed)) FileControlBlock {
  char file_code[4];          // blank-padded file code, e.g. "AO  "
  char record[1536];          // the current record
  int32_t lib_int32;          // owned by the library
  int16_t lib_int16_a;        // owned by the library
  char lib_text[200];         // owned by the library
  int16_t connection;         // the connection handle the block works on
  int16_t lib_int16_b;        // owned by the library
  int16_t variant;            // 0, or 1 and 2 for the picking-list blocks 28 and 27
} FileControlBlock;

// Direct-access control block (a file's byte ranges).
typedef struct __attribute__((packed)) DamControlBlock {
  int16_t handle;
  char lib_text20[20];
  char lib_text200[200];
  int16_t lib_int16;
  char lib_text32[32];
} DamControlBlock;

#ifdef __cplusplus
static_assert(sizeof(FileControlBlock) == 1752, "file control block is 1752 bytes");
static_assert(offsetof(FileControlBlock, record) == 4);
static_assert(offsetof(FileControlBlock, lib_int32) == 1540);
static_assert(offsetof(FileControlBlock, lib_int16_a) == 1544);
static_assert(offsetof(FileControlBlock, lib_text) == 1546);
static_assert(offsetof(FileControlBlock, connection) == 1746);
static_assert(offsetof(FileControlBlock, lib_int16_b) == 1748);
static_assert(offsetof(FileControlBlock, variant) == 1750);
static_assert(sizeof(DamControlBlock) == 256, "direct-access block is 256 bytes");
static_assert(offsetof(DamControlBlock, lib_int16) == 222);
static_assert(offsetof(DamControlBlock, lib_text32) == 224);
#endif

// Connections and session.
short io_connect(short mode, short* handle);
short io_disconnect(short mode, short handle);
short io_setup(short handle);
short io_set_userid(const char* user_id);
short io_setMainHwnd(short handle, int32_t window);
short io_appTerminate(void);
short io_setDirectory(short handle, const char* directory, const char* prefix);
// directory: 150-byte buffer, length: out, prefix: 4-byte buffer.
short io_getDirectory(short handle, char* directory, short* length, char* prefix);
short io_db_type(void);
// Makes a folder in the file store (see io_dam_open for how names resolve).
short io_mkdir(short handle, const char* path);
short io_release_handle(short handle);
short io_startClock(void);
short io_stopClock(void);

// Files and records.
short io_open(FileControlBlock* block, const char* name);
short io_close(FileControlBlock* block);
short io_read(FileControlBlock* block, short key, short lock);
short io_find(FileControlBlock* block, short key);
short io_start(FileControlBlock* block, short key, short value, short flags);
short io_startRange(FileControlBlock* block, short key);
short io_next(FileControlBlock* block, short key);
short io_prev(FileControlBlock* block, short key);
short io_endstart(FileControlBlock* block);
// Reads the keys of key number `key` in key order without their records:
// each key's bytes and its record number go to `each`, whose non-zero return
// ends the read with that status. The block's record and position stay as
// they were; `each` must not call the library. 0 or a status.
typedef short (*io_key_visitor)(const char* key, short length, int32_t bookmark, void* context);
short io_keys(FileControlBlock* block, short key, io_key_visitor each, void* context);
short io_get_bookmark(FileControlBlock* block, int32_t* bookmark);
short io_readrec(FileControlBlock* block, int32_t* bookmark, short lock);
short io_rewrec(FileControlBlock* block, int32_t* bookmark);
short io_is_first(FileControlBlock* block);
short io_is_last(FileControlBlock* block);
short io_add(FileControlBlock* block);
short io_write(FileControlBlock* block);
short io_rewrite(FileControlBlock* block);
short io_unlock(FileControlBlock* block);
short io_delete(FileControlBlock* block);
short io_transtart(short handle, short value);
short io_tranend(short handle, short commit_or_rollback);  // 1 commit, 2 roll back
// Reads of the connection's database between io_readGroup(handle, 1) and
// io_readGroup(handle, 0) may share one snapshot of it, so that many short
// reads cost the back end one read transaction; a write or io_transtart ends
// the snapshot first, and reads after the group see every commit. Groups
// nest. 0 or a status.
short io_readGroup(short handle, short on);
// Reads ahead inside a read group: the records of up to `count` keys of key
// number `key` are fetched in one go where that saves the back end work (a
// server's round trips); a back end that reads a local file fetches nothing
// and asks for no key. The keys are given as io_read takes them:
// `set_key(i, record, context)` writes the fields of key i (from 0, in
// turn) into `record`, a copy of the block's record, and returns 0, or
// non-zero when there is no key i (the keys end there). Each io_read or
// io_find of one of those keys that follows while the group lasts and
// nothing is written finds the record (or IO_NOT_FOUND) as it was fetched,
// once; every other read goes to the database. Outside a group nothing is
// fetched. The block's record and position stay as they were. 0 or a status.
typedef short (*io_key_setter)(short i, char* record, void* context);
short io_readAhead(FileControlBlock* block, short key, short count, io_key_setter set_key, void* context);
short io_suppress(short code, short on);

// Direct access to files of the connection's file store.
short io_dam_open_excl(DamControlBlock* block, const char* name, const char* extension);
// The index library's open shape: (block, empty text, file name). A missing
// file is made, empty.
short io_dam_open(DamControlBlock* block, const char* empty, const char* file_name);
// The same shape, for a read: an existing file only, open for reading (a
// write fails); IO_NOT_FOUND when no file is there, and nothing is made.
short io_dam_open_existing(DamControlBlock* block, const char* empty, const char* file_name);
short io_dam_read(DamControlBlock* block, char* buffer, int32_t position, short* length);
short io_dam_write(DamControlBlock* block, const char* buffer, int32_t position, short length);
short io_dam_close(DamControlBlock* block);
// The open file's last modification (seconds since 1970), so that a copy
// can carry it.
short io_dam_mtime(DamControlBlock* block, int64_t* seconds);
short io_dam_delfile(DamControlBlock* block);
// Gives the open file another name (resolved as io_dam_open resolves names),
// replacing a file of that name in one step; the block stays open on it.
short io_dam_rename(DamControlBlock* block, const char* new_name);

// Why the latest database this process tried could not be opened, or its
// server reached again after it went away, in words for the user: the file
// or the server named, and what the system or the server answered (never a
// password); empty when the open or the new session went through.
// At most capacity - 1 bytes and a NUL are written. 0, or IO_BAD_NAME.
short io_open_failure(char* text, short capacity);

// Trace switch of the library itself (lines on channel 2).
short io_setTrace(short on);
// Error report entry that other libraries bind: traces the code on channel 2
// unless the code is suppressed.
short io_report_error(short code, const char* where);

// Launcher calls.
short io_TestAndSet(FileControlBlock* picking_list, const char* user_id);
short io_IsSignedOn(short handle, const char* user_id);
// While idle: the locks a restarted server dropped are taken again; 84 when
// a sign-on lock of the process was taken by another session meanwhile.
short io_KeepSignOn(void);
short io_host_unlock(short handle);
short io_installHook(short mode);
// A file the launcher keeps open: shared by every session; 88 while another
// session holds it with io_open_exclusive.
short io_open_keep(FileControlBlock* block, const char* name);
// The one exclusive keep of a file, for what changes its index (re-index,
// title synchronisation): 88 at once while another session holds it; new
// io_open_keep calls get 88 until io_close of the block or the process ends.
short io_open_exclusive(FileControlBlock* block, const char* name);
short io_create(FileControlBlock* block, const char* name);
short io_RemoteTraceEnable(short handle, short channel, short on);
short io_RemoteTraceMsg(short handle, const char* program_folder);

#ifdef __cplusplus
}
#endif
