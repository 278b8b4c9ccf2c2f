// A compiled help file read as a tree of storages and streams: its streams
// are named by their paths from the root ("html/intro.htm"), sized and read
// by path. The file's internal tables (storages whose names begin with '#'
// or '$', and the format's own "::" objects) are never entered. A damaged
// file is read as far as it is whole, or refused; it never crashes or stalls
// the program, and a stream's memory grows only with the bytes the file
// really delivers, whatever length it states.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brev::helpstore {

class HelpFile {
 public:
  HelpFile();
  ~HelpFile();
  HelpFile(const HelpFile&) = delete;
  HelpFile& operator=(const HelpFile&) = delete;

  // Opens a help file by its POSIX path; false when it is none.
  bool Open(const std::string& posix_path);
  void Close();
  bool is_open() const;

  // The paths of every stream, in the file's order.
  std::vector<std::string> Stream_Paths();
  // The size of a stream; false when the file holds no such stream.
  bool Stream_Size(const std::string& path, std::uint64_t& size);
  // A stream's bytes, all of them; false when it is missing or cannot be
  // read whole.
  bool Read_Stream(const std::string& path, std::vector<std::uint8_t>& bytes);

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace brev::helpstore
