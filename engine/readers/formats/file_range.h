// Reading byte ranges of a file by name, for readers that take their data
// from fixed places of a file (the end, a header at an offset) instead of
// through the byte source. The file is opened as every file of a document is
// (Document_Read_Path, checked_reads.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame/files.h"

namespace brev::engine {

class FileRange {
 public:
  // 0, or the I/O result of the failed open.
  int Open(const std::string& name);
  bool is_open() const { return file_.file.is_open(); }
  std::int64_t Size() { return Record_File_Size(file_); }
  void Close() { file_.file.Close(); }
  // The file's DOS date-time.
  std::int32_t Dos_Time() const {
    std::int32_t dos = 0;
    if (is_open()) Get_File_Time(file_, dos);
    return dos;
  }
  // Exactly `count` bytes from `offset`; false when the file holds fewer or
  // the read fails. Callers check `count` against Size() before asking.
  bool Read(std::int64_t offset, std::size_t count, std::vector<std::uint8_t>& out);

 private:
  RecordFile file_;
};

}  // namespace brev::engine
