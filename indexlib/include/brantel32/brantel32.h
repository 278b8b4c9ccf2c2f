// The index search library: word searches over the records database through
// per-thread workspaces, plus the file, text, date, transfer and log helpers
// that the search program and the launcher call.
//
// Status results are 16-bit; -1 is true for the truth-valued exports. Texts
// are 8-bit strings ending in a zero byte unless a width is given.
#pragma once

#include <stdint.h>

#include "recordio/recordio.h"

#define BRANTEL32_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Frame and workspaces.
BRANTEL32_API short index_open(const FileControlBlock* matr, const FileControlBlock* word,
                 const FileControlBlock* thes);
BRANTEL32_API short index_close(void);
// Copies the last error text (at most capacity - 1 bytes, zero-ended).
BRANTEL32_API short GetError(char* text, short capacity);
BRANTEL32_API int32_t DLLBaseWnd(int32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// The program's message box; without one, messages go to standard error.
typedef int (*brantel32_message_box)(const char* text, const char* caption, unsigned style);
BRANTEL32_API void index_set_message_box(brantel32_message_box box);

// Queries.
BRANTEL32_API short index_option(short sound_alike, short conflate, short min_word_length, short synonyms);
BRANTEL32_API short index_start(int32_t highest_record);
BRANTEL32_API short index_search(char* query, short field_group, short phrase);
BRANTEL32_API short index_and(void);
BRANTEL32_API short index_or(void);
BRANTEL32_API short index_not(void);
BRANTEL32_API short index_estimate(int32_t* count);
BRANTEL32_API short index_next(int32_t* record);
BRANTEL32_API short index_check(char* record_text);

// Important words.
BRANTEL32_API short index_important(char* word);
BRANTEL32_API short find_important(const char* word);
BRANTEL32_API short clear_important(void);

// Helpers.
BRANTEL32_API short c_delay(short* status, const uint32_t* count);
BRANTEL32_API short c_bopen(short* status, short* handle, const char* name, const short* name_length,
              const char* mode);
BRANTEL32_API short c_bread(short* status, const short* handle, char* buffer, const short* count, short* done);
BRANTEL32_API short c_bwrite(short* status, const short* handle, const char* buffer, const short* count,
               short* done);
BRANTEL32_API short c_bclose(short* status, const short* handle);
BRANTEL32_API void c_time(char* date6, char* time6);
BRANTEL32_API void CBL_Time(unsigned char* date4, char* time6);
BRANTEL32_API void CBL_Convdate(const unsigned char* date4, char* text60);
BRANTEL32_API void CBL_Remove(short* status, const char* path);
BRANTEL32_API void CBL_Mktemp(short* status, char* name, short* length);
BRANTEL32_API void MemoryCopy(void* destination, short destination_offset, const void* source,
                short source_offset, short count);
BRANTEL32_API short CountNol(const char* text, short length);
BRANTEL32_API short CountEffLen(const char* text, short length);
BRANTEL32_API void upper(char* text, const short* length);
BRANTEL32_API void lower(char* text, const short* length);
BRANTEL32_API short IsWin32(void);
BRANTEL32_API int32_t FindAppInstance(void);
BRANTEL32_API void SplitPath(const char* path, char* drive, char* folder, char* name, char* extension);
BRANTEL32_API short CopyEDFile(const char* destination, const char* source);
// Copies a file of the connection's file store to a local file, replacing
// the local file only once the whole copy arrived: 0, or -2 (the local file
// cannot be made), -3 (the stored file cannot be opened), -4 (nor read), -5
// (the copy cannot be written), -6 (no stored file is there: nothing is
// made, in the store or locally).
BRANTEL32_API short FCopyRemoteLocal(short connection, const char* remote_path, const char* local_path);
BRANTEL32_API short FCopyLocalRemote(short connection, const char* local_path, const char* remote_path);
BRANTEL32_API short SetCurDir(short connection);

// Document-management log and program-instance values.
BRANTEL32_API short io_open_dmslog(FileControlBlock* log, const char* name);
BRANTEL32_API short io_write_dmslog(FileControlBlock* c00, FileControlBlock* log, const FileControlBlock* a,
                      const FileControlBlock* b, char action, const char* value10, short update);
BRANTEL32_API short io_close_dmslog(FileControlBlock* log);
BRANTEL32_API void WriteAppIdxInst(const char* name);
BRANTEL32_API short FindAppIndex(void);

#ifdef __cplusplus
}
#endif
