// Calls only the launcher makes: the sign-on lock in a user's picking-list
// file, host locks, the window hook and the remote trace switches.
#include <algorithm>
#include <string>
#include <vector>

#include "block_state.h"
#include "library.h"
#include "record_locks.h"
#include "trace.h"

using namespace brev::recordio;

namespace {
std::string SignOnName(const std::string& table) { return "signon:" + table; }
}  // namespace

extern "C" {

// Opens the user's picking-list file (made on first use) and takes the
// user's sign-on lock in it; io_close of the block or the end of the process
// gives it up.
short io_TestAndSet(FileControlBlock* picking_list, const char* user_id) {
  LIBRARY_CALL;
  if (!user_id || !*user_id) return Finish("io_TestAndSet", IO_BAD_NAME);
  OpenFile* file = nullptr;
  if (short status = OpenBlock(picking_list, user_id, true, &file)) return Finish("io_TestAndSet", picking_list, status);
  int status = file->store->LockName(SignOnName(file->table->Name()));
  return Finish("io_TestAndSet", picking_list, static_cast<short>(status));
}

// -1 when another process holds the user's sign-on lock in the connection's
// database, else 0.
short io_IsSignedOn(short handle, const char* user_id) {
  LIBRARY_CALL;
  Connection* connection = FindConnection(handle);
  if (!connection || !user_id || !*user_id || connection->folder.empty()) return 0;
  int status;
  Store* store = StoreOf(connection->folder, false, &status);
  if (!store) return 0;
  std::string table = TableName(*connection, "PL", LayoutOf("PL"), user_id);
  return store->TestName(SignOnName(table)) == IO_LOCKED ? -1 : 0;
}

// Called while the launcher is idle, on a timer: every store whose server
// dropped its locks (a restart) takes them again now, before another
// workstation can take them. IO_LOCKED when a sign-on lock of this process
// was taken by another session meanwhile (answered once: the lock is this
// process's no longer), IO_UNREACHABLE while a server cannot be reached (the
// next call tries again), else IO_OK.
short io_KeepSignOn(void) {
  LIBRARY_CALL;
  std::vector<std::string> lost;
  const int status = KeepLocksOfEveryStore(&lost);
  const bool sign_on_lost =
      std::any_of(lost.begin(), lost.end(), [](const std::string& name) { return name.starts_with(SignOnName("")); });
  return sign_on_lost ? Finish("io_KeepSignOn", IO_LOCKED) : static_cast<short>(status);
}

short io_host_unlock(short handle) {
  LIBRARY_CALL;
  Connection* connection = FindConnection(handle);
  if (!connection) return Finish("io_host_unlock", IO_BAD_HANDLE);
  int status;
  if (Store* store = StoreOf(connection->folder, false, &status)) store->UnlockDatabase(connection->prefix);
  return Finish("io_host_unlock", IO_OK);
}

// Window messages reach the programs through their own message layer; the
// library has no window hook to install.
short io_installHook(short mode) { return mode == 1 || mode == 2 ? IO_OK : IO_BAD_NAME; }

// The library runs in the program's process, so its "remote" trace channels
// are the local ones.
short io_RemoteTraceEnable(short /*handle*/, short channel, short on) {
  if (channel < 0 || channel > 4) return IO_BAD_NAME;
  return TRACE_Enable(channel, on);
}

short io_RemoteTraceMsg(short /*handle*/, const char* program_folder) {
  TRACE_Printf(2, "program folder: %s", program_folder ? program_folder : "");
  return IO_OK;
}

}  // extern "C"
