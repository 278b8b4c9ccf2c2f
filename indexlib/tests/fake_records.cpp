#include "fake_records.h"

#include <cstring>
#include <map>

namespace {

struct File {
  int key_length = 0;
  std::map<std::string, std::string> records;  // key -> record area
};

std::map<std::string, File> g_files;
std::map<const FileControlBlock*, std::string> g_cursors;  // last key delivered
int g_reads = 0;

File* file_of(const FileControlBlock* block) {
  auto it = g_files.find(std::string(block->file_code, 4));
  return it == g_files.end() ? nullptr : &it->second;
}

std::string key_of(const FileControlBlock* block, const File& f) { return std::string(block->record, size_t(f.key_length)); }

void load(FileControlBlock* block, const std::string& record) {
  std::memset(block->record, 0, sizeof block->record);
  std::memcpy(block->record, record.data(), std::min(record.size(), sizeof block->record));
}

}  // namespace

namespace fake_records {

void reset() {
  g_files.clear();
  g_cursors.clear();
  g_reads = 0;
}

void define(const std::string& code, int key_length) { g_files[code].key_length = key_length; }

void put(const std::string& code, const std::string& record) {
  File& f = g_files.at(code);
  f.records[record.substr(0, size_t(f.key_length))] = record;
}

void erase(const std::string& code, const std::string& key) { g_files.at(code).records.erase(key); }

FileControlBlock block(const std::string& code) {
  FileControlBlock b{};
  std::memcpy(b.file_code, code.data(), 4);
  return b;
}

int reads() { return g_reads; }

}  // namespace fake_records

extern "C" short io_read(FileControlBlock* block, short, short) {
  ++g_reads;
  File* f = file_of(block);
  if (!f) return IO_NO_FILE;
  auto it = f->records.find(key_of(block, *f));
  if (it == f->records.end()) return IO_NOT_FOUND;
  load(block, it->second);
  return IO_OK;
}

extern "C" short io_unlock(FileControlBlock*) { return IO_OK; }

extern "C" short io_start(FileControlBlock* block, short, short, short) {
  File* f = file_of(block);
  if (!f) return IO_NO_FILE;
  g_cursors[block] = key_of(block, *f);
  g_cursors[block].push_back('\0');  // marks "not yet delivered": first key >= start
  return IO_OK;
}

extern "C" short io_next(FileControlBlock* block, short) {
  File* f = file_of(block);
  auto c = g_cursors.find(block);
  if (!f || c == g_cursors.end()) return IO_END_OF_FILE;
  std::string& at = c->second;
  auto it = (!at.empty() && at.back() == '\0') ? f->records.lower_bound(at.substr(0, at.size() - 1))
                                                : f->records.upper_bound(at);
  if (it == f->records.end()) return IO_END_OF_FILE;
  at = it->first;
  load(block, it->second);
  return IO_OK;
}

extern "C" short io_endstart(FileControlBlock* block) {
  g_cursors.erase(block);
  return IO_OK;
}
