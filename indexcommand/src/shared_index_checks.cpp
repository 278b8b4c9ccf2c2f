#include "indexcommand/shared_index_checks.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

namespace brev::indexcommand {

SharedIndexChecks::SharedIndexChecks(IndexReaders readers, std::function<void(const std::string&)> passed_over)
    : readers_(std::move(readers)), passed_over_(std::move(passed_over)) {}

bool SharedIndexChecks::PassedOver(const std::string& name, const std::string& why) {
  passed_over_("Passed over " + name + ": " + why + " (the index is shared with " + readers_.Who() + ")");
  return false;
}

std::string SharedIndexChecks::WhyNotInFolder(const std::string& name, const std::string& path) {
  if (!folder_open_.why.empty()) return folder_open_.why;
  struct stat entry {};
  if (::fstatat(folder_open_.file.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
    return readers_.WhyNotReadable(path);
  // A link is walked whole: where it leads has folders of its own.
  if (S_ISLNK(entry.st_mode)) return readers_.WhyNotReadable(path);
  if (!S_ISREG(entry.st_mode)) return "it is not a file";
  if (!readers_.Allowed(entry, -1, folder_open_.file.get(), name, S_IRGRP, S_IROTH))
    return "the file is not readable by " + readers_.Who();
  return "";
}

bool SharedIndexChecks::Listed(const std::string& name, const std::string& found_at) {
  std::string why;
  const std::size_t slash = found_at.rfind('/');
  if (found_at.empty()) {
    why = "there is no file of that name";
  } else if (slash == std::string::npos) {
    why = readers_.WhyNotReadable(found_at);
  } else {
    const std::string folder = slash == 0 ? "/" : found_at.substr(0, slash);
    if (folder != folder_) {
      folder_ = folder;
      folder_open_ = readers_.Open(folder, IndexReaders::Kind::kFolder);
    }
    why = WhyNotInFolder(found_at.substr(slash + 1), found_at);
  }
  return why.empty() || PassedOver(name, why);
}

std::string SharedIndexChecks::Hold(const std::string& file) {
  IndexReaders::Opened opened = readers_.Open(file);
  if (!opened.why.empty()) return opened.why;
  HeldFile held;
  held.file = std::move(opened.file);
  held.pin = paths::PinnedFile(file, held.file.get());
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
