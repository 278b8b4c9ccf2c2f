// Process-wide state of the record library and its session calls.
#include "library.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "files/held_folder.h"
#include "layouts/schema.h"
#include "paths/paths.h"
#include "profile/profile.h"
#include "record_locks.h"
#include "recordio/recordio_config.h"
#include "trace.h"

namespace brev::recordio {

namespace {

// One instance serves the whole process, and the library lock guards it. Open files hold plain
// pointers to stores and tables while the map of stores holds the owning references, so
// io_appTerminate drops the open files before the stores.
struct State {
  LayoutSource layouts;
  PathMapper paths;
  SettingReader settings;
  std::map<int16_t, Connection> connections;
  int16_t next_handle = 1;
  std::map<std::string, std::shared_ptr<Store>> stores;  // by folder; folders on one server share theirs
  // A file's id is its index here plus one. Entries are never removed singly, only all at once, so
  // an id keeps its slot. Adding an entry may move the vector and leave earlier OpenFile pointers
  // dangling.
  std::vector<OpenFile> open_files;
  // Latest open of each file (code, variant) on each connection, and the
  // connections each open file was opened on.
  std::map<std::tuple<int16_t, std::string, int16_t>, std::pair<int16_t, uint16_t>> latest_open;
  std::map<int16_t, std::set<int16_t>> opened_on;
  std::set<short> suppressed;
  bool trace_calls = false;
  uint16_t generation = 0;  // bumped when the library ends, so old ids die
  std::string user_id;
  std::string open_failure;  // NoteOpenFailure
};

// Built on the first call, so a seam set during another file's static initialisation already finds
// it.
State& S() {
  static State state;
  return state;
}

// A prefix becomes part of table names: exactly three letters or digits.
bool NormalisePrefix(const char* prefix, std::string* out) {
  // Trailing spaces are dropped and the rest lowered: "AB1 " gives "ab1", while "AB" and "A-1" are
  // refused. The output is written only on success.
  if (!prefix) return false;
  std::string text(prefix);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.size() != 3) return false;
  for (char& c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  *out = text;
  return true;
}

}  // namespace

// Recursive, so a thread that already holds the lock can enter another LIBRARY_CALL function
// without blocking on itself.
std::recursive_mutex& LibraryMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

void SetLayoutSource(LayoutSource source) {
  LIBRARY_CALL;
  S().layouts = std::move(source);
}
void SetPathMapper(PathMapper mapper) {
  LIBRARY_CALL;
  S().paths = std::move(mapper);
}
void SetSettingReader(SettingReader reader) {
  LIBRARY_CALL;
  S().settings = std::move(reader);
}

const layouts::FileLayout* LayoutOf(std::string_view code) {
  return S().layouts ? S().layouts(code) : layouts::FindFileLayout(code);
}
std::string MapPath(std::string_view path, std::string_view base) {
  if (S().paths) return S().paths(path, base);
  return base.empty() ? paths::ToPosix(path) : paths::ToPosix(path, base);
}

// The C call needs terminated strings, hence the copies of the views. It returns the number of
// characters copied, so a value longer than the buffer comes back cut to 511 characters.
std::string Setting(std::string_view section, std::string_view key, std::string_view fallback) {
  if (S().settings) return S().settings(section, key, fallback);
  char value[512];
  std::string s(section), k(key), f(fallback);
  uint32_t n = GetPrivateProfileString(s.c_str(), k.c_str(), f.c_str(), value, sizeof value, "BREVWIN.INI");
  return std::string(value, n);
}

int LockWaitMs() {
  constexpr int kDefault = 5000, kLongest = 600000;
  const std::string value = Setting("DATABASE", "LockWait", std::to_string(kDefault));
  char* end = nullptr;
  const long wait = std::strtol(value.c_str(), &end, 10);
  // Text without a leading number, or a negative one, gives the default: "abc" and "-1" both give
  // 5000. "250ms" gives 250, "0" stays 0, and "900000" is cut to 600000.
  if (end == value.c_str() || wait < 0) return kDefault;
  return static_cast<int>(std::min<long>(wait, kLongest));
}

bool SharedWithGroup() { return Setting("DATABASE", "SharedWithGroup", "0") == "1"; }
unsigned RecordFileMode() { return SharedWithGroup() ? 0660 : 0600; }
unsigned RecordFileMode(int folder) { return files::HeldFolder::NewFileModeIn(folder); }

// The pointer stays good while other connections come and go, since map nodes do not move, but it
// dies when this handle is forgotten.
Connection* FindConnection(int16_t handle) {
  auto found = S().connections.find(handle);
  return found == S().connections.end() ? nullptr : &found->second;
}

// A store that is already open is returned as it is, and `create` then plays no part. Only a real
// open clears the noted failure, so the reason reported belongs to the latest attempt.
Store* StoreOf(const std::string& folder, bool create, int* status) {
  auto& slot = S().stores[folder];
  if (!slot) {
    S().open_failure.clear();
    slot = OpenStore(folder, create, status);
  } else {
    *status = IO_OK;
  }
  Store* store = slot.get();
  if (!store) {
    // Without this the empty slot would stay in the map, where KeepLocksOfEveryStore would call
    // through a null store. `slot` refers to the erased entry and must not be used after this
    // line.
    S().stores.erase(folder);
    if (S().open_failure.empty() && *status != IO_NO_FILE)
      S().open_failure = "the records database in " + folder + " cannot be opened (status " + std::to_string(*status) + ")";
    if (!S().open_failure.empty()) TRACE_Printf(2, "record library: %s", S().open_failure.c_str());
  }
  return store;
}

void NoteOpenFailure(const std::string& reason) { S().open_failure = reason; }

int KeepLocksOfEveryStore(std::vector<std::string>* lost_names) {
  int status = IO_OK;
  std::set<Store*> kept;
  for (auto& [folder, store] : S().stores) {
    // Several folders may share one store, which is asked only once so that its lost names are not
    // listed twice.
    if (!kept.insert(store.get()).second) continue;
    std::vector<std::string> lost;
    // One store that fails does not end the loop: the others still get their locks back, and the
    // status remembers the failure.
    if (store->KeepLocks(&lost) != IO_OK) status = IO_UNREACHABLE;
    lost_names->insert(lost_names->end(), lost.begin(), lost.end());
  }
  return status;
}

// The same store and table always get the id and tag they already have, so opening a file again
// uses no new slot.
int RegisterOpenFile(Store* store, Table* table, int16_t* id, uint16_t* tag) {
  auto& files = S().open_files;
  for (size_t i = 0; i < files.size(); ++i)
    if (files[i].store == store && files[i].table == table) {
      *id = static_cast<int16_t>(i + 1);
      *tag = files[i].tag;
      return IO_OK;
    }
  // The id is a 16-bit signed number, and this limit keeps size plus one within its range.
  if (files.size() >= 32000) return IO_BACKEND_ERROR;
  // The tag mixes the slot with a process constant so that an id from another
  // process or a zeroed block is not taken for an open file.
  static const uint16_t salt = static_cast<uint16_t>(getpid() * 2654435761u >> 16) | 1;
  // With a salt of 1 and generation 0, slot 0 gets tag 1 and slot 1 gets 40502. After one
  // io_appTerminate, slot 0 gets 7918, so a block still carrying the old tag no longer matches.
  OpenFile file{store, table, static_cast<uint16_t>(salt ^ (files.size() * 40503u) ^ (S().generation * 7919u))};
  if (file.tag == 0) file.tag = 1;
  files.push_back(file);
  *id = static_cast<int16_t>(files.size());
  *tag = file.tag;
  return IO_OK;
}

namespace {
// A connection that ends takes its opens along.
bool ForgetConnection(int16_t handle) {
  // The entries in open_files stay, because other connections may be using the same table. Both
  // maps must lose the handle, since io_connect can give the number out again and a new connection
  // would inherit the old opens.
  State& s = S();
  std::erase_if(s.latest_open, [handle](const auto& entry) { return std::get<0>(entry.first) == handle; });
  for (auto& [id, connections] : s.opened_on) connections.erase(handle);
  return s.connections.erase(handle) > 0;
}
}  // namespace

void NoteOpenOnConnection(const FileControlBlock* block, int16_t id, uint16_t tag) {
  State& s = S();
  // The file code is taken as exactly four characters and needs no terminator. A later open of the
  // same code and variant replaces this entry, while opened_on gathers every connection the id was
  // opened on.
  s.latest_open[{block->connection, std::string(block->file_code, 4), block->variant}] = {id, tag};
  s.opened_on[id].insert(block->connection);
}

// Say a block holds id 3 from connection 1 and now carries connection 2, where the same code and
// variant was last opened as id 5. Id 3 was never opened on connection 2, so id 5 is used. If
// connection 2 has no valid open of that file, the block's own id is tried.
OpenFile* FileOfBlock(const FileControlBlock* block, int16_t id, uint16_t tag) {
  State& s = S();
  if (auto own = s.opened_on.find(id); own != s.opened_on.end() && own->second.count(block->connection))
    return FindOpenFile(id, tag);
  auto other = s.latest_open.find({block->connection, std::string(block->file_code, 4), block->variant});
  if (other != s.latest_open.end())
    if (OpenFile* file = FindOpenFile(other->second.first, other->second.second)) return file;
  return FindOpenFile(id, tag);
}

OpenFile* FindOpenFile(int16_t id, uint16_t tag) {
  auto& files = S().open_files;
  // Ids start at 1, so the id 0 of a zeroed block is turned away before the tag is compared.
  if (id < 1 || static_cast<size_t>(id) > files.size()) return nullptr;
  OpenFile* file = &files[static_cast<size_t>(id - 1)];
  return file->tag == tag ? file : nullptr;
}

namespace {
// Whether a call's end is traced: every call with io_setTrace on, else a
// status that is neither success nor the end of a scan and not suppressed.
bool Traced(short status) {
  return S().trace_calls || (status != IO_OK && status != IO_END_OF_FILE && !S().suppressed.count(status));
}
}  // namespace

// Returns the status unchanged, so an entry point can end with it. With tracing on, every call is
// written, even one whose status is suppressed.
short Finish(const char* call, short status) {
  if (S().trace_calls) TRACE_Printf(2, "%s = %d", call, status);
  else if (Traced(status)) TRACE_Printf(2, "record library: status %d in %s", status, call);
  return status;
}

short Finish(const char* call, const FileControlBlock* block, short status) {
  if (!Traced(status)) return status;  // the name of the call is made only for the trace
  std::string code(block->file_code, 4);
  std::string where = std::string(call) + "(" + code + ")";
  return Finish(where.c_str(), status);
}

}  // namespace brev::recordio

using namespace brev::recordio;

extern "C" {

short io_connect(short /*mode*/, short* handle) {
  LIBRARY_CALL;
  if (!handle) return Finish("io_connect", IO_BAD_NAME);
  State& s = S();
  // The limit lies below the 32767 positive handles, so the search that follows always finds a
  // free one.
  if (s.connections.size() >= 32000) return Finish("io_connect", IO_BACKEND_ERROR);
  // After handle 32767 the counter wraps to a negative number. The loop sets it back to 1 and then
  // steps over handles still in use.
  while (s.next_handle <= 0 || s.connections.count(s.next_handle))
    s.next_handle = static_cast<int16_t>(s.next_handle <= 0 ? 1 : s.next_handle + 1);
  *handle = s.next_handle++;
  s.connections[*handle] = Connection{};
  return Finish("io_connect", IO_OK);
}

short io_disconnect(short /*mode*/, short handle) {
  LIBRARY_CALL;
  return Finish("io_disconnect", ForgetConnection(handle) ? IO_OK : IO_BAD_HANDLE);
}

short io_release_handle(short handle) {
  LIBRARY_CALL;
  return Finish("io_release_handle", ForgetConnection(handle) ? IO_OK : IO_BAD_HANDLE);
}

short io_setup(short handle) {
  LIBRARY_CALL;
  return Finish("io_setup", FindConnection(handle) ? IO_OK : IO_BAD_HANDLE);
}

short io_set_userid(const char* user_id) {
  LIBRARY_CALL;
  S().user_id = user_id ? user_id : "";
  return Finish("io_set_userid", IO_OK);
}

short io_setMainHwnd(short handle, int32_t /*window*/) {
  LIBRARY_CALL;
  return Finish("io_setMainHwnd", FindConnection(handle) ? IO_OK : IO_BAD_HANDLE);
}

// Locks and direct files are let go first, while the stores still exist. Connections, suppressed
// codes and the user id survive, so a program may go on with its handles but must open its files
// again.
short io_appTerminate(void) {
  LIBRARY_CALL;
  UnlockAll();
  CloseAllDirectFiles();
  S().open_files.clear();
  S().latest_open.clear();
  S().opened_on.clear();
  S().stores.clear();
  ++S().generation;
  return Finish("io_appTerminate", IO_OK);
}

short io_setDirectory(short handle, const char* directory, const char* prefix) {
  LIBRARY_CALL;
  Connection* connection = FindConnection(handle);
  if (!connection) return Finish("io_setDirectory", IO_BAD_HANDLE);
  std::string normalised;
  if (!directory || !*directory || !NormalisePrefix(prefix, &normalised)) return Finish("io_setDirectory", IO_BAD_NAME);
  std::string given(directory);
  while (!given.empty() && given.back() == ' ') given.pop_back();
  // At most 149 characters, so that io_getDirectory can return the whole text and its terminator
  // in 150 bytes.
  if (given.empty() || given.size() >= 150) return Finish("io_setDirectory", IO_BAD_NAME);
  std::string folder = MapPath(given);
  if (folder.empty()) return Finish("io_setDirectory", IO_BAD_NAME);  // a drive or share the map does not know
  // Nothing is stored until every check has passed, so a refused call leaves the connection's
  // earlier directory and prefix in force.
  connection->directory = given;
  connection->folder = folder;
  connection->prefix = normalised;
  return Finish("io_setDirectory", IO_OK);
}

// Each output may be null. The caller's buffers must hold 150 bytes for the directory and 4 for
// the prefix; before io_setDirectory both come back empty.
short io_getDirectory(short handle, char* directory, short* length, char* prefix) {
  LIBRARY_CALL;
  Connection* connection = FindConnection(handle);
  if (!connection) return Finish("io_getDirectory", IO_BAD_HANDLE);
  size_t n = std::min<size_t>(connection->directory.size(), 149);
  if (directory) {
    std::memcpy(directory, connection->directory.data(), n);
    directory[n] = '\0';
  }
  if (length) *length = static_cast<short>(n);
  if (prefix) {
    std::memset(prefix, 0, 4);
    std::memcpy(prefix, connection->prefix.data(), std::min<size_t>(connection->prefix.size(), 3));
  }
  return Finish("io_getDirectory", IO_OK);
}

short io_db_type(void) {
  LIBRARY_CALL;
  std::string value = Setting("DATABASE", "DbType", "2");
  int type = std::atoi(value.c_str());
  // Text that is not a number reads as 0 and so, like any value outside 2 to 4, gives 2.
  return static_cast<short>(type == 2 || type == 3 || type == 4 ? type : 2);
}

short io_mkdir(short handle, const char* path) {
  LIBRARY_CALL;
  Connection* connection = FindConnection(handle);
  if (!connection) return Finish("io_mkdir", IO_BAD_HANDLE);
  if (!path || !*path) return Finish("io_mkdir", IO_BAD_NAME);
  std::string name(path);
  while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
  short status;
  StoreEntry target = OpenStoreEntry(handle, "", name, &status);
  if (status != IO_OK) return Finish("io_mkdir", status);
  // A folder that is there already counts as made.
  const mode_t mode = brev::files::HeldFolder::NewFolderModeIn(target.folder);
  if (mkdirat(target.folder, target.name.c_str(), mode) == 0) {
    fchmodat(target.folder, target.name.c_str(), mode, 0);  // whatever the umask took away
  } else {
    if (errno != EEXIST) return Finish("io_mkdir", IO_READ_ONLY);
    struct stat there {};
    // The name itself is examined, not what it points to, so a link to a folder does not count as
    // a folder.
    if (fstatat(target.folder, target.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(there.st_mode))
      return Finish("io_mkdir", IO_BAD_NAME);
  }
  return Finish("io_mkdir", IO_OK);
}

short io_startClock(void) { return IO_OK; }
short io_stopClock(void) { return IO_OK; }

// Affects only what is traced; callers still receive the status.
short io_suppress(short code, short on) {
  LIBRARY_CALL;
  if (on) S().suppressed.insert(code);
  else S().suppressed.erase(code);
  return IO_OK;
}

short io_open_failure(char* text, short capacity) {
  LIBRARY_CALL;
  if (!text || capacity <= 0) return IO_BAD_NAME;
  const std::string& reason = S().open_failure;
  // One byte is kept for the terminator, so a longer reason is cut. Reading does not clear it, and
  // with no failure noted the text is empty.
  const size_t length = std::min(reason.size(), static_cast<size_t>(capacity - 1));
  std::memcpy(text, reason.data(), length);
  text[length] = '\0';
  return IO_OK;
}

short io_setTrace(short on) {
  LIBRARY_CALL;
  S().trace_calls = on != 0;
  return IO_OK;
}

short io_report_error(short code, const char* where) {
  LIBRARY_CALL;
  // Unlike Finish, this also traces the end of a scan unless that code is suppressed.
  if (code != IO_OK && !S().suppressed.count(code))
    TRACE_Printf(2, "record library: status %d in %s", code, where ? where : "?");
  return IO_OK;
}

}  // extern "C"
