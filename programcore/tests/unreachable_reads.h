// Reads that the records cannot answer, for the tests of what a window tells
// of them: while an UnreachableReads lives, every read, find, start, next,
// previous, record-number read and key scan of the file it names answers
// kUnreachable (status 94), as a stopped records server answers them; the
// other files are read as before, and the record layer's own calls come back
// when it goes.
#pragma once

#include <string>
#include <string_view>

#include "core/record_layer.h"
#include "layouts/record_file.h"

namespace brev::core::testkit {

class UnreachableReads {
 public:
  explicit UnreachableReads(RecordFile file) {
    Code() = std::string(layouts::RecordFileRowOf(file).code);
    Code().resize(4, ' ');  // as a block holds it
    RecordCalls calls;
    calls.read = [](FileControlBlock* b, short key, short lock) -> short {
      return Armed(b) ? kUnreachable : io_read(b, key, lock);
    };
    calls.find = [](FileControlBlock* b, short key) -> short { return Armed(b) ? kUnreachable : io_find(b, key); };
    calls.start = [](FileControlBlock* b, short key, short value, short flags) -> short {
      return Armed(b) ? kUnreachable : io_start(b, key, value, flags);
    };
    calls.next = [](FileControlBlock* b, short key) -> short { return Armed(b) ? kUnreachable : io_next(b, key); };
    calls.prev = [](FileControlBlock* b, short key) -> short { return Armed(b) ? kUnreachable : io_prev(b, key); };
    calls.readrec = [](FileControlBlock* b, int32_t* bookmark, short lock) -> short {
      return Armed(b) ? kUnreachable : io_readrec(b, bookmark, lock);
    };
    calls.keys = [](FileControlBlock* b, short key, io_key_visitor each, void* context) -> short {
      return Armed(b) ? kUnreachable : io_keys(b, key, each, context);
    };
    SetRecordCalls(calls);
  }
  ~UnreachableReads() {
    SetRecordCalls({});
    Code().clear();
  }
  UnreachableReads(const UnreachableReads&) = delete;
  UnreachableReads& operator=(const UnreachableReads&) = delete;

 private:
  static std::string& Code() {
    static std::string code;
    return code;
  }
  static bool Armed(const FileControlBlock* block) {
    return !Code().empty() && std::string_view(block->file_code, 4) == Code();
  }
};

}  // namespace brev::core::testkit
