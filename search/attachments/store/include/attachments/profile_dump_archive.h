// Dump files: ZIP archives, made outside the program, that hold the component
// files of dumped document profiles. An entry's stored folder is its name up
// to the last "/" or "\"; its file name is the rest. Names are the archive's
// own bytes, taken as Windows-1252.
//
// Every failure raises forms::RunTimeError: 53 for a dump file that is not
// there, 321 for one that is not a readable archive, 75 for an entry that
// cannot be extracted whole (its size or CRC disagrees with the archive's
// directory, or the target cannot be written).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "files/held_folder.h"

struct zip;

namespace brev::attachments {

struct DumpEntry {
  std::string stored_folder;  // without its last separator; may be empty
  std::string file_name;      // empty for a folder entry
  bool is_folder = false;     // the name ends with "/" or "\"
  uint64_t size = 0;
};

class ProfileDumpArchive {
 public:
  ProfileDumpArchive() = default;
  ~ProfileDumpArchive();
  ProfileDumpArchive(const ProfileDumpArchive&) = delete;
  ProfileDumpArchive& operator=(const ProfileDumpArchive&) = delete;

  // Opens the dump file at that Windows-form path (a previous one is closed).
  void Open(const std::string& path);
  void Close();
  bool IsOpen() const { return archive_ != nullptr; }
  // The path the open archive was opened by.
  const std::string& FileName() const { return file_name_; }

  int Count() const;
  DumpEntry Item(int index) const;

  // Writes the entry's bytes to the file `name` of `folder`: through a
  // staging file made exclusively under a fresh name (mode `mode`) at the
  // folder's descriptor and renamed over the target there only when the bytes
  // are complete and their size and CRC agree with the directory. Nothing is
  // left behind when it fails.
  void Extract(int index, const files::HeldFolder& folder, const std::string& name, mode_t mode) const;

 private:
  zip* archive_ = nullptr;
  std::string file_name_;
};

}  // namespace brev::attachments
