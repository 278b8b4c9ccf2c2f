// Exports of the index utility commands, the engine settings, the indexing
// hooks and the transaction file.
#pragma once

#include <cstdint>

#include "engine/frame/config_settings.h"
#include "engine/frame/ombrel.h"

extern "C" {
// Host procedures: a result of 0 from the filter leaves a document out; the
// callback's result is ignored. Names and titles are length-prefixed texts;
// the filter's POSIX path follows the name, NUL-ended. The filter is called
// with
//   code 1 as the scan lists a document: its name, then the POSIX path of the
//          file it is read from (the file the folder walk found, or the
//          container or table holding it; empty when it is no local file: an
//          outside source's item); after the path's NUL a byte 1 where that
//          file is the one the walk is at, followed by its st_mode, st_uid
//          and st_gid as the walk found them (not through a link; 32 bits
//          each, in the machine's order), else a byte 0;
//   code 2 before an indexing run opens a document it reads: its name, then
//          the POSIX path of the file it is read from (as for code 1); 0
//          leaves it unread (the run reports it as an open error);
//   code 4 for every further file the run opens to read that document (a
//          table's memo file, a converter's output): an empty name, then the
//          file's POSIX path; 0 leaves it unopened, and the document unread;
//   code 3 once that document is closed again (the name and path empty).
// A host that answers 1 to code 2 or 4 may pin the path to a descriptor it
// checked (paths/pinned_files.h) until code 3: the engine then reads that
// file.
typedef int16_t (*Host_Indexing_Filter)(int32_t code, const uint8_t* name);
typedef int32_t (*Host_Indexing_Callback)(int32_t code, void* document_record, uint8_t* title);

void IDB_Function(const char* command_line, char* message_buffer);
// IDB_Function on the index in the folder open as `folder`: every file of
// the index is reached at that descriptor for the whole command, whatever
// stands at the folder's name meanwhile (the caller keeps its descriptor).
void IDB_Function_In(int32_t folder, const char* command_line, char* message_buffer);
void Def_Settings(TDefaultSettings* settings, char* message_buffer);
void CFG_Settings(brev::engine::TConfigSettings* settings, char* message_buffer);
void Set_DLL_Option(const char* settings_line, char* message_buffer);
void Set_Indexing_Callback_Hook(Host_Indexing_Callback hook, char* message_buffer);
void Set_Indexing_Filter_Hook(Host_Indexing_Filter hook, char* message_buffer);
void Process_Transactions(const char* index_folder, const char* transaction_file, int32_t option,
                          char* message_buffer);
}
