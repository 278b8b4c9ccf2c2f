// Reads that the records cannot answer, for the tests of what a window tells
// of them: while an UnreachableReads lives, every read, find, start, next,
// previous, record-number read and key scan of the file it names answers
// kUnreachable (status 94), as a stopped records server answers them; the
// other files are read as before, and the record layer's own calls come back
// when it goes. Made with kEveryFile, it fails the reads of every file, with
// kUnreachable or another status (88, a lock held past the lock wait).
#pragma once

#include <string>
#include <string_view>

#include "core/record_layer.h"
#include "layouts/record_file.h"

namespace brev::core::testkit {

class UnreachableReads {
 public:
  struct EveryFile {};
  static constexpr EveryFile kEveryFile{};

  explicit UnreachableReads(RecordFile file) {
    Code() = std::string(layouts::RecordFileRowOf(file).code);
    Code().resize(4, ' ');  // as a block holds it
    Install(kUnreachable);
  }
  explicit UnreachableReads(EveryFile, int16_t status = kUnreachable) {
    Code() = kAnyFile;
    Install(status);
  }
  ~UnreachableReads() {
    SetRecordCalls({});
    Code().clear();
  }
  UnreachableReads(const UnreachableReads&) = delete;
  UnreachableReads& operator=(const UnreachableReads&) = delete;

  // The reads failed since the latest UnreachableReads was made, and the
  // codes of their files ("FILE DOCS").
  static int Failures() { return Count(); }
  static std::string FailedFiles() { return Files(); }

 private:
  static constexpr const char* kAnyFile = "*";

  static void Install(int16_t status) {
    Status() = status;
    Count() = 0;
    Files().clear();
    RecordCalls calls;
    calls.read = [](FileControlBlock* b, short key, short lock) -> short {
      return Armed(b) ? Status() : io_read(b, key, lock);
    };
    calls.find = [](FileControlBlock* b, short key) -> short { return Armed(b) ? Status() : io_find(b, key); };
    calls.start = [](FileControlBlock* b, short key, short value, short flags) -> short {
      return Armed(b) ? Status() : io_start(b, key, value, flags);
    };
    calls.next = [](FileControlBlock* b, short key) -> short { return Armed(b) ? Status() : io_next(b, key); };
    calls.prev = [](FileControlBlock* b, short key) -> short { return Armed(b) ? Status() : io_prev(b, key); };
    calls.readrec = [](FileControlBlock* b, int32_t* bookmark, short lock) -> short {
      return Armed(b) ? Status() : io_readrec(b, bookmark, lock);
    };
    calls.keys = [](FileControlBlock* b, short key, io_key_visitor each, void* context) -> short {
      return Armed(b) ? Status() : io_keys(b, key, each, context);
    };
    SetRecordCalls(calls);
  }
  static std::string& Code() {
    static std::string code;
    return code;
  }
  static short& Status() {
    static short status = kUnreachable;
    return status;
  }
  static int& Count() {
    static int count = 0;
    return count;
  }
  static std::string& Files() {
    static std::string files;
    return files;
  }
  static bool Armed(const FileControlBlock* block) {
    const std::string_view file(block->file_code, 4);
    const bool armed = !Code().empty() && (Code() == kAnyFile || file == Code());
    if (!armed) return false;
    ++Count();
    std::string code(file.substr(0, file.find(' ')));
    if (Files().find(code) == std::string::npos) Files() += (Files().empty() ? "" : " ") + code;
    return true;
  }
};

}  // namespace brev::core::testkit
