// The local copy of a stored attachment that the display window has the
// engine read on a relational back end.
//
// The engine reads a found document at the name it indexed it by, which for
// stored attachments is a name in the installation's TMP folder, a folder
// every member of a group-shared installation may write to. That name is the
// one step where this window differs from every other that fetches a stored
// file: the file is fetched as they fetch it, into the user's private place
// (attachments/stored_file_fetch.h), and its bytes then go into a new file
// (mode 0600), made under a fresh name at the folder's descriptor, that is
// renamed to the engine's name there while the window keeps it open. The
// window therefore always knows the file it made:
//   - its bytes are written back only while that name still holds that very
//     file (no link, same device and inode) and the bytes, read through the
//     kept descriptor, changed; they go to the server from a fresh copy in
//     the private folder, never through the shared name;
//   - the name is removed at the end only while it still holds that file, so
//     a link or another member's file found there stays where it is;
//   - the engine opens the copy through the kept descriptor (ReadThrough),
//     so a file put at the name meanwhile is never shown for the attachment.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "attachments/stored_file_fetch.h"
#include "files/held_folder.h"
#include "paths/pinned_files.h"

namespace brev::fulltext {

class AttachmentCopy {
 public:
  // Puts the bytes of a fetched stored file, with its time, at the engine's
  // name (Windows form); not Made() when no copy could be made (nothing was
  // fetched, or the name is refused).
  static AttachmentCopy Place(const attachments::FetchedFile& fetched, const std::string& engine_name);

  AttachmentCopy() = default;
  AttachmentCopy(AttachmentCopy&& other) noexcept;
  AttachmentCopy& operator=(AttachmentCopy&& other) noexcept;
  AttachmentCopy(const AttachmentCopy&) = delete;
  AttachmentCopy& operator=(const AttachmentCopy&) = delete;
  ~AttachmentCopy();

  bool Made() const { return fd_ >= 0; }
  const std::string& EngineName() const { return engine_name_; }

  // Writes the copy back to `remote` when it is still the file made and its
  // bytes changed; true when it was written back.
  bool WriteBackIfChanged(int16_t connection, const std::string& remote) const;

  // Removes the copy from the engine's name when that name still holds it.
  void Remove();

  // While the answer lives, this process reads the engine's name through
  // the descriptor of the copy made (nothing pinned when none was made).
  paths::PinnedFile ReadThrough() const;

 private:
  bool StillInPlace() const;

  std::string engine_name_;  // Windows form
  std::string posix_path_;
  files::HeldFolder folder_;  // the engine name's folder
  std::string name_;          // the engine's name in it
  int fd_ = -1;
  std::size_t digest_ = 0;
};

}  // namespace brev::fulltext
