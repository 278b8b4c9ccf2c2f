#include "indexcommand/shared_index_checks.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace brev::indexcommand {

namespace {

// Folders kept open with their chains checked: a scan goes folder by folder,
// and a document's files (a table and its memo) lie side by side.
constexpr std::size_t kFoldersKept = 16;
// Files read and found readable, kept open for the next document read from
// them: the records of a table, the members of an archive, the messages of a
// mail file.
constexpr std::size_t kFilesKept = 4;

}  // namespace

SharedIndexChecks::SharedIndexChecks(IndexReaders readers, std::function<void(const std::string&)> passed_over)
    : readers_(std::move(readers)), passed_over_(std::move(passed_over)) {}

bool SharedIndexChecks::PassedOver(const std::string& name, const std::string& why) {
  passed_over_("Passed over " + name + ": " + why + " (the index is shared with " + readers_.Who() + ")");
  return false;
}

const IndexReaders::Opened& SharedIndexChecks::CheckedFolder(const std::string& path) {
  const auto kept = std::find_if(folders_.begin(), folders_.end(),
                                 [&path](const CheckedFolderEntry& entry) { return entry.path == path; });
  if (kept != folders_.end()) {
    std::rotate(folders_.begin(), kept, kept + 1);
  } else {
    if (folders_.size() == kFoldersKept) folders_.pop_back();
    folders_.insert(folders_.begin(), CheckedFolderEntry{path, readers_.Open(path, IndexReaders::Kind::kFolder)});
  }
  return folders_.front().opened;
}

IndexReaders::Opened SharedIndexChecks::OpenChecked(const std::string& path, bool open,
                                                    const struct stat* as_walked) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? "" : path.substr(slash + 1);
  if (slash == std::string::npos || name.empty() || name == "." || name == "..") return readers_.Open(path);
  const IndexReaders::Opened& folder = CheckedFolder(slash == 0 ? "/" : path.substr(0, slash));
  if (!folder.why.empty()) return {ipcstore::UniqueFd(), folder.why};
  ipcstore::UniqueFd file;
  struct stat entry {};
  if (as_walked != nullptr && !open) entry = *as_walked;
  const bool looked_at =
      open ? (file = ipcstore::UniqueFd(::openat(folder.file.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC))) &&
                 ::fstat(file.get(), &entry) == 0
           : as_walked != nullptr || ::fstatat(folder.file.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
  // A link is walked whole, where it leads has folders of its own; so is a
  // name that cannot be looked at here, for the walk's own words.
  if (!looked_at || S_ISLNK(entry.st_mode)) return readers_.Open(path);
  if (!S_ISREG(entry.st_mode)) return {ipcstore::UniqueFd(), "it is not a file"};
  if (!readers_.Allowed(entry, file ? file.get() : -1, folder.file.get(), name, S_IRGRP, S_IROTH))
    return {ipcstore::UniqueFd(), "the file is not readable by " + readers_.Who()};
  return {std::move(file), ""};
}

bool SharedIndexChecks::Listed(const std::string& name, const std::string& found_at, const struct stat* as_walked) {
  // The documents of one file (a table's records, an archive's members)
  // are listed one after another: the file is judged once for them.
  if (found_at.empty()) return PassedOver(name, "there is no file of that name");
  if (found_at != last_listed_.first) last_listed_ = {found_at, OpenChecked(found_at, false, as_walked).why};
  return last_listed_.second.empty() || PassedOver(name, last_listed_.second);
}

std::string SharedIndexChecks::Hold(const std::string& file) {
  HeldFile held;
  const auto kept = std::find_if(files_.begin(), files_.end(),
                                 [&file](const KeptFile& entry) { return entry.path == file; });
  if (kept != files_.end()) {
    held.file = kept->file;
  } else {
    IndexReaders::Opened opened = OpenChecked(file, true);
    if (!opened.why.empty()) return opened.why;
    held.file = std::make_shared<const ipcstore::UniqueFd>(std::move(opened.file));
    if (files_.size() == kFilesKept) files_.pop_back();
    files_.insert(files_.begin(), KeptFile{file, held.file});
  }
  held.pin = paths::PinnedFile(file, held.file->get());
  held_.push_back(std::move(held));
  return "";
}

bool SharedIndexChecks::Reading(const std::string& name, const std::string& file) {
  ReadEnded();
  if (before_first_read_) std::exchange(before_first_read_, nullptr)();
  reading_ = name;
  if (file.empty()) return PassedOver(name, "there is no file of that name");
  const std::string why = Hold(file);
  return why.empty() || PassedOver(name, why);
}

bool SharedIndexChecks::AlsoReading(const std::string& file) {
  const std::string why = Hold(file);
  return why.empty() || PassedOver(reading_, "it is read with " + file + ", and " + why);
}

void SharedIndexChecks::ReadEnded() {
  reading_.clear();
  held_.clear();
}

}  // namespace brev::indexcommand
