// An input stream on a file the engine reads by name: the one place such a
// file is opened (the descriptor layer, own_folder.h), so that the rule for
// reads holds for every reader. A name another account may have put there
// leads to a plain file or to nothing: a pipe or a device at the name is
// opened without waiting and never read, so no one can stop a run by putting
// one where it reads. Links are followed as the caller's name asks: a
// document may be one, the read gate checks what a run reads
// (checked_reads.h), and the control-file gate decides whose word a control
// file is (control_files.h).
#pragma once

#include <ext/stdio_filebuf.h>

#include <istream>
#include <memory>
#include <optional>
#include <string>

namespace brev::engine {

class Input_File : public std::istream {
 public:
  // Opens the host path for reading; a failed stream when it is missing or
  // no plain file.
  explicit Input_File(const std::string& host_path);
  Input_File(const Input_File&) = delete;
  Input_File& operator=(const Input_File&) = delete;

  bool is_open() const { return buffer_ != nullptr; }
  // Closes the file; the stream reads nothing more.
  void close();

 private:
  std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> buffer_;
};

// A plain file's descriptor open for reading at the host path (links
// followed), or -1 with errno (EINVAL for a pipe, a device or a folder).
int Open_File_For_Reading(const std::string& host_path);

// A descriptor of the folder at the host path (links followed: a folder the
// runner's rules or settings name) to list its names from; -1 with errno.
int Open_Folder_For_Listing(const std::string& host_path);

// The whole of a plain file at the host path; nothing when it cannot be read.
std::optional<std::string> Read_Plain_File(const std::string& host_path);

}  // namespace brev::engine
