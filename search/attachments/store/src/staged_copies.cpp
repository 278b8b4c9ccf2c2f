// Staged files of the component store: made under a fresh name at the
// store folder's descriptor, and written, locked, placed and removed through
// their descriptors alone.
#include "attachments/staged_copies.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "attachments/component_files.h"
#include "files/descriptor_writes.h"
#include "files/held_folder.h"
#include "paths/paths.h"

namespace brev::attachments {

namespace {

constexpr std::string_view kStagingPrefix = ".staging.";
// A hidden file no record names is removed only after this long unlocked:
// on a file system whose locks do not reach other machines, a check-in
// running elsewhere still owns a young one.
constexpr time_t kStaleStagingSeconds = 60 * 60;

std::string FileOfStoredName(const std::string& stored_name) { return stored_name.substr(stored_name.find('\\') + 1); }

// The hidden name's part before its random end.
std::string StagingStem(const StagedFor& what) {
  return std::string(kStagingPrefix) + std::to_string(what.document) + "-" + std::to_string(what.attachment) + "-" +
         std::to_string(what.version) + "." + FileOfStoredName(what.stored_name) + ".";
}

}  // namespace

bool StagedFile::Make(const std::string& folder, const StagedFor& what, unsigned mode, std::string* error) {
  Discard();
  files::HeldFolder held = files::HeldFolder::Open(folder);
  std::string name;
  const int made = held.IsOpen() ? held.CreateFresh(StagingStem(what), "", O_RDWR, mode, name) : -1;
  if (made < 0) {
    *error = "Path not found: " + folder;
    return false;
  }
  // Locked while this process lives: a sweep passes over a check-in still running.
  flock(made, LOCK_EX);
  folder_ = std::move(held);
  descriptor_ = made;
  name_ = std::move(name);
  return true;
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      descriptor_(std::exchange(other.descriptor_, -1)),
      name_(std::move(other.name_)) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    Discard();
    folder_ = std::move(other.folder_);
    descriptor_ = std::exchange(other.descriptor_, -1);
    name_ = std::move(other.name_);
  }
  return *this;
}

StagedFile::~StagedFile() { Discard(); }

bool StagedFile::WriteFrom(const std::string& source_posix) {
  if (descriptor_ < 0) return false;
  const int source = files::OpenPlainFile(source_posix);
  if (source < 0) return false;
  const bool ok =
      ftruncate(descriptor_, 0) == 0 && lseek(descriptor_, 0, SEEK_SET) == 0 && files::CopyAll(source, descriptor_);
  close(source);
  return ok && fsync(descriptor_) == 0;
}

bool StagedFile::Place(const std::string& target) {
  if (descriptor_ < 0) return false;
  // A hidden name that another put something else at (a member of a shared
  // folder's group may): the bytes written are copied from the descriptor
  // into a new file at the stored name, and what stands at the hidden name
  // is left alone.
  const bool placed = folder_.Holds(name_, descriptor_) ? folder_.RenameMade(name_, descriptor_, folder_, target)
                                                        : CopyOutTo(target);
  if (placed) Close();
  return placed;
}

bool StagedFile::CopyOutTo(const std::string& target) const {
  struct stat held {};
  if (fstat(descriptor_, &held) != 0) return false;
  const int made = folder_.CreateFile(target, O_WRONLY, held.st_mode & 0777);
  if (made < 0) return false;
  const bool copied = files::CopyAll(descriptor_, made);
  if (close(made) == 0 && copied) return true;
  folder_.RemoveName(target);
  return false;
}

void StagedFile::Leave() {
  Close();
}

void StagedFile::Discard() {
  if (descriptor_ < 0) return;
  folder_.RemoveMade(name_, descriptor_);
  Close();
}

void StagedFile::Close() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  name_.clear();
  folder_ = files::HeldFolder();
}

namespace {

// A hidden file left in a folder for the attachment: its name, and what
// its name says it is for.
struct LeftStaging {
  std::string name;
  int16_t version = 0;
  std::string file;
};

std::vector<LeftStaging> StagingsOfAttachment(const files::HeldFolder& folder, int32_t document, int16_t attachment) {
  std::vector<LeftStaging> left;
  const std::string key =
      std::string(kStagingPrefix) + std::to_string(document) + "-" + std::to_string(attachment) + "-";
  for (const std::string& name : folder.Names().value_or(std::vector<std::string>{})) {
    if (!name.starts_with(key)) continue;
    // "<version>.<file>.<ext>.XXXXXX" after the key.
    const std::string rest = name.substr(key.size());
    const size_t version_end = rest.find('.');
    const size_t random_start = rest.rfind('.');
    if (version_end == std::string::npos || random_start <= version_end) continue;
    char* end = nullptr;
    const long version = std::strtol(rest.c_str(), &end, 10);
    if (end != rest.c_str() + version_end || version <= 0 || version > 32767) continue;
    left.push_back({name, static_cast<int16_t>(version), rest.substr(version_end + 1, random_start - version_end - 1)});
  }
  return left;
}

// Finishes or removes one hidden file unless its check-in still runs: at
// the folder's descriptor, and only while its name holds the file locked.
void FinishStaging(const files::HeldFolder& folder, const LeftStaging& left, bool named) {
  const int descriptor = folder.OpenFile(left.name, O_RDONLY | O_NONBLOCK);
  if (descriptor < 0) return;
  struct stat held {};
  const bool ours = fstat(descriptor, &held) == 0 && S_ISREG(held.st_mode) && flock(descriptor, LOCK_EX | LOCK_NB) == 0;
  if (ours && named) {
    // It takes its stored name only where nothing stands there yet.
    folder.RenameMade(left.name, descriptor, folder, left.file, false);
  } else if (ours && std::time(nullptr) - held.st_mtime > kStaleStagingSeconds) {
    folder.RemoveMade(left.name, descriptor);
  }
  close(descriptor);
}

}  // namespace

void FinishStagedCopies(int32_t document, const std::vector<ComponentEntry>& components) {
  if (components.empty()) return;
  const int16_t attachment = components.front().attachment_no;
  // Each folder with the components stored in it: (version, file name).
  std::map<std::string, std::set<std::pair<int16_t, std::string>>> folders;
  for (const ComponentEntry& component : components) {
    if (!IsValidStoredName(component.stored_name)) continue;
    const std::string folder = component.stored_name.substr(0, component.stored_name.find('\\'));
    folders[paths::ToPosix(StoredFilePath(folder))].emplace(component.version_no,
                                                            FileOfStoredName(component.stored_name));
  }
  for (const auto& [path, stored] : folders) {
    const files::HeldFolder folder = files::HeldFolder::Open(path);
    if (!folder.IsOpen()) continue;
    for (const LeftStaging& left : StagingsOfAttachment(folder, document, attachment))
      FinishStaging(folder, left, stored.count({left.version, left.file}) != 0);
  }
}

void PauseAtCheckInStep(const char* step) {
  if (!std::getenv("BREVWIN_TEST_CONTROL")) return;
  const char* pause = std::getenv("BREVWIN_CHECK_IN_PAUSE");
  if (pause && std::strcmp(pause, step) == 0) raise(SIGSTOP);
}

}  // namespace brev::attachments
