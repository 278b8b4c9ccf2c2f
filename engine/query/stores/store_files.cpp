/*
 * Reads and replaces whole files for the stores and makes the folders they live in. Callers pass
 * engine paths with backslashes, which Host_Path turns into the host's form just before each
 * system call. The file functions report failure by their result alone, while
 * Ensure_Directory_Path also raises an error.
 */
#include "engine/query/stores/store_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "engine/frame/errors.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"

namespace brev::engine {

bool Replace_File_Contents(const std::string& path, std::string_view bytes) {
  const std::string target = Host_Path(path);
  // mkostemp overwrites the six X in place, so this must be a writable string. The new file lies
  // beside its target.
  std::string temporary = target + ".XXXXXX";
  Output_File out(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!out.is_open()) return false;
  // Store files are read by the users of the index, and no one else.
  if (!Set_New_File_Mode(out.fd(), target)) out.setstate(std::ios::failbit);
  return Put_In_Place(out, temporary, target, bytes);
}

bool Read_File_Contents(const std::string& path, std::string& bytes) {
  bytes.clear();
  std::FILE* file = std::fopen(Host_Path(path).c_str(), "rb");
  if (file == nullptr) return false;
  char block[8192];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, n);
  // fread returns 0 at the end and on error alike. After an error, bytes keeps what was read so
  // far.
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
  // The second test accepts a folder that someone else made in the meantime.
  return Make_Folder_With_Mode(Host_Path(folder)) || Directory_Exists(folder);
}

}  // namespace

bool Ensure_Directory_Path(const std::string& path) {
  std::string folder = path;
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  const bool ok = Make_Folder(folder);
  if (!ok) Raise_Error(kErrorInterrupted, "Cannot create directory " + path);
  // Cleared on success and failure alike, so callers must go by the result.
  Set_Abort_Flag(0);
  return ok;
}

}  // namespace brev::engine
