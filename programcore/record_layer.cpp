/*
 * Wraps the record library so that callers name a RecordFile and find the outcome in db_io_erc.
 * Operations on a file go through OnBlock, which works on a copy of its control block, and mostly
 * through Reached or Noted, which maintain g_records_unreachable. Calls held in g_record_calls and
 * g_index can be replaced; the others go straight to the library. Opening and closing MATR and
 * WORD notes their databases, and db_io_index_open compares these notes with where the index is
 * open to decide whether it must be reopened.
 */
#include "core/record_layer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "brantel32/brantel32.h"
#include "core/fcb_table.h"
#include "core/index_query.h"
#include "core/record_files.h"
#include "trace.h"

namespace brev::core {

// Zero means success. The next operation overwrites it, so callers must test or copy it at once.
int16_t db_io_erc = 0;

namespace {

// One slot serves all files: a second save replaces the first, so pairs of save and restore must
// not nest, even for different files.
char g_saved_record[IO_RECORD_SIZE];
int16_t g_io_clock_flag = 0;
IndexLibrary g_index;
RecordCalls g_record_calls;

// Which database the word index is open on: the connection and the folder
// and prefix selected on it when it was opened.
struct SelectedDatabase {
  int16_t connection;
  std::string directory;
  std::string prefix;
  bool operator==(const SelectedDatabase&) const = default;
};
// Where the index reads: the databases MATR and WORD were opened in, or,
// while either is not open through this layer, the database selected on
// MATR's connection.
struct IndexDatabase {
  SelectedDatabase matr;
  SelectedDatabase word;
  bool operator==(const IndexDatabase&) const = default;
};
std::optional<SelectedDatabase> g_matr_opened_in, g_word_opened_in;
// Empty means that no index is known to be open.
std::optional<IndexDatabase> g_index_open_on;

// Calls the library on a copy of the file's block and takes the copy back,
// so that the library only ever sees (and may keep state in) its own bytes.
template <typename Call>
int16_t OnBlock(RecordFile file, Call call) {
  // The copy is taken back whatever the status, but if the call throws, the file's block stays as
  // it was.
  FileControlBlock& block = Fcb(file);
  FileControlBlock copy = block;
  int16_t status = call(&copy);
  block = copy;
  return status;
}

// Whether the latest operation that reached for the records found them
// unreachable (db_io_records_unreachable).
bool g_records_unreachable = false;

// The status of an operation that reached for the records: any answer but
// kUnreachable says they were reached.
int16_t Reached(int16_t status) {
  // Assigned both ways, so one successful read clears an earlier unreachable state.
  g_records_unreachable = status == kUnreachable;
  return status;
}
// The status of an operation on the library's own state (a close, the end of
// a scan, a bookmark, a setting), which may answer without reaching for the
// records: only its kUnreachable is noted.
int16_t Noted(int16_t status) {
  if (status == kUnreachable) g_records_unreachable = true;
  return status;
}

// Translates the one library code that has a name of its own in this layer; other statuses pass
// through unchanged.
int16_t HeldAsLayer(int16_t status) { return status == IO_HELD_ELSEWHERE ? kHeldElsewhere : status; }

void SetConnectionOfFiles(int16_t handle) {
  // Numbering starts at 1, so number 0 is not touched.
  for (int n = 1; n < kFcbCount; ++n) Fcb(layouts::RecordFileNumbered(n)).connection = handle;
}

SelectedDatabase DatabaseSelectedOn(int16_t connection) {
  SelectedDatabase database{connection, {}, {}};
  char directory[150] = {};
  char prefix[4] = {};
  short length = 0;
  // Calls the library directly so that db_io_erc keeps the result of the open being noted. If this
  // fails, directory and prefix stay empty and only the connection tells databases apart.
  if (io_getDirectory(database.connection, directory, &length, prefix) == IO_OK) {
    database.directory.assign(directory, static_cast<size_t>(std::clamp<short>(length, 0, 149)));
    database.prefix.assign(prefix, strnlen(prefix, 3));
  }
  return database;
}

IndexDatabase CurrentIndexDatabase() {
  // Kept apart because each file may have been opened under a different selection. Once both are
  // noted, a later db_io_setDirectory does not change the answer, as the files stay open where
  // they were.
  if (g_matr_opened_in && g_word_opened_in) return {*g_matr_opened_in, *g_word_opened_in};
  const SelectedDatabase selected = DatabaseSelectedOn(Fcb(kMatr).connection);
  return {selected, selected};
}

// Notes where the word index files are open after an open or close.
void NoteIndexFile(RecordFile file, bool opened) {
  // Chooses which note to update; files other than MATR and WORD leave both alone.
  std::optional<SelectedDatabase>* noted = file == kMatr ? &g_matr_opened_in
                                           : file == kWord ? &g_word_opened_in
                                                                  : nullptr;
  if (noted == nullptr) return;
  if (opened)
    *noted = DatabaseSelectedOn(Fcb(file).connection);
  else
    noted->reset();
}

}  // namespace

void ClearRecordBuffer(RecordFile file) { std::memset(Fcb(file).record, ' ', IO_RECORD_SIZE); }
void SaveRecordBuffer(RecordFile file) { std::memcpy(g_saved_record, Fcb(file).record, IO_RECORD_SIZE); }
void RestoreRecordBuffer(RecordFile file) { std::memcpy(Fcb(file).record, g_saved_record, IO_RECORD_SIZE); }
int16_t IoClockActive() { return g_io_clock_flag; }

// The caller's handle and the control blocks change only on success. An exception and any status
// other than IO_OK are both reported as kConnectFailed.
void db_io_connect(int16_t mode, int16_t& handle) {
  db_io_erc = 0;
  short result = 0;
  short new_handle = handle;
  bool failed = false;
  try {
    result = g_record_calls.connect(mode, &new_handle);
  } catch (...) {
    failed = true;
  }
  TRACE_Msg8("after io_connect");
  if (failed || result != IO_OK) {
    db_io_erc = kConnectFailed;
    return;
  }
  handle = new_handle;
  // Every file block needs the new handle, since operations on a file find their connection there.
  SetConnectionOfFiles(handle);
}

void db_io_disconnect(int16_t mode, int16_t handle) { db_io_erc = Noted(io_disconnect(mode, handle)); }
void db_io_setup(int16_t handle) { db_io_erc = Noted(io_setup(handle)); }
void db_io_set_userid(const std::string& user_id) { db_io_erc = Noted(io_set_userid(user_id.c_str())); }
void db_io_setMainHwnd(int16_t handle, int32_t window) { db_io_erc = Noted(io_setMainHwnd(handle, window)); }
void db_io_setDirectory(int16_t handle, const std::string& directory, const std::string& prefix) {
  db_io_erc = Noted(io_setDirectory(handle, directory.c_str(), prefix.c_str()));
}

void db_io_getDirectory(int16_t handle, std::string& directory, std::string& prefix) {
  char directory_buffer[150] = {};
  char prefix_buffer[4] = {};
  short length = 0;
  db_io_erc = Noted(io_getDirectory(handle, directory_buffer, &length, prefix_buffer));
  // The reported length is clamped to the buffer, so a negative or oversized value cannot read
  // outside it.
  directory.assign(directory_buffer, static_cast<size_t>(std::clamp<short>(length, 0, 150)));
  prefix.assign(prefix_buffer, strnlen(prefix_buffer, 3));
}

void db_io_mkdir(int16_t handle, const std::string& path) { db_io_erc = Noted(io_mkdir(handle, path.c_str())); }
void db_io_transtart(int16_t handle, int16_t value) { db_io_erc = Reached(io_transtart(handle, value)); }
// The library is given 1 to commit and 2 otherwise: -1 from a caller becomes 1, and 0 becomes 2.
void db_io_tranend(int16_t handle, int16_t commit) { db_io_erc = Reached(g_record_calls.tranend(handle, commit != 0 ? 1 : 2)); }
int16_t db_io_db_type() { return io_db_type(); }
void db_io_appTerminate() {
  db_io_erc = Noted(io_appTerminate());
  // Every file is closed with the library.
  g_matr_opened_in.reset();
  g_word_opened_in.reset();
}
// One file's block can answer for the rest because SetConnectionOfFiles writes the same handle to
// them.
void db_io_get_connection(int16_t& handle) { handle = Fcb(kFact).connection; }
void db_io_set_connection(int16_t handle) { SetConnectionOfFiles(handle); }

void db_io_open(RecordFile file, const std::string& name) {
  // The held status is translated first, so that db_io_erc receives kHeldElsewhere and not the
  // library's code.
  db_io_erc = Reached(HeldAsLayer(OnBlock(file, [&](FileControlBlock* b) { return g_record_calls.open(b, name.c_str()); })));
  if (db_io_erc == 0) NoteIndexFile(file, true);
}
void db_io_close(RecordFile file) {
  db_io_erc = Noted(OnBlock(file, io_close));
  // The note is dropped even when the close reports an error.
  NoteIndexFile(file, false);
}
void db_io_read(RecordFile file, int16_t key, int16_t lock) {
  db_io_erc = Reached(OnBlock(file, [&](FileControlBlock* b) { return g_record_calls.read(b, key, lock); }));
}
void db_io_find(RecordFile file, int16_t key) {
  db_io_erc = Reached(OnBlock(file, [&](FileControlBlock* b) { return g_record_calls.find(b, key); }));
}
void db_io_start(RecordFile file, int16_t key, int16_t value, int16_t flags) {
  db_io_erc = Reached(OnBlock(file, [&](FileControlBlock* b) { return g_record_calls.start(b, key, value, flags); }));
}
void db_io_startRange(RecordFile file, int16_t key) {
  db_io_erc = Reached(OnBlock(file, [&](FileControlBlock* b) { return io_startRange(b, key); }));
}
void db_io_next(RecordFile file, int16_t key) {
  db_io_erc = Reached(OnBlock(file, [&](FileControlBlock* b) { return g_record_calls.next(b, key); }));
}
void db_io_prev(RecordFile file, int16_t key) {
  db_io_erc = Reached(OnBlock(file, [&](FileControlBlock* b) { return g_record_calls.prev(b, key); }));
}
void db_io_endstart(RecordFile file) { db_io_erc = Noted(OnBlock(file, io_endstart)); }
void db_io_keys(RecordFile file, int16_t key, const std::function<void(std::string_view key, int32_t bookmark)>& each) {
  using Each = std::function<void(std::string_view, int32_t)>;
  // A lambda without captures can be passed as a plain function pointer, so the caller's function
  // travels separately as the context. The const_cast only fits it to void*; visit casts it back
  // to const before use.
  auto visit = [](const char* bytes, short length, int32_t bookmark, void* context) -> short {
    (*static_cast<const Each*>(context))(std::string_view(bytes, static_cast<size_t>(length)), bookmark);
    return 0;
  };
  db_io_erc = Reached(OnBlock(file, [&](FileControlBlock* b) { return g_record_calls.keys(b, key, visit, const_cast<Each*>(&each)); }));
}
void db_io_readAhead(RecordFile file, int16_t key, int16_t count,
                     const std::function<bool(int16_t i, char* record)>& set_key) {
  using SetKey = std::function<bool(int16_t, char*)>;
  auto next = [](short i, char* record, void* context) -> short {
    // The library expects a number: true from set_key becomes 0 and false becomes 1.
    return (*static_cast<const SetKey*>(context))(i, record) ? 0 : 1;
  };
  db_io_erc = Reached(OnBlock(file, [&](FileControlBlock* b) {
    return io_readAhead(b, key, count, next, const_cast<SetKey*>(&set_key));
  }));
}
// This and db_io_is_last return the library's answer directly and leave db_io_erc alone.
int16_t db_io_is_first(RecordFile file) { return OnBlock(file, io_is_first); }
int16_t db_io_is_last(RecordFile file) { return OnBlock(file, io_is_last); }
void db_io_get_bookmark(RecordFile file, int32_t& bookmark) {
  db_io_erc = Noted(OnBlock(file, [&](FileControlBlock* b) { return io_get_bookmark(b, &bookmark); }));
}
void db_io_readrec(RecordFile file, int32_t& bookmark, int16_t lock) {
  // The library receives the address of the caller's bookmark, not a copy.
  db_io_erc = Reached(OnBlock(file, [&](FileControlBlock* b) { return g_record_calls.readrec(b, &bookmark, lock); }));
}
void db_io_rewrec(RecordFile file, int32_t& bookmark) {
  db_io_erc = Reached(OnBlock(file, [&](FileControlBlock* b) { return io_rewrec(b, &bookmark); }));
}
void db_io_add(RecordFile file) { db_io_erc = Reached(OnBlock(file, io_add)); }
void db_io_write(RecordFile file) { db_io_erc = Reached(OnBlock(file, io_write)); }
void db_io_rewrite(RecordFile file) {
  // db_io_erc is set here and the unlock's status is dropped, so a failed rewrite is still visible
  // to the caller.
  db_io_erc = Reached(OnBlock(file, g_record_calls.rewrite));
  OnBlock(file, g_record_calls.unlock);  // the lock goes even when the rewrite failed
}
void db_io_unlock(RecordFile file) { db_io_erc = Noted(OnBlock(file, g_record_calls.unlock)); }
void db_io_delete(RecordFile file) { db_io_erc = Reached(OnBlock(file, io_delete)); }
// Leaves db_io_erc unchanged, unlike db_io_suppress_off, so it can be called before an earlier
// status has been examined.
void db_io_suppress_on(int16_t code) { io_suppress(code, 1); }
void db_io_suppress_off(int16_t code) { db_io_erc = Noted(io_suppress(code, 0)); }

// Holds a read group for the lifetime of the object. The connection is remembered so that the
// destructor ends the group where it began, even if the file's block has been given another
// connection meanwhile.
ReadGroupHeld::ReadGroupHeld(RecordFile file) : connection_(Fcb(file).connection) {
  io_readGroup(connection_, 1);
}
ReadGroupHeld::~ReadGroupHeld() { io_readGroup(connection_, 0); }

int16_t db_io_startClock() {
  g_io_clock_flag = 0;
  return io_startClock();
}
int16_t db_io_stopClock() {
  g_io_clock_flag = 0;
  return io_stopClock();
}
void db_io_setTrace(int16_t on) { io_setTrace(on); }

void db_io_trace_on() {
  TRACE_Init();
  // Turns on every trace channel before the library's own trace.
  for (short channel = 0; channel < TRACE_CHANNELS; ++channel) TRACE_Enable(channel, -1);
  io_setTrace(-1);
}

void db_io_dam_open_excl(DamControlBlock& block, const std::string& name, const std::string& extension) {
  db_io_erc = Reached(io_dam_open_excl(&block, name.c_str(), extension.c_str()));
}

// On entry length is the room to read into, on return the library's count. With 100 asked for and
// 40 got, buffer holds 40 bytes and length is 40. A negative length allocates nothing.
void db_io_dam_read(DamControlBlock& block, std::string& buffer, int32_t position, int16_t& length) {
  std::vector<char> bytes(static_cast<size_t>(std::max<int16_t>(length, 0)));
  short got = length;
  db_io_erc = Reached(io_dam_read(&block, bytes.data(), position, &got));
  length = got;
  // Clamped to the bytes allocated, whatever count came back.
  buffer.assign(bytes.data(), static_cast<size_t>(std::clamp<short>(got, 0, static_cast<short>(bytes.size()))));
}

void db_io_dam_write(DamControlBlock& block, const std::string& buffer, int32_t position, int16_t length) {
  if (length < 0 || static_cast<size_t>(length) > buffer.size()) {  // never read past the caller's text
    // A length of 10 with 4 bytes of text ends here without a library call, and the unreachable
    // flag stays as it was.
    db_io_erc = IO_BAD_NAME;
    return;
  }
  db_io_erc = Reached(io_dam_write(&block, buffer.data(), position, length));
}

void db_io_dam_close(DamControlBlock& block) { db_io_erc = Noted(io_dam_close(&block)); }
void db_io_dam_delfile(DamControlBlock& block) { db_io_erc = Noted(io_dam_delfile(&block)); }

void db_io_create(RecordFile file, const std::string& name) {
  db_io_erc = Reached(OnBlock(file, [&](FileControlBlock* b) { return io_create(b, name.c_str()); }));
}
void db_io_open_keep(RecordFile file, const std::string& name) {
  db_io_erc = Reached(HeldAsLayer(OnBlock(file, [&](FileControlBlock* b) { return g_record_calls.open_keep(b, name.c_str()); })));
}
void db_io_TestAndSet(RecordFile file, const std::string& user_id) {
  db_io_erc = Reached(HeldAsLayer(OnBlock(file, [&](FileControlBlock* b) { return g_record_calls.test_and_set(b, user_id.c_str()); })));
}
int16_t db_io_IsSignedOn(int16_t handle, const std::string& user_id) {
  std::string line = "Before io_IsSignedOn: " + std::to_string(handle);
  TRACE_Msg8(line.c_str());
  // The status is both stored and returned, so callers may use either.
  db_io_erc = Reached(io_IsSignedOn(handle, user_id.c_str()));
  return db_io_erc;
}
// Runs from a timer, between other calls: db_io_erc is theirs and stays.
int16_t db_io_KeepSignOn() { return Reached(io_KeepSignOn()); }
void db_io_installHook(int16_t mode) { db_io_erc = Noted(io_installHook(mode)); }

bool db_io_records_unreachable() { return g_records_unreachable; }
void ForgetUnreachableRecords() { g_records_unreachable = false; }

std::string db_io_open_failure() {
  // Starts as an empty string, so the result is empty if the call writes nothing.
  char reason[600] = "";
  io_open_failure(reason, sizeof reason);
  return reason;
}

// Replaces the whole set for later calls; files already open are not closed.
void SetRecordCalls(const RecordCalls& calls) { g_record_calls = calls; }

namespace {

// The bound call, or the index library's own.
int16_t OpenIndex(FileControlBlock* matr, FileControlBlock* word, FileControlBlock* thes) {
  // Open and close fall back separately, so a library that binds only one of them uses the index
  // library's own function for the other.
  return g_index.open ? g_index.open(matr, word, thes) : index_open(matr, word, thes);
}
int16_t CloseIndex() { return g_index.close ? g_index.close() : index_close(); }

}  // namespace

void SetIndexLibrary(IndexLibrary library) {
  // An index left open through the library being replaced would stay open
  // there, unseen, and be opened a second time once that library is back.
  if (g_index_open_on) CloseIndex();
  // Must follow the close, because CloseIndex goes through g_index.
  g_index = std::move(library);
  g_index_open_on.reset();
}

// Makes sure the word index is open on the current database. The status is returned only;
// db_io_erc is not set. If the index is already open there nothing happens, and if it is open on
// another database it is closed first.
int16_t db_io_index_open() {
  IndexDatabase database = CurrentIndexDatabase();
  if (g_index_open_on == database) return 0;
  if (g_index_open_on) CloseIndex();
  // Cleared before the attempt, so a failed open leaves no index noted and the next call tries
  // again.
  g_index_open_on.reset();
  // Works on copies as OnBlock does, but for three blocks at once; they are copied back even when
  // the open fails.
  FileControlBlock matr = Fcb(kMatr), word = Fcb(kWord), thes = Fcb(kThes);
  AdvanceSearchGeneration();
  int16_t result = OpenIndex(&matr, &word, &thes);
  Fcb(kMatr) = matr;
  Fcb(kWord) = word;
  Fcb(kThes) = thes;
  if (result == 0) g_index_open_on = database;
  return result;
}

// Closes without consulting g_index_open_on, so the library is called even when no index is noted
// as open.
int16_t db_io_index_close() {
  g_index_open_on.reset();
  AdvanceSearchGeneration();
  return CloseIndex();
}

}  // namespace brev::core
