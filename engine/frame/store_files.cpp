#include "engine/frame/store_files.h"

#include <optional>
#include <utility>

#include "engine/frame/errors.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/frame/input_file.h"

namespace brev::engine {

bool Replace_File_Contents(const std::string& path, std::string_view bytes) {
  // Store files are read by the users of the index, and no one else.
  return Replace_Whole_File(Host_Path(path), bytes);
}

bool Read_File_Contents(const std::string& path, std::string& bytes) {
  std::optional<std::string> read = Read_Plain_File(Host_Path(path));
  bytes = read ? std::move(*read) : std::string();
  return read.has_value();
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
