// Whether a file the engine takes instructions from is the runner's own to
// decide: the rule the most trusted tools apply to their own control files.
// A file that another account may write (or replace, through its folder)
// holds what that account wrote, so what it says is data for the one who
// reads it, never an instruction. Who may write a file or folder is the
// platform's one answer (files/who_may_write.h).
//
// A link is followed only where no one but the runner (or root) could have
// put it: in a folder only they may write. A link in a folder others may
// write is never followed, not even to look at what it leads to, since it
// may lead to any file the runner may read.
#pragma once

#include <string>

namespace brev::engine {

// A control file as it was found, by the name given.
struct Found_Control_File {
  Found_Control_File() = default;
  ~Found_Control_File();
  Found_Control_File(Found_Control_File&& other) noexcept;
  Found_Control_File& operator=(Found_Control_File&&) = delete;
  Found_Control_File(const Found_Control_File&) = delete;

  // The folder the file lies in (O_PATH; the one a link led to), and the file
  // open for reading; both -1 when nothing was found.
  int folder = -1;
  int file = -1;
  // "" when only the runner or root may write the file and its folder;
  // else why it is not the runner's own, as a refusal names it ("a file
  // others may write", "a file in a folder others may write").
  std::string standing;
  // Why the name was not followed ("" when it was, or when nothing is
  // there): a link in a folder others may write.
  std::string not_followed;
  // Nothing stands at the name (nor is there a folder to hold it); false
  // when something there could not be read as a plain file.
  bool nothing_there = false;

  bool Found() const { return file >= 0; }
};

// The plain file at the POSIX path, opened without following a link that
// others may have put on its way; a folder, a pipe or a device at the name
// is not found.
Found_Control_File Find_Control_File(const std::string& host_path);

}  // namespace brev::engine
