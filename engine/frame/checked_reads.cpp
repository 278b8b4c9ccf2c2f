#include "engine/frame/checked_reads.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/frame/host_path.h"
#include "paths/pinned_files.h"
#include "paths/private_folder.h"

namespace brev::engine {

namespace {

constexpr std::int32_t kBeforeRead = 2;
constexpr std::int32_t kReadEnded = 3;
constexpr std::int32_t kFurtherFile = 4;

// The document an indexing run reads, while it reads it, and whether the
// host was asked about it; one host checks the reads of a process at a time.
struct CheckedRead {
  bool reading = false;
  bool running = false;  // the host checks this read
  // Host paths read without asking again: the run's own files, and files the
  // host let be read without pinning them.
  std::vector<std::string> passed;
  bool Passed(const std::string& path) const { return std::find(passed.begin(), passed.end(), path) != passed.end(); }
  // The names opened in this read, and the host path each reads as (for a
  // checked read, the names the host let be read): a reader opens a
  // document's files again and again (a table for each record, an archive
  // for each look at its member), and a name is looked up without case,
  // folder by folder, each time it becomes a path.
  std::vector<std::pair<std::string, std::string>> resolved;
  const std::string* Resolved(std::string_view windows_name) const {
    for (const auto& [name, path] : resolved)
      if (name == windows_name) return &path;
    return nullptr;
  }
  const std::string& Remember(std::string_view windows_name, std::string path) {
    return resolved.emplace_back(std::string(windows_name), std::move(path)).second;
  }
  // Remembers the name the host let be read at `path`; the path it reads as.
  const std::string& Check_Passed(std::string_view windows_name, const std::string& path) {
    // Where the host pinned the name it checked, the name reads as that file.
    std::string reads_as = paths::PinnedOr(path);
    if (!paths::IsPinnedPath(reads_as)) passed.push_back(reads_as);
    return Remember(windows_name, std::move(reads_as));
  }
};

CheckedRead& Current_Read() {
  static CheckedRead read;
  return read;
}

// The hook's text: the name as a length-prefixed text, then the POSIX path
// NUL-ended after it.
std::int16_t Ask_Host(std::int32_t code, std::string_view name, const std::string& posix_path) {
  std::vector<std::uint8_t> text(1 + 255 + posix_path.size() + 1, 0);
  const std::size_t length = std::min<std::size_t>(name.size(), 255);
  text[0] = static_cast<std::uint8_t>(length);
  std::memcpy(text.data() + 1, name.data(), length);
  std::memcpy(text.data() + 1 + length, posix_path.data(), posix_path.size());
  return Indexing_Read_Check()(code, text.data());
}

}  // namespace

Host_Read_Check& Indexing_Read_Check() {
  static Host_Read_Check check = nullptr;
  return check;
}

bool Begin_Checked_Read(const std::string& name, const std::string& file) {
  End_Checked_Read();
  CheckedRead& read = Current_Read();
  read.reading = true;
  if (Indexing_Read_Check() == nullptr) return true;
  read.running = true;
  const std::string path = file.empty() ? std::string() : Host_Path(file);
  if (Ask_Host(kBeforeRead, name, path) == 0) return false;
  if (!path.empty()) read.Check_Passed(file, path);
  return true;
}

void End_Checked_Read() {
  CheckedRead& read = Current_Read();
  read.reading = false;
  read.resolved.clear();
  if (!std::exchange(read.running, false)) return;
  read.passed.clear();
  if (Indexing_Read_Check() != nullptr) Ask_Host(kReadEnded, "", "");
}

bool Checked_Read_Running() { return Current_Read().running; }

std::string Document_Read_Path(std::string_view windows_name) {
  CheckedRead& read = Current_Read();
  if (read.reading)
    if (const std::string* known = read.Resolved(windows_name)) return *known;
  std::string path = Host_Path(windows_name);
  if (!read.running) return read.reading && !path.empty() ? read.Remember(windows_name, std::move(path)) : path;
  if (path.empty() || paths::IsPinnedPath(path) || read.Passed(path)) return path;
  if (Indexing_Read_Check() == nullptr || Ask_Host(kFurtherFile, "", path) == 0) return {};
  return read.Check_Passed(windows_name, path);
}

std::string Checked_Read_Work_Folder() { return paths::UserTempFolder(); }

void Made_For_Reading(std::string_view windows_name) {
  CheckedRead& read = Current_Read();
  if (read.running) read.passed.push_back(Host_Path(windows_name));
}

}  // namespace brev::engine
