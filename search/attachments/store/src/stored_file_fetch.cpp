/*
 * Copies one stored file from the image directory into a fresh private folder and hands it over as
 * an object that owns the copy. FetchStoredFile checks the name, makes the folder, runs the
 * transfer and opens the result, and a step that fails leaves a message in failure_ and an empty
 * path_. The FetchedFile owns both the folder and the open descriptor, so the copy lasts as long
 * as that object or the one it is moved into.
 */
#include "attachments/stored_file_fetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "attachments/component_entry.h"
#include "attachments/component_files.h"
#include "attachments/viewer_files.h"
#include "brantel32/brantel32.h"
#include "core/session.h"
#include "paths/paths.h"

namespace brev::attachments {

namespace {

// What the index library's transfer answered, for the user.
std::string TransferFailure(short status, const std::string& remote, const std::string& copy) {
  switch (status) {
    case -3: return "The stored file " + remote + " could not be opened.";
    case -4: return "The stored file " + remote + " could not be read.";
    case -6: return "The stored file " + remote + " is not there.";
    default: return "The stored file " + remote + " could not be copied to " + copy + ".";
  }
}

}  // namespace

// The source is left with no descriptor (-1) and no folder name, so its destructor neither closes
// the file nor removes the folder now held here.
FetchedFile::FetchedFile(FetchedFile&& other) noexcept
    : path_(std::move(other.path_)),
      copies_(std::move(other.copies_)),
      folder_(std::exchange(other.folder_, {})),
      descriptor_(std::exchange(other.descriptor_, -1)),
      stored_time_(other.stored_time_),
      failure_(std::move(other.failure_)) {}

// The copy already held is released first; without the self test, a self-assignment would delete
// the very file it should keep.
FetchedFile& FetchedFile::operator=(FetchedFile&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::move(other.path_);
    copies_ = std::move(other.copies_);
    folder_ = std::exchange(other.folder_, {});
    descriptor_ = std::exchange(other.descriptor_, -1);
    stored_time_ = other.stored_time_;
    failure_ = std::move(other.failure_);
  }
  return *this;
}

FetchedFile::~FetchedFile() { Remove(); }

// Can be called repeatedly: descriptor_ becomes -1 and folder_ empty, so a second call, such as
// the destructor's, finds nothing left to do.
void FetchedFile::Remove() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!folder_.empty()) copies_.RemoveTree(folder_);
  folder_.clear();
  path_.clear();
}

FetchedFile FetchStoredFile(const std::string& stored_name) {
  FetchedFile fetched;
  if (!IsValidStoredName(stored_name)) {
    fetched.failure_ = "Invalid component name: " + stored_name;
    return fetched;
  }
  const std::string remote = core::ImageDir + stored_name;
  // The fetch's own folder, 0700 under a name no one can guess, made at the
  // descriptor of the process's private folder of copies.
  const std::string copies = PrivateCopyFolder();
  if (!copies.empty()) fetched.copies_ = files::HeldFolder::Open(copies);
  const files::HeldFolder folder =
      fetched.copies_.IsOpen() ? fetched.copies_.MakeFreshFolder("Fetched.", fetched.folder_) : files::HeldFolder();
  if (!folder.IsOpen()) {
    fetched.folder_.clear();
    fetched.failure_ = "The stored file " + remote + " could not be copied: there is no private temporary folder.";
    return fetched;
  }
  const std::string name = NamePart(stored_name);
  // The transfer makes the copy exclusively (0600) beside its name and
  // renames it there, in a folder no one else may enter, with the stored
  // file's time.
  const std::string windows_copy = paths::ToWindows(folder.PathOf(name));
  const short status = FCopyRemoteLocal(core::MainConnection, remote.c_str(), windows_copy.c_str());
  if (status != 0) {
    fetched.failure_ = TransferFailure(status, remote, windows_copy);
    fetched.Remove();
    return fetched;
  }
  fetched.descriptor_ = folder.OpenPlainFile(name);
  struct stat made {};
  // The time is read through the open descriptor, so it belongs to the very file that is held.
  if (fetched.descriptor_ < 0 || ::fstat(fetched.descriptor_, &made) != 0) {
    fetched.failure_ = "The copy " + windows_copy + " could not be opened: " + std::strerror(errno);
    fetched.Remove();
    return fetched;
  }
  // Set only after the last step has succeeded.
  fetched.path_ = windows_copy;
  fetched.stored_time_ = made.st_mtim;
  return fetched;
}

}  // namespace brev::attachments
