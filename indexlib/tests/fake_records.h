// An in-memory stand-in for the record library's keyed reads and scans, so
// that the index units can be tested on small hand-made files.
#pragma once

#include <string>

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
// Number of io_read calls so far.
int reads();

}  // namespace fake_records
