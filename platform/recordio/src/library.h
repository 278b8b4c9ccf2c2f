// Shared state of the record library inside one process: connections, the
// stores of database folders, open files, record locks, status reporting.
// Every io_ entry point takes the library lock first (LIBRARY_CALL).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "layouts/file_layout.h"
#include "recordio/recordio.h"
#include "recordio/recordio_config.h"
#include "store.h"

namespace brev::recordio {

std::recursive_mutex& LibraryMutex();
#define LIBRARY_CALL std::lock_guard<std::recursive_mutex> library_guard(::brev::recordio::LibraryMutex())

// Seams (recordio_config.h).
const layouts::FileLayout* LayoutOf(std::string_view code);
std::string MapPath(std::string_view path, std::string_view base = {});
std::string Setting(std::string_view section, std::string_view key, std::string_view fallback);
// How long a write waits on another session's transaction before it answers
// IO_HELD_ELSEWHERE: BREVWIN.INI [DATABASE] LockWait, in milliseconds.
int LockWaitMs();

// Connections.
struct Connection {
  std::string directory;  // as the caller gave it
  std::string folder;     // POSIX folder of the database
  std::string prefix;     // lower case, 3 letters or digits
};
Connection* FindConnection(int16_t handle);
// The store of a folder (opened once per process). *status as OpenSqliteStore.
Store* StoreOf(const std::string& folder, bool create, int* status);

// Every store of the process takes again the locks its server dropped
// (Store::KeepLocks): IO_UNREACHABLE while a server cannot be reached, else
// IO_OK; the names whose locks another session took meanwhile are added to
// `lost_names`.
int KeepLocksOfEveryStore(std::vector<std::string>* lost_names);

// Open files: a small id in the block names the table; the tag catches stale
// or foreign ids.
struct OpenFile {
  Store* store = nullptr;
  Table* table = nullptr;
  uint16_t tag = 0;
};
// 0 and the id/tag, or a status.
int RegisterOpenFile(Store* store, Table* table, int16_t* id, uint16_t* tag);
OpenFile* FindOpenFile(int16_t id, uint16_t tag);

// A block reads through its connection. Each connection keeps its latest
// open of each file (by file code and variant), so that one block opened on
// several connections reads the database of the connection it carries now.
// A block whose own open was made on that connection keeps it.
void NoteOpenOnConnection(const FileControlBlock* block, int16_t id, uint16_t tag);
OpenFile* FileOfBlock(const FileControlBlock* block, int16_t id, uint16_t tag);

// Binds a block to its file on the block's connection (io_open and kin);
// `create` makes the database and table when missing.
short OpenBlock(FileControlBlock* block, const char* name, bool create, OpenFile** opened);
// The table name of a file on a connection: prefix, "_", the layout's table
// suffix (or the lower-case code), and "_" + the name for files opened under
// a name. The three picking-list blocks share their table.
std::string TableName(const Connection& connection, const std::string& code, const layouts::FileLayout* layout,
                      const char* name);

// A name in the file store (io_dam.cpp): a name with a folder is a path from
// the store root, a bare name lies in the connection's directory; never
// outside the root, and never through a link below it. The folder the name
// lies in is held open; the name is used relative to it.
struct StoreEntry {
  int folder = -1;
  std::string name;
  std::filesystem::path path;

  StoreEntry() = default;
  ~StoreEntry();
  StoreEntry(StoreEntry&& other) noexcept;
  StoreEntry& operator=(StoreEntry&& other) noexcept;
};
// *status IO_BAD_NAME (outside the root, or through a link), IO_NO_DIRECTORY
// (its folder is missing) or IO_OK.
StoreEntry OpenStoreEntry(short connection_handle, const std::string& folder, const std::string& name,
                          short* status);

// The setting's mode for a database's own files: the owner's alone, or the
// owner's group's too in a group-shared installation ([DATABASE]
// SharedWithGroup=1), which widens the folder's rule for its back end's file
// and lock file (DatabaseFileMode). What else the library makes in a folder
// it holds takes that folder's rule (RecordFileMode).
bool SharedWithGroup();
mode_t StoreFileMode();

// Closes every direct-access file of the process (library end).
void CloseAllDirectFiles();

// Why the latest database of this process could not be opened or reached, in
// words for the user (the file or server, and what the system or server
// said; never a password). A back end notes it where it fails, and clears it
// when it reaches its server again; StoreOf clears it before each open and
// words one from the status when the back end noted none.
void NoteOpenFailure(const std::string& reason);

// Status reporting: a non-zero status that is not suppressed is traced on
// channel 2; with io_setTrace on, every call is traced there.
short Finish(const char* call, short status);
short Finish(const char* call, const FileControlBlock* block, short status);

}  // namespace brev::recordio
