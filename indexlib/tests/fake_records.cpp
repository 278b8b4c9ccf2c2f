/*
 * Keeps the record library's files in memory and answers its io_ calls from there, so that index
 * code can run without a database. Keyed records, whole-file writes and direct-access files live
 * in separate maps; what goes into one is not seen through the others. A test defines a file, puts
 * records in it, lets the code under test make its io_ calls, then inspects the result through the
 * fake_records functions. All state is global to the process, so reset has to run between tests.
 */
#include "fake_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

struct File {
  // The key is the first key_length bytes of the record area, and the map's order by those bytes
  // is the order of a scan.
  int key_length = 0;
  std::map<std::string, std::string> records;  // key -> record area
};

std::map<std::string, File> g_files;
// Keyed by the block's address, so two blocks can scan the same file independently.
std::map<const FileControlBlock*, std::string> g_cursors;  // last key delivered
int g_reads = 0;
void (*g_on_next)() = nullptr;

File* file_of(const FileControlBlock* block) {
  auto it = g_files.find(std::string(block->file_code, 4));
  return it == g_files.end() ? nullptr : &it->second;
}

std::string key_of(const FileControlBlock* block, const File& f) { return std::string(block->record, size_t(f.key_length)); }

// Clears the whole area first, so a short stored record is followed by zeros and not by the rest
// of the previous one.
void load(FileControlBlock* block, const std::string& record) {
  std::memset(block->record, 0, sizeof block->record);
  std::memcpy(block->record, record.data(), std::min(record.size(), sizeof block->record));
}

// Declared ahead because reset needs it, while the maps it clears are defined further down.
void reset_direct_access();

}  // namespace

namespace fake_records {

void reset() {
  reset_direct_access();
  g_on_next = nullptr;
  g_files.clear();
  g_cursors.clear();
  g_reads = 0;
}

void define(const std::string& code, int key_length) { g_files[code].key_length = key_length; }

// The file must have been defined, or at() throws. A record with the same key replaces the earlier
// one.
void put(const std::string& code, const std::string& record) {
  File& f = g_files.at(code);
  f.records[record.substr(0, size_t(f.key_length))] = record;
}

void erase(const std::string& code, const std::string& key) { g_files.at(code).records.erase(key); }

// The code needs four characters: that many bytes are copied, and file_of looks up exactly four.
FileControlBlock block(const std::string& code) {
  FileControlBlock b{};
  std::memcpy(b.file_code, code.data(), 4);
  return b;
}

int reads() { return g_reads; }
void on_next(void (*hook)()) { g_on_next = hook; }

}  // namespace fake_records

extern "C" short io_read(FileControlBlock* block, short, short) {
  // Counts failed reads too, whereas io_next counts only the records it delivers.
  ++g_reads;
  File* f = file_of(block);
  if (!f) return IO_NO_FILE;
  auto it = f->records.find(key_of(block, *f));
  if (it == f->records.end()) return IO_NOT_FOUND;
  load(block, it->second);
  return IO_OK;
}

extern "C" short io_unlock(FileControlBlock*) { return IO_OK; }
extern "C" short io_readGroup(short, short) { return IO_OK; }

extern "C" short io_start(FileControlBlock* block, short, short, short) {
  File* f = file_of(block);
  if (!f) return IO_NO_FILE;
  // Start does not look for a record, so a key past the last one still succeeds and the end shows
  // at the first io_next.
  g_cursors[block] = key_of(block, *f);
  g_cursors[block].push_back('\0');  // marks "not yet delivered": first key >= start
  return IO_OK;
}

extern "C" short io_next(FileControlBlock* block, short) {
  // The hook runs before the lookup, so it can change the file in the middle of a scan and this
  // same step sees the change.
  if (g_on_next) g_on_next();
  File* f = file_of(block);
  auto c = g_cursors.find(block);
  if (!f || c == g_cursors.end()) return IO_END_OF_FILE;
  std::string& at = c->second;
  // With records A and C and a start at B, the first step takes the first key not below B, which
  // is C. The next looks for a key above C and reaches the end. Since the cursor holds a key and
  // no iterator, erasing the last delivered record does not disturb the scan.
  auto it = (!at.empty() && at.back() == '\0') ? f->records.lower_bound(at.substr(0, at.size() - 1))
                                                : f->records.upper_bound(at);
  if (it == f->records.end()) return IO_END_OF_FILE;
  ++g_reads;
  at = it->first;
  load(block, it->second);
  return IO_OK;
}

extern "C" short io_endstart(FileControlBlock* block) {
  g_cursors.erase(block);
  return IO_OK;
}

// --- whole-file writes, directories, direct access ------------------------------------

namespace {

std::map<std::string, std::vector<std::string>> g_written;
bool g_fail_writes = false;
std::map<short, std::pair<std::string, std::string>> g_dirs;  // connection -> directory, prefix
std::map<std::string, std::string> g_dam;
std::map<const DamControlBlock*, std::string> g_dam_open;
// -1 means no limit; otherwise this many more writes succeed, and at 0 each one fails with
// IO_LOCKED.
int g_dam_writes_left = -1;
short g_db_type = 3;

void reset_direct_access() {
  g_written.clear();
  g_fail_writes = false;
  g_dirs.clear();
  g_dam.clear();
  g_dam_open.clear();
  g_dam_writes_left = -1;
  g_db_type = 3;
}

}  // namespace

namespace fake_records {

const std::vector<std::string>& written(const std::string& code) { return g_written[code]; }
void fail_writes(bool on) { g_fail_writes = on; }
std::map<std::string, std::string>& dam_files() { return g_dam; }
void fail_dam_writes_after(int count) { g_dam_writes_left = count; }
size_t open_direct_files() { return g_dam_open.size(); }
std::string directory(short connection) { return g_dirs[connection].first; }
void set_db_type(short type) { g_db_type = type; }

}  // namespace fake_records

extern "C" short io_open(FileControlBlock*, const char*) { return IO_OK; }
extern "C" short io_close(FileControlBlock*) { return IO_OK; }
extern "C" short io_suppress(short, short) { return IO_OK; }
extern "C" short io_report_error(short, const char*) { return IO_OK; }
extern "C" short io_db_type(void) { return g_db_type; }

// Only appends the record area to the written list; io_read does not find it afterwards, unlike a
// record stored by io_rewrite.
extern "C" short io_write(FileControlBlock* block) {
  if (g_fail_writes) return IO_LOCKED;
  g_written[std::string(block->file_code, 4)].emplace_back(block->record, sizeof block->record);
  return IO_OK;
}

extern "C" short io_rewrite(FileControlBlock* block) {
  File* f = file_of(block);
  if (!f) return IO_NO_FILE;
  // Adds the record if its key is not there yet; no error is given for a missing one.
  f->records[key_of(block, *f)] = std::string(block->record, sizeof block->record);
  return IO_OK;
}

extern "C" short io_setDirectory(short handle, const char* directory, const char* prefix) {
  g_dirs[handle] = {directory, prefix};
  return IO_OK;
}

extern "C" short io_getDirectory(short handle, char* directory, short* length, char* prefix) {
  const auto& [dir, pre] = g_dirs[handle];
  // The caller's buffers must hold 150 bytes for the directory and 4 for the prefix, terminators
  // included.
  std::snprintf(directory, 150, "%s", dir.c_str());
  std::snprintf(prefix, 4, "%s", pre.c_str());
  *length = short(dir.size());
  return IO_OK;
}

extern "C" short io_dam_open(DamControlBlock* block, const char*, const char* name) {
  // The directory is part of the key, so one name under two connections' directories means two
  // files. Opening creates an empty file but leaves an existing one's contents alone.
  const std::string path = g_dirs[block->handle].first + "|" + name;
  g_dam.try_emplace(path);
  g_dam_open[block] = path;
  return IO_OK;
}

extern "C" short io_dam_open_existing(DamControlBlock* block, const char*, const char* name) {
  const std::string path = g_dirs[block->handle].first + "|" + name;
  if (!g_dam.count(path)) return IO_NOT_FOUND;
  g_dam_open[block] = path;
  return IO_OK;
}

extern "C" short io_dam_read(DamControlBlock* block, char* buffer, int32_t position, short* length) {
  auto it = g_dam_open.find(block);
  if (it == g_dam_open.end() || !g_dam.count(it->second)) return IO_NOT_FOUND;
  const std::string& data = g_dam[it->second];
  // Limiting the start to the file's size keeps the subtraction below from wrapping. Of 10 bytes,
  // a read of 5 at position 8 returns 2, and a read past the end returns 0 with IO_OK.
  const size_t from = std::min(data.size(), size_t(position));
  const size_t n = std::min(data.size() - from, size_t(*length));
  std::memcpy(buffer, data.data() + from, n);
  *length = short(n);
  return IO_OK;
}

extern "C" short io_dam_write(DamControlBlock* block, const char* buffer, int32_t position, short length) {
  auto it = g_dam_open.find(block);
  if (it == g_dam_open.end()) return IO_NOT_FOUND;
  if (!g_dam.count(it->second)) return IO_NOT_FOUND;
  if (g_dam_writes_left == 0) return IO_LOCKED;
  if (g_dam_writes_left > 0) --g_dam_writes_left;
  std::string& data = g_dam[it->second];
  // Grows the file and never shrinks it; a gap is filled with zeros. Writing 5 bytes at position
  // 10 of a 4-byte file makes it 15 long.
  if (data.size() < size_t(position) + size_t(length)) data.resize(size_t(position) + size_t(length));
  std::memcpy(data.data() + position, buffer, size_t(length));
  return IO_OK;
}

extern "C" short io_dam_close(DamControlBlock* block) {
  // A second close of the same block fails, because the first removed its entry.
  return g_dam_open.erase(block) ? IO_OK : IO_FAILED_CLOSE;
}

// Every stored file of the fake was last changed at the same moment.
extern "C" short io_dam_mtime(DamControlBlock* block, int64_t* seconds) {
  if (!g_dam_open.count(block)) return IO_NOT_OPEN;
  *seconds = fake_records::kStoredFileTime;
  return IO_OK;
}

extern "C" short io_dam_rename(DamControlBlock* block, const char* name) {
  auto it = g_dam_open.find(block);
  if (it == g_dam_open.end() || !g_dam.count(it->second)) return IO_NOT_FOUND;
  const std::string path = g_dirs[block->handle].first + "|" + name;
  // The data is moved out before the old entry goes, so renaming a file to its own name keeps it.
  // A file already under the new name is replaced, and the open block follows to the new path.
  std::string data = std::move(g_dam[it->second]);
  g_dam.erase(it->second);
  g_dam[path] = std::move(data);
  it->second = path;
  return IO_OK;
}

extern "C" short io_dam_delfile(DamControlBlock* block) {
  auto it = g_dam_open.find(block);
  if (it == g_dam_open.end()) return IO_NOT_FOUND;
  g_dam.erase(it->second);  // the block stays open, as in the record library
  return IO_OK;
}
