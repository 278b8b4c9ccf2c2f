/*
 * Load stamps the file and answers from the map when the stamp matches; otherwise it reads and
 * parses with the mutex released, then stamps the file again to decide whether to keep the result.
 * The mutex guards the map and the use counter. Documents are const and shared, so one dropped
 * from the map stays valid for callers that still hold it.
 */
#include "inifile/document_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "inifile/file_update.h"

namespace brev::inifile {

namespace {

long long Nanoseconds(const timespec& time) { return time.tv_sec * 1'000'000'000LL + time.tv_nsec; }

}  // namespace

bool DocumentCache::StampOf(const std::string& path, Stamp& stamp) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  stamp = {static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino),
           static_cast<long long>(status.st_size), Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim)};
  return true;
}

bool DocumentCache::Settled(const Stamp& stamp) const {
  const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(now_().time_since_epoch()).count();
  return now - std::max(stamp.modified_ns, stamp.changed_ns) > settle_ns_;
}

std::shared_ptr<const IniDocument> DocumentCache::Load(const std::string& path) {
  static const auto kEmpty = std::make_shared<const IniDocument>(IniDocument::Parse(""));
  Stamp before;
  if (!StampOf(path, before)) {
    // No file (or none that can be read as one): nothing to read or keep.
    std::lock_guard lock(mutex_);
    entries_.erase(path);
    return kEmpty;
  }
  {
    std::lock_guard lock(mutex_);
    const auto kept = entries_.find(path);
    if (kept != entries_.end() && kept->second.stamp == before) {
      kept->second.used = ++uses_;
      return kept->second.document;
    }
  }
  const std::optional<std::string> text = ReadWholeFile(path);
  auto document = std::make_shared<const IniDocument>(IniDocument::Parse(text.value_or("")));
  Stamp after;
  // Kept only when the text read is the file the stamp describes, and that
  // file has not been changed lately.
  const bool keep = text && StampOf(path, after) && after == before && Settled(before);
  std::lock_guard lock(mutex_);
  if (!keep) {
    entries_.erase(path);
    return document;
  }
  // A path already in the map is overwritten below, so no other entry has to make room for it.
  if (entries_.size() >= capacity_ && !entries_.contains(path)) {
    const auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                         [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    // With a capacity of 0 the map is empty here and min_element returns end, which must not be
    // erased.
    if (oldest != entries_.end()) entries_.erase(oldest);
  }
  if (capacity_ > 0) entries_[path] = Entry{before, document, ++uses_};
  return document;
}

void DocumentCache::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace brev::inifile
