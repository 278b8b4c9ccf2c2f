// Session values shared by the programs of one session: named byte strings
// (texts without terminator, 4-byte window handles, 2-byte positions).
//
// Each call is one complete operation on one value. A missing value is a
// non-zero status; an empty value is a value. Names compare exactly.
//
// The values of a session live in the session folder (ipcstore/session.h),
// one file per value, so they outlast the process that wrote them.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Statuses. Callers test 0 against the rest; the others tell why.
enum {
  IPC_OK = 0,
  IPC_ABSENT = 1,        // the name holds no value
  IPC_BAD_ARGUMENT = 2,  // null or unusable name, negative length or capacity
  IPC_NO_STORE = 3,      // the session folder can't be made or isn't safe
  IPC_IO_ERROR = 4,
};

// Prepares a name for this session: it reads as absent until written.
short ipc_init(const char* name);
// Stores `length` bytes (0 stores an empty value), replacing an earlier value.
short ipc_write(const char* name, const void* value, short length);
// As the programs' old callers use it: copies the whole value (the caller
// promises room for it). Code in this code base calls ipc_read_cap instead.
short ipc_read(const char* name, void* buffer, short* length);
// As ipc_read, and the value is gone afterwards: of two processes that
// extract the same value, only one gets it.
short ipc_extract(const char* name, void* buffer, short* length);
// Copies at most `capacity` bytes; *length is always the value's full length,
// so a caller learns the size with a small buffer and reads again.
short ipc_read_cap(const char* name, void* buffer, short capacity, short* length);
short ipc_extract_cap(const char* name, void* buffer, short capacity, short* length);

#ifdef __cplusplus
}
#endif
