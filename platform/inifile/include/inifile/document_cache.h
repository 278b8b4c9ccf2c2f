// Parsed settings files kept between reads. Every read still looks at the
// file (one stat): the kept copy answers only while the file is the very one
// it was read from (device, inode, size, modification and change times), so a
// change by this or another process is seen at the next read. A file changed
// lately is read afresh each time: its times may not move on a second change
// made within the file system's clock tick.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "inifile/ini_document.h"

namespace brev::inifile {

class DocumentCache {
 public:
  // The time of day, on the clock of the files' times; tests move it on
  // instead of waiting for a file to settle.
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // Keeps at most `capacity` files; the one used longest ago goes first. A
  // file is kept once `settle` has passed since its last change.
  explicit DocumentCache(std::size_t capacity, std::chrono::nanoseconds settle = std::chrono::seconds(2),
                         Clock now = std::chrono::system_clock::now)
      : capacity_(capacity), settle_ns_(settle.count()), now_(std::move(now)) {}

  // The file's document; an empty one when it is missing or cannot be read.
  std::shared_ptr<const IniDocument> Load(const std::string& path);
  void Clear();

 private:
  struct Stamp {
    unsigned long long device = 0, inode = 0;
    long long size = 0, modified_ns = 0, changed_ns = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Entry {
    Stamp stamp;
    std::shared_ptr<const IniDocument> document;
    unsigned long long used = 0;
  };
  static bool StampOf(const std::string& path, Stamp& stamp);
  bool Settled(const Stamp& stamp) const;

  const std::size_t capacity_;
  const long long settle_ns_;
  const Clock now_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  unsigned long long uses_ = 0;
};

}  // namespace brev::inifile
