// A version's stored file fetched out of the store for this user.
//
// On a relational back end the files of attachment versions lie in the
// database server's file store, behind the record library's connection.
// Every window that needs one as a file (to show it, check it out, save it
// elsewhere, or have the engine read it) fetches it with FetchStoredFile,
// the one way out of the store:
//   - the copy lands in this process's private folder of copies
//     (component_files.h, PrivateCopyFolder: 0700, made by this process), in
//     a folder of its own for each fetch, so that no colleague can plant a
//     file at its name or read it, and two fetches of one stored file (the
//     viewer's and a check-out's) never share a copy;
//   - it keeps the stored file's name, whose extension tells the viewer what
//     it holds, and its time, by which the engine tells whether a document
//     changed since it was indexed;
//   - it goes, with its folder, when the FetchedFile does;
//   - when no copy could be made, Failure() says why, in words for the user
//     (a stored file that is not there among the reasons: a fetch makes
//     nothing in the store).
#pragma once

#include <ctime>
#include <string>

#include "files/held_folder.h"

namespace brev::attachments {

class FetchedFile {
 public:
  FetchedFile() = default;
  FetchedFile(FetchedFile&& other) noexcept;
  FetchedFile& operator=(FetchedFile&& other) noexcept;
  FetchedFile(const FetchedFile&) = delete;
  FetchedFile& operator=(const FetchedFile&) = delete;
  ~FetchedFile();

  bool Fetched() const { return descriptor_ >= 0; }
  // The copy, in the programs' Windows path form; empty when not fetched.
  const std::string& Path() const { return path_; }
  // The copy open for reading, from its start (pread), while this lives.
  int Descriptor() const { return descriptor_; }
  // The stored file's last change, which the copy carries.
  const struct timespec& StoredTime() const { return stored_time_; }
  // Why the file could not be fetched; empty when it was.
  const std::string& Failure() const { return failure_; }

 private:
  friend FetchedFile FetchStoredFile(const std::string& stored_name);
  void Remove();

  std::string path_;
  files::HeldFolder copies_;  // the private folder of copies
  std::string folder_;        // the fetch's own folder in it
  int descriptor_ = -1;
  struct timespec stored_time_ {};
  std::string failure_;
};

// Fetches the stored file of a component (its stored name, "digits\digits.ext")
// from the database server's file store over the main connection.
FetchedFile FetchStoredFile(const std::string& stored_name);

}  // namespace brev::attachments
