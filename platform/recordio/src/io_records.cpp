// Files and records: open, keyed reads, scans, writes, transactions.
//
// Key order is the unsigned byte order of a key's segments in the record
// buffer, descending segments complemented; duplicates of a non-unique key
// come in record-number order. A scan position is (key bytes, record number)
// kept in the block, so that each step is one index seek.
//
// Range rule. io_startRange remembers the buffer's key R for the next
// io_start of the same key number, whatever its flags. That start, with the
// start key S from the buffer, keeps its scan to the records whose key agrees
// with R and S on their leading segments: the range ends before the first
// segment where R and S differ, or where R's segment is open (all blanks, all
// NULs or all "0", which callers write to mean "from the first"). With 1024 in
// the flags the scan walks the whole range between the two keys: forward it
// begins at the lower of R and S, backward at the higher; otherwise it begins
// at S. The range lasts until io_endstart or the next io_start. So R may be
// given as an upper end ("ZZZ", "zzz", the highest date), a lower end ("0001"
// with S "9999") or as the fixed part with the rest blank or zero.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <string>

#include "block_state.h"
#include "library.h"
#include "record_codec.h"
#include "record_locks.h"

namespace brev::recordio {
namespace {

constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
constexpr int64_t kHighest = std::numeric_limits<int64_t>::max();

std::string FileCode(const FileControlBlock* block) {
  std::string code(block->file_code, 4);
  while (!code.empty() && (code.back() == ' ' || code.back() == '\0')) code.pop_back();
  return code;
}

// User ids name per-user files; anything but letters and digits is spelled
// out in hex so that a name can never change the SQL it appears in.
std::string NamePart(const char* name) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (const char* p = name; *p && out.size() < 60; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
    else if (c != ' ' || p[1]) out += std::string("_") + hex[c >> 4] + hex[c & 15];
  }
  return out;
}

bool ValidCode(const std::string& code) {
  if (code.empty()) return false;
  return std::all_of(code.begin(), code.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

}  // namespace

std::string TableName(const Connection& connection, const std::string& code, const layouts::FileLayout* layout,
                      const char* name) {
  std::string suffix;
  if (layout && !layout->table.empty()) suffix = std::string(layout->table);
  else
    for (char c : code) suffix += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string table = connection.prefix + "_" + suffix;
  if (name && *name) {
    std::string part = NamePart(name);
    if (!part.empty()) table += "_" + part;
  }
  return table;
}

namespace {

short Resolve(FileControlBlock* block, OpenFile** file) {
  if (!block) return IO_BAD_NAME;
  BlockState state(block);
  *file = FileOfBlock(block, state.open_id(), state.open_tag());
  return *file ? IO_OK : IO_NOT_OPEN;
}

int KeyIndex(const Table* table, short key) {
  const auto* layout = table->Layout();
  if (!layout) return -1;
  for (size_t i = 0; i < layout->keys.size(); ++i)
    if (layout->keys[i].number == key) return static_cast<int>(i);
  return -1;
}

const layouts::KeyLayout& KeyOf(const Table* table, int index) { return table->Layout()->keys[static_cast<size_t>(index)]; }

bool IsOpenSegment(const std::string& raw) {
  auto all = [&](char c) { return std::all_of(raw.begin(), raw.end(), [c](char x) { return x == c; }); };
  return all(' ') || all('\0') || all('0');
}

size_t RangePrefixLength(const std::string& range_key, const std::string& start_key, const layouts::KeyLayout& key) {
  size_t fixed = 0;
  for (size_t i = 0; i < key.segments.size(); ++i) {
    size_t length = static_cast<size_t>(key.segments[i].length);
    if (fixed + length > range_key.size() || fixed + length > start_key.size()) break;
    if (range_key.compare(fixed, length, start_key, fixed, length) != 0) break;
    if (IsOpenSegment(RawSegment(range_key, key, static_cast<int>(i)))) break;
    fixed += length;
  }
  return fixed;
}

// The smallest byte string above every string that starts with `prefix`;
// empty when there is none (no upper bound).
std::string PrefixEnd(std::string prefix) {
  while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xff) prefix.pop_back();
  if (!prefix.empty()) prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
  return prefix;
}

// The full position key when the block holds only its first bytes: from the
// current record, or before the first read of a scan from the start key
// still in the buffer.
std::string PositionKey(const FileControlBlock* block, BlockState& state, OpenFile* file, int key_index) {
  std::string key = state.position_key();
  if (!state.position_key_truncated()) return key;
  const auto& layout = KeyOf(file->table, key_index);
  std::string full;
  if (state.position() == Position::AtRecord) {
    Row row;
    if (file->table->ReadBookmark(state.bookmark(), &row) == IO_OK) full = ComputeKey(row.record.data(), layout);
  } else {
    full = ComputeKey(block->record, layout);
  }
  return full.compare(0, key.size(), key) == 0 ? full : key;
}

SeekSpec ScanSpec(const FileControlBlock* block, BlockState& state, OpenFile* file, bool forward) {
  SeekSpec spec;
  spec.key_index = state.scan_key();
  spec.forward = forward;
  spec.key = PositionKey(block, state, file, spec.key_index);
  switch (state.position()) {
    case Position::AtRecord: spec.bookmark = state.bookmark(); break;
    case Position::BeforeKey: spec.bookmark = forward ? kLowest : kHighest; break;
    default: spec.bookmark = forward ? kHighest : kLowest; break;
  }
  if (state.has(BlockState::kRangeActive)) {
    spec.low = state.range();
    spec.high = PrefixEnd(spec.low);
  }
  return spec;
}

void Land(FileControlBlock* block, BlockState& state, const Row& row, int key_index, const std::string& key) {
  std::memcpy(block->record, row.record.data(), IO_RECORD_SIZE);
  state.set_bookmark(static_cast<int32_t>(row.bookmark));
  if (key_index >= 0) state.set_position(key_index, Position::AtRecord, key);
}

short Step(FileControlBlock* block, bool forward) {
  OpenFile* file;
  if (short status = Resolve(block, &file)) return status;
  BlockState state(block);
  if (state.position() == Position::None) return IO_END_OF_FILE;
  SeekSpec spec = ScanSpec(block, state, file, forward);
  Row row;
  if (int status = file->table->Seek(spec, SeekUse::Step, &row)) return static_cast<short>(status);
  Land(block, state, row, spec.key_index, row.key);
  return IO_OK;
}

short ReadLocked(OpenFile* file, int64_t bookmark, short lock, Row* row) {
  if (lock == 0) return IO_OK;
  if (int status = file->store->LockRecord(file->table->Name(), bookmark)) return static_cast<short>(status);
  // Read again under the lock: the record may have changed since it was found.
  return static_cast<short>(file->table->ReadBookmark(bookmark, row));
}

short FirstKeyPosition(FileControlBlock* block, BlockState& state, OpenFile* file, const Row& row) {
  state.set(BlockState::kScanOpen, false);
  if (file->table->Layout() && !file->table->Layout()->keys.empty())
    Land(block, state, row, 0, ComputeKey(row.record.data(), KeyOf(file->table, 0)));
  else
    Land(block, state, row, -1, {});
  return IO_OK;
}

// A change of a record (rewrite or delete) under the lock rules: refused with
// IO_LOCKED while another session holds the record. Outside a transaction a
// change that went through releases this session's lock of the record; inside
// one the record stays locked until the transaction ends. A change that failed
// leaves the caller's lock as it was.
template <typename Change>
short ChangeRecord(OpenFile* file, int64_t bookmark, Change change) {
  if (bookmark <= 0) return IO_NOT_FOUND;
  Store* store = file->store;
  const std::string& table = file->table->Name();
  if (!store->InTransaction()) {
    if (int status = store->TestRecord(table, bookmark)) return static_cast<short>(status);
    int status = change();
    if (status == IO_OK) store->UnlockRecord(table, bookmark);
    return static_cast<short>(status);
  }
  // The lock is taken before the change, so that nobody reads the record for
  // update between the two.
  const bool held = store->HoldsRecord(table, bookmark);
  if (int status = store->LockRecord(table, bookmark)) return static_cast<short>(status);
  int status = change();
  if (status == IO_OK) status = store->HoldForTransaction(table, bookmark);
  else if (!held) store->UnlockRecord(table, bookmark);  // taken only for the change that failed
  return static_cast<short>(status);
}

short WriteAt(FileControlBlock* block, OpenFile* file, int64_t bookmark) {
  return ChangeRecord(file, bookmark, [&] { return file->table->Update(bookmark, block->record); });
}

Store* StoreOfHandle(short handle, short* status) {
  Connection* connection = FindConnection(handle);
  if (!connection) {
    *status = IO_BAD_HANDLE;
    return nullptr;
  }
  if (connection->folder.empty()) {
    *status = IO_UNREACHABLE;
    return nullptr;
  }
  int result;
  Store* store = StoreOf(connection->folder, false, &result);
  *status = static_cast<short>(result);
  return store;
}

// The exclusive keep of a file (io_open_exclusive), taken with the store's
// name locks. io_open_keep only tests it: kept opens share the file.
std::string ExclusiveKeepName(const std::string& table) { return "keep:" + table; }

// The first row whose key `key` (its index in *index) equals the one the
// block's record gives, once rows changed from outside are in step.
// 0, IO_BAD_KEY, IO_NOT_FOUND or the back end's status.
short FindBlockKey(FileControlBlock* block, OpenFile* file, short key, int* index, Row* row) {
  *index = KeyIndex(file->table, key);
  if (*index < 0) return IO_BAD_KEY;
  if (int status = file->table->Reconcile()) return static_cast<short>(status);
  return static_cast<short>(file->table->FindKey(*index, ComputeKey(block->record, KeyOf(file->table, *index)), row));
}

// -1 when the block stands on a row and the scan has none beyond it in that
// direction, else 0.
short NothingBeyond(FileControlBlock* block, bool forward) {
  OpenFile* file;
  if (Resolve(block, &file)) return 0;
  BlockState state(block);
  if (state.position() == Position::None) return 0;
  Row row;
  return file->table->Seek(ScanSpec(block, state, file, forward), SeekUse::Test, &row) == IO_END_OF_FILE ? -1 : 0;
}

}  // namespace

// Opens the block's file on its connection's database; `create` makes the
// database and the table when missing. Shared by io_open, io_create,
// io_open_keep and io_TestAndSet.
short OpenBlock(FileControlBlock* block, const char* name, bool create, OpenFile** opened) {
  if (!block) return IO_BAD_NAME;
  Connection* connection = FindConnection(block->connection);
  if (!connection) return IO_BAD_HANDLE;
  if (connection->folder.empty()) return IO_UNREACHABLE;
  std::string code = FileCode(block);
  if (!ValidCode(code)) return IO_BAD_NAME;
  const layouts::FileLayout* layout = LayoutOf(code);
  int status;
  Store* store = StoreOf(connection->folder, create, &status);
  if (!store) return static_cast<short>(status);
  Table* table = store->OpenTable(TableName(*connection, code, layout, name), layout, create, &status);
  if (!table) return static_cast<short>(status);
  int16_t id;
  uint16_t tag;
  if ((status = RegisterOpenFile(store, table, &id, &tag))) return static_cast<short>(status);
  BlockState(block).set_open(id, tag);
  NoteOpenOnConnection(block, id, tag);
  if (opened) *opened = FindOpenFile(id, tag);
  return IO_OK;
}

}  // namespace brev::recordio

using namespace brev::recordio;

extern "C" {

short io_open(FileControlBlock* block, const char* name) {
  LIBRARY_CALL;
  return Finish("io_open", block, OpenBlock(block, name, false, nullptr));
}

short io_create(FileControlBlock* block, const char* name) {
  LIBRARY_CALL;
  return Finish("io_create", block, OpenBlock(block, name, true, nullptr));
}

// A file the launcher keeps open for its session. Any number of sessions
// keep it at once; while a re-index or a title synchronisation holds it
// exclusively (io_open_exclusive) the keep is refused with 88 at once.
// Plain opens are not held up.
short io_open_keep(FileControlBlock* block, const char* name) {
  LIBRARY_CALL;
  OpenFile* file = nullptr;
  if (short status = OpenBlock(block, name, false, &file)) return Finish("io_open_keep", block, status);
  const std::string exclusive = ExclusiveKeepName(file->table->Name());
  // This session's own exclusive keep does not refuse it.
  if (file->store->TestName(exclusive) == IO_LOCKED) return Finish("io_open_keep", block, IO_HELD_ELSEWHERE);
  return Finish("io_open_keep", block, IO_OK);
}

// The keep of whatever changes the file's index for everyone (a re-index, a
// file title synchronisation): one session at a time, 88 at once while
// another holds it. It waits for no one: sessions that keep the file already
// go on, new keeps are refused until io_close of the block or the end of
// the process gives it up.
short io_open_exclusive(FileControlBlock* block, const char* name) {
  LIBRARY_CALL;
  OpenFile* file = nullptr;
  if (short status = OpenBlock(block, name, false, &file)) return Finish("io_open_exclusive", block, status);
  int status = file->store->LockName(ExclusiveKeepName(file->table->Name()));
  return Finish("io_open_exclusive", block, static_cast<short>(status == IO_LOCKED ? IO_HELD_ELSEWHERE : status));
}

short io_close(FileControlBlock* block) {
  LIBRARY_CALL;
  OpenFile* file;
  if (Resolve(block, &file)) return Finish("io_close", IO_FAILED_CLOSE);
  file->store->UnlockTable(file->table->Name());
  file->store->UnlockName("signon:" + file->table->Name());
  file->store->UnlockName(ExclusiveKeepName(file->table->Name()));
  // The block stays bound to its file: callers read files again after
  // closing them, and a later io_open simply binds it anew.
  BlockState state(block);
  state.clear_range();
  state.clear_position();
  state.set(BlockState::kScanOpen, false);
  return Finish("io_close", block, IO_OK);
}

short io_read(FileControlBlock* block, short key, short lock) {
  LIBRARY_CALL;
  OpenFile* file;
  if (short status = Resolve(block, &file)) return Finish("io_read", block, status);
  int index;
  Row row;
  if (short status = FindBlockKey(block, file, key, &index, &row)) return Finish("io_read", block, status);
  if (short status = ReadLocked(file, row.bookmark, lock, &row)) return Finish("io_read", block, status);
  BlockState state(block);
  state.clear_range();
  state.set(BlockState::kScanOpen, false);
  Land(block, state, row, index, ComputeKey(row.record.data(), KeyOf(file->table, index)));
  return Finish("io_read", block, IO_OK);
}

short io_readAhead(FileControlBlock* block, short key, short count, io_key_setter set_key, void* context) {
  LIBRARY_CALL;
  OpenFile* file;
  if (short status = Resolve(block, &file)) return Finish("io_readAhead", block, status);
  const int index = KeyIndex(file->table, key);
  if (index < 0) return Finish("io_readAhead", block, IO_BAD_KEY);
  if (count < 0 || (count > 0 && !set_key)) return Finish("io_readAhead", block, IO_BAD_NAME);
  if (int status = file->table->Reconcile()) return Finish("io_readAhead", block, static_cast<short>(status));
  short next = 0;
  char record[IO_RECORD_SIZE];
  auto next_key = [&](std::string* key) {
    if (next >= count) return false;
    std::memcpy(record, block->record, IO_RECORD_SIZE);
    if (set_key(next++, record, context) != 0) {
      next = count;
      return false;
    }
    *key = ComputeKey(record, KeyOf(file->table, index));
    return true;
  };
  return Finish("io_readAhead", block, static_cast<short>(file->table->FindKeysAhead(index, next_key)));
}

short io_find(FileControlBlock* block, short key) {
  LIBRARY_CALL;
  OpenFile* file;
  if (short status = Resolve(block, &file)) return Finish("io_find", block, status);
  int index;
  Row row;
  return Finish("io_find", block, FindBlockKey(block, file, key, &index, &row));
}

short io_startRange(FileControlBlock* block, short key) {
  LIBRARY_CALL;
  OpenFile* file;
  if (short status = Resolve(block, &file)) return Finish("io_startRange", block, status);
  int index = KeyIndex(file->table, key);
  if (index < 0) return Finish("io_startRange", block, IO_BAD_KEY);
  BlockState state(block);
  state.set_range(index, ComputeKey(block->record, KeyOf(file->table, index)));
  state.set(BlockState::kRangeActive, false);
  state.set(BlockState::kRangePending, true);
  return Finish("io_startRange", block, IO_OK);
}

short io_start(FileControlBlock* block, short key, short value, short flags) {
  LIBRARY_CALL;
  OpenFile* file;
  if (short status = Resolve(block, &file)) return Finish("io_start", block, status);
  int index = KeyIndex(file->table, key);
  if (index < 0) return Finish("io_start", block, IO_BAD_KEY);
  if (int status = file->table->Reconcile()) return Finish("io_start", block, static_cast<short>(status));
  const bool forward = (flags & 2) == 0;
  BlockState state(block);
  std::string start = ComputeKey(block->record, KeyOf(file->table, index));
  bool ranged = state.has(BlockState::kRangePending) && state.range_key_index() == index;
  std::string range_key = ranged ? state.range() : std::string();
  state.clear_range();
  if (ranged) {
    std::string prefix = start.substr(0, RangePrefixLength(range_key, start, KeyOf(file->table, index)));
    if (flags & 1024) start = forward ? std::min(start, range_key) : std::max(start, range_key);
    state.set_range(index, prefix);
    state.set(BlockState::kRangeActive, true);
  }
  state.set(BlockState::kForward, forward);
  state.set(BlockState::kScanOpen, true);
  state.set_position(index, value != 0 ? Position::AfterKey : Position::BeforeKey, start);
  // A scan with nothing in its direction cannot be positioned.
  Row row;
  int status = file->table->Seek(ScanSpec(block, state, file, forward), SeekUse::Look, &row);
  return Finish("io_start", block, static_cast<short>(status));
}

short io_next(FileControlBlock* block, short /*key: the scan's own key*/) {
  LIBRARY_CALL;
  return Finish("io_next", block, Step(block, true));
}

short io_prev(FileControlBlock* block, short /*key: the scan's own key*/) {
  LIBRARY_CALL;
  return Finish("io_prev", block, Step(block, false));
}

short io_endstart(FileControlBlock* block) {
  LIBRARY_CALL;
  OpenFile* file;
  if (short status = Resolve(block, &file)) return Finish("io_endstart", block, status);
  BlockState state(block);
  state.clear_range();
  state.clear_position();
  state.set(BlockState::kScanOpen, false);
  return Finish("io_endstart", block, IO_OK);
}

short io_keys(FileControlBlock* block, short key, io_key_visitor each, void* context) {
  LIBRARY_CALL;
  OpenFile* file;
  if (short status = Resolve(block, &file)) return Finish("io_keys", block, status);
  if (!each) return Finish("io_keys", block, IO_BAD_NAME);
  const int index = KeyIndex(file->table, key);
  if (index < 0) return Finish("io_keys", block, IO_BAD_KEY);
  if (int status = file->table->Reconcile()) return Finish("io_keys", block, static_cast<short>(status));
  const int status = file->table->ScanKeys(index, [&](const std::string& bytes, int64_t bookmark) {
    return static_cast<int>(each(bytes.data(), static_cast<short>(bytes.size()), static_cast<int32_t>(bookmark), context));
  });
  return Finish("io_keys", block, static_cast<short>(status));
}

short io_is_first(FileControlBlock* block) {
  LIBRARY_CALL;
  return NothingBeyond(block, false);
}

short io_is_last(FileControlBlock* block) {
  LIBRARY_CALL;
  return NothingBeyond(block, true);
}

short io_get_bookmark(FileControlBlock* block, int32_t* bookmark) {
  LIBRARY_CALL;
  OpenFile* file;
  if (short status = Resolve(block, &file)) return Finish("io_get_bookmark", block, status);
  if (!bookmark) return Finish("io_get_bookmark", block, IO_BAD_NAME);
  BlockState state(block);
  if (state.bookmark() <= 0) return Finish("io_get_bookmark", block, IO_NOT_FOUND);
  *bookmark = state.bookmark();
  return Finish("io_get_bookmark", block, IO_OK);
}

short io_readrec(FileControlBlock* block, int32_t* bookmark, short lock) {
  LIBRARY_CALL;
  OpenFile* file;
  if (short status = Resolve(block, &file)) return Finish("io_readrec", block, status);
  if (!bookmark) return Finish("io_readrec", block, IO_BAD_NAME);
  Row row;
  if (int status = file->table->ReadBookmark(*bookmark, &row)) return Finish("io_readrec", block, static_cast<short>(status));
  if (short status = ReadLocked(file, row.bookmark, lock, &row)) return Finish("io_readrec", block, status);
  BlockState state(block);
  // Inside an open scan the record becomes the scan's position: the next
  // step goes on from it in the scan's key, direction and range, so that a
  // list can come back to a row among records sharing one key.
  if (state.has(BlockState::kScanOpen)) {
    const int index = state.scan_key();
    Land(block, state, row, index, ComputeKey(row.record.data(), KeyOf(file->table, index)));
    return Finish("io_readrec", block, IO_OK);
  }
  state.clear_range();
  return Finish("io_readrec", block, FirstKeyPosition(block, state, file, row));
}

short io_rewrec(FileControlBlock* block, int32_t* bookmark) {
  LIBRARY_CALL;
  OpenFile* file;
  if (short status = Resolve(block, &file)) return Finish("io_rewrec", block, status);
  if (!bookmark) return Finish("io_rewrec", block, IO_BAD_NAME);
  short status = WriteAt(block, file, *bookmark);
  if (status == IO_OK) BlockState(block).set_bookmark(*bookmark);
  return Finish("io_rewrec", block, status);
}

short io_add(FileControlBlock* block) {
  LIBRARY_CALL;
  OpenFile* file;
  if (short status = Resolve(block, &file)) return Finish("io_add", block, status);
  int64_t bookmark = 0;
  if (int status = file->table->Insert(block->record, &bookmark)) return Finish("io_add", block, static_cast<short>(status));
  if (bookmark > std::numeric_limits<int32_t>::max()) return Finish("io_add", block, IO_BACKEND_ERROR);
  Row row{bookmark, std::string(block->record, IO_RECORD_SIZE), {}};
  BlockState state(block);
  return Finish("io_add", block, FirstKeyPosition(block, state, file, row));
}

short io_write(FileControlBlock* block) {
  LIBRARY_CALL;
  return io_add(block);
}

short io_rewrite(FileControlBlock* block) {
  LIBRARY_CALL;
  OpenFile* file;
  if (short status = Resolve(block, &file)) return Finish("io_rewrite", block, status);
  return Finish("io_rewrite", block, WriteAt(block, file, BlockState(block).bookmark()));
}

short io_unlock(FileControlBlock* block) {
  LIBRARY_CALL;
  OpenFile* file;
  if (short status = Resolve(block, &file)) return Finish("io_unlock", block, status);
  file->store->UnlockTable(file->table->Name());
  return Finish("io_unlock", block, IO_OK);
}

short io_delete(FileControlBlock* block) {
  LIBRARY_CALL;
  OpenFile* file;
  if (short status = Resolve(block, &file)) return Finish("io_delete", block, status);
  const int64_t bookmark = BlockState(block).bookmark();
  return Finish("io_delete", block, ChangeRecord(file, bookmark, [&] { return file->table->Remove(bookmark); }));
}

short io_transtart(short handle, short /*value*/) {
  LIBRARY_CALL;
  short status;
  Store* store = StoreOfHandle(handle, &status);
  if (!store) return Finish("io_transtart", status);
  if (store->InTransaction()) return Finish("io_transtart", IO_BAD_NAME);
  return Finish("io_transtart", static_cast<short>(store->Begin()));
}

short io_readGroup(short handle, short on) {
  LIBRARY_CALL;
  short status;
  Store* store = StoreOfHandle(handle, &status);
  if (!store) return Finish("io_readGroup", status);
  if (on)
    store->BeginReadGroup();
  else
    store->EndReadGroup();
  return Finish("io_readGroup", IO_OK);
}

short io_tranend(short handle, short commit_or_rollback) {
  LIBRARY_CALL;
  short status;
  Store* store = StoreOfHandle(handle, &status);
  if (!store) return Finish("io_tranend", status);
  if (!store->InTransaction() || (commit_or_rollback != 1 && commit_or_rollback != 2))
    return Finish("io_tranend", IO_BAD_NAME);
  const int ended = commit_or_rollback == 1 ? store->Commit() : store->Rollback();
  // A commit that failed leaves the transaction open, and its locks with it.
  if (!store->InTransaction()) store->EndTransactionHolds();
  return Finish("io_tranend", static_cast<short>(ended));
}

}  // extern "C"
