/*
 * Looks at, copies, creates, lists and removes files by the program's own paths, each first mapped
 * by paths::ToPosix. An empty mapping means that the path has no place on this system, and every
 * function then answers false, -1 or an empty list without touching the disk.
 */
#include "files/files.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "codepage/codepage.h"
#include "paths/paths.h"

namespace brev::files {

namespace fs = std::filesystem;

namespace {

// The status of what stands at the path; not_found when the map can't place it.
fs::file_status StatusOf(std::string_view path) {
  const std::string posix = paths::ToPosix(path);
  if (posix.empty()) return fs::file_status(fs::file_type::not_found);
  std::error_code ignored;
  // Links are followed: one to a file counts as a file, a dangling one as nothing.
  return fs::status(posix, ignored);
}

}  // namespace

bool IsFile(std::string_view path) { return fs::is_regular_file(StatusOf(path)); }

bool IsFolder(std::string_view path) { return fs::is_directory(StatusOf(path)); }

bool Exists(std::string_view path) { return fs::exists(StatusOf(path)); }

bool Kill(std::string_view path) {
  // unlink removes a link itself, not what it points to, and refuses a folder.
  const std::string posix = paths::ToPosix(path);
  return !posix.empty() && ::unlink(posix.c_str()) == 0;
}

bool FileCopy(std::string_view source, std::string_view target, std::error_code* reason) {
  const std::string from = paths::ToPosix(source);
  const std::string to = paths::ToPosix(target);
  // Stands as the reason when either path cannot be mapped; cleared before the copy is tried.
  std::error_code error = std::make_error_code(std::errc::no_such_file_or_directory);
  if (!from.empty() && !to.empty()) {
    error.clear();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  }
  if (reason != nullptr) *reason = error;
  return !error;
}

bool MkDir(std::string_view path) {
  const std::string posix = paths::ToPosix(path);
  if (posix.empty()) return false;
  std::error_code ignored;
  fs::create_directories(posix, ignored);
  // Asked of the disk, since create_directories returns false for a folder that already exists.
  return fs::is_directory(posix, ignored);
}

int64_t FileLen(std::string_view path) {
  const std::string posix = paths::ToPosix(path);
  std::error_code error;
  // -1 keeps a missing file or a folder apart from an empty file, which gives 0.
  if (posix.empty() || !fs::is_regular_file(posix, error)) return -1;
  const auto size = fs::file_size(posix, error);
  return error ? -1 : static_cast<int64_t>(size);
}

std::vector<std::string> Dir(std::string_view folder, Entries which) {
  std::vector<std::string> names;
  const std::string posix = paths::ToPosix(folder);
  if (posix.empty()) return names;
  std::error_code error;
  // A folder that cannot be opened gives an iterator already at its end, hence an empty list.
  // Names come in the disk's order, unsorted.
  for (const auto& entry : fs::directory_iterator(posix, error)) {
    std::error_code ignored;
    const bool wanted = which == Entries::Folders ? entry.is_directory(ignored) : entry.is_regular_file(ignored);
    if (wanted) names.push_back(codepage::Utf8ToCp1252(entry.path().filename().string()));
  }
  return names;
}

}  // namespace brev::files
