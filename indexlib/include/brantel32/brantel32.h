// The index search library: word searches over the records database through
// per-thread workspaces, plus the file, text, date, transfer and log helpers
// that the search program and the launcher call.
//
// Status results are 16-bit; -1 is true for the truth-valued exports. Texts
// are 8-bit strings ending in a zero byte unless a width is given.
#pragma once

#include <stdint.h>

#include "recordio/recordio.h"

#ifdef __cplusplus
extern "C" {
#endif

// Frame and workspaces.
short index_open(const FileControlBlock* matr, const FileControlBlock* word,
                 const FileControlBlock* thes);
short index_close(void);
// Copies the last error text (at most capacity - 1 bytes, zero-ended).
short GetError(char* text, short capacity);
int32_t DLLBaseWnd(int32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// The program's message box; without one, messages go to standard error.
typedef int (*brantel32_message_box)(const char* text, const char* caption, unsigned style);
void index_set_message_box(brantel32_message_box box);

// Queries.
short index_option(short sound_alike, short conflate, short min_word_length, short synonyms);
short index_start(int32_t highest_record);
short index_search(char* query, short field_group, short phrase);
short index_and(void);
short index_or(void);
short index_not(void);
short index_estimate(int32_t* count);
short index_next(int32_t* record);
short index_check(char* record_text);

// Important words.
short index_important(char* word);
short find_important(const char* word);
short clear_important(void);

// Helpers.
short c_delay(short* status, const uint32_t* count);
short c_bopen(short* status, short* handle, const char* name, const short* name_length,
              const char* mode);
short c_bread(short* status, const short* handle, char* buffer, const short* count, short* done);
short c_bwrite(short* status, const short* handle, const char* buffer, const short* count,
               short* done);
short c_bclose(short* status, const short* handle);
void c_time(char* date6, char* time6);
void CBL_Time(unsigned char* date4, char* time6);
void CBL_Convdate(const unsigned char* date4, char* text60);
void CBL_Remove(short* status, const char* path);
void CBL_Mktemp(short* status, char* name, short* length);
void MemoryCopy(void* destination, short destination_offset, const void* source,
                short source_offset, short count);
short CountNol(const char* text, short length);
short CountEffLen(const char* text, short length);
void upper(char* text, const short* length);
void lower(char* text, const short* length);
short IsWin32(void);
int32_t FindAppInstance(void);
void SplitPath(const char* path, char* drive, char* folder, char* name, char* extension);
short CopyEDFile(const char* destination, const char* source);
short FCopyRemoteLocal(short connection, const char* remote_path, const char* local_path);
short FCopyLocalRemote(short connection, const char* local_path, const char* remote_path);
short SetCurDir(short connection);

// Document-management log and program-instance values.
short io_open_dmslog(FileControlBlock* log, const char* name);
short io_write_dmslog(FileControlBlock* c00, FileControlBlock* log, const FileControlBlock* a,
                      const FileControlBlock* b, char action, const char* value10, short update);
short io_close_dmslog(FileControlBlock* log);
void WriteAppIdxInst(const char* name);
short FindAppIndex(void);

#ifdef __cplusplus
}
#endif
