#include "engine/query/stores/store_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "engine/frame/errors.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"

namespace brev::engine {

bool Replace_File_Contents(const std::string& path, std::string_view bytes) {
  const std::string target = Host_Path(path);
  std::vector<char> temporary(target.begin(), target.end());
  for (char c : std::string_view(".XXXXXX")) temporary.push_back(c);
  temporary.push_back('\0');
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  // Store files are read by the users of the index, and no one else.
  ok = ok && Set_New_File_Mode(fd, target) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = std::rename(temporary.data(), target.c_str()) == 0;
  if (!ok) std::remove(temporary.data());
  return ok;
}

bool Read_File_Contents(const std::string& path, std::string& bytes) {
  bytes.clear();
  std::FILE* file = std::fopen(Host_Path(path).c_str(), "rb");
  if (file == nullptr) return false;
  char block[8192];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, n);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

namespace {

bool Make_Folder(const std::string& folder) {
  if (folder.empty() || Directory_Exists(folder)) return true;
  const std::size_t slash = folder.rfind('\\');
  // A drive ("C:") or a share root has no parent to make.
  if (slash != std::string::npos && slash > 0 && !(slash == 2 && folder[1] == ':'))
    if (!Make_Folder(folder.substr(0, slash))) return false;
  if (slash != std::string::npos && slash + 1 == folder.size()) return true;
  return Make_Folder_With_Mode(Host_Path(folder)) || Directory_Exists(folder);
}

}  // namespace

bool Ensure_Directory_Path(const std::string& path) {
  std::string folder = path;
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  const bool ok = Make_Folder(folder);
  if (!ok) Raise_Error(kErrorInterrupted, "Cannot create directory " + path);
  Set_Abort_Flag(0);
  return ok;
}

}  // namespace brev::engine
