// An in-memory stand-in for the record library's keyed reads and scans, so
// that the index units can be tested on small hand-made files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "recordio/recordio.h"

namespace fake_records {

// Forgets every file.
void reset();
// Defines a file by its 4-byte code with key 0 as the first key_length bytes.
void define(const std::string& code, int key_length);
// Adds or replaces a record (bytes of the record area).
void put(const std::string& code, const std::string& record);
void erase(const std::string& code, const std::string& key);
// A block of that file.
FileControlBlock block(const std::string& code);
// Records delivered so far by keyed reads and scan steps.
int reads();
// Called at every io_next (none after reset).
void on_next(void (*hook)());

}  // namespace fake_records

// The rest of the record library that the helper and log exports call:
// whole-file writes, the connection's directory and a direct-access store.
namespace fake_records {

// Records appended by io_write to a file, in order.
const std::vector<std::string>& written(const std::string& code);
void fail_writes(bool on);
// The direct-access store: "<directory>|<name>" -> bytes.
std::map<std::string, std::string>& dam_files();
// The modification time (seconds since 1970) of every stored file.
inline constexpr int64_t kStoredFileTime = 1000000000;
// After this many successful direct-access writes, writes fail (-1 never).
void fail_dam_writes_after(int count);
// Direct-access blocks opened and not yet closed.
size_t open_direct_files();
std::string directory(short connection);
void set_db_type(short type);

}  // namespace fake_records
