// A recording stand-in for the engine's exports: it logs every call by name,
// leaves the messages a test asks for in the message block, sends the host
// records of a find to the host window by WM_SETTEXT as the engine does, and
// serves found documents and their lines from tables.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fulltext/engine_calls.h"

namespace brev::fulltext::testing {

struct DoubleDocument {
  std::string file_name;  // full path, as the engine recorded it
  int32_t words = 0;
  int32_t hits = 0;
  int16_t open_result = 0;  // 0: the slot number the double hands out
  int16_t reopen_result = 0;  // answer to a second open in mode 1 (0: a slot)
  std::vector<std::string> lines;
  std::vector<int32_t> hit_lines;
};

class EngineDouble {
 public:
  EngineDouble();
  ~EngineDouble();
  EngineDouble(const EngineDouble&) = delete;
  EngineDouble& operator=(const EngineDouble&) = delete;

  std::vector<std::string> calls;                // "Init_Instance", "Perform_Find zebra 3", ...
  std::map<std::string, std::string> messages;   // export name -> message it leaves (once)
  std::vector<std::string> host_records;         // sent during the next find, in order
  std::vector<DoubleDocument> documents;         // the found documents of a find
  std::function<void()> during_find;             // runs inside the find, after the records
  int32_t window_message = 256;                  // set by Tarq_Multiplex code 4
  int32_t last_window = 0;
  int32_t found = 0;
  std::vector<int32_t> open_slots;               // slots handed out and not closed
  std::function<void()> before_open;             // runs as a document's open begins
  // What each open read at the document's name, as the engine reads it
  // (through paths::ToPosix); "(none)" when nothing could be read there.
  std::vector<std::string> opened_bytes;

  static EngineDouble& Current();
  // The calls whose names start with `prefix`.
  std::vector<std::string> CallsOf(const std::string& prefix) const;

 private:
  EngineCalls previous_;
};

}  // namespace brev::fulltext::testing
