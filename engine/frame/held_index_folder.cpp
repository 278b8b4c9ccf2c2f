/*
 * Keeps a single process-wide slot for the held index folder and answers path questions from it. A
 * hold moves the slot's former value into itself and puts a duplicate of the given descriptor
 * there, and its destructor moves the former value back, so nested holds must end in reverse
 * order. The lookups compare path text only.
 */
#include "engine/frame/held_index_folder.h"

#include <utility>

#include "engine/frame/files.h"
#include "engine/frame/host_path.h"

namespace brev::engine {

namespace {

Own_Folder& Held() {
  static Own_Folder held;
  return held;
}

std::string Without_Closing_Slash(const std::string& path) {
  // A lone "/" stays, so the root does not become an empty path.
  std::string bare = path;
  while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  return bare;
}

}  // namespace

Index_Folder_Hold::Index_Folder_Hold(int fd) : previous_(std::move(Held())) {
  Held() = Own_Folder::Duplicate(fd, files::HeldFolder::RealPathOf(fd));
}

Index_Folder_Hold::~Index_Folder_Hold() { Held() = std::move(previous_); }

const Own_Folder* Held_Index_Folder() { return Held().Is_Open() ? &Held() : nullptr; }

const Own_Folder* Index_Folder_Holding(const std::string& host_path, std::string& name) {
  const Own_Folder* held = Held_Index_Folder();
  if (held == nullptr) return nullptr;
  const std::string& folder = held->Held().Path();
  // The slash test stops a sibling with the same prefix: for "/data/ix", "/data/ix/A.DAT" yields
  // "A.DAT", while "/data/ix2/A" has '2' at index 8 and fails.
  if (host_path.size() <= folder.size() + 1 || host_path.compare(0, folder.size(), folder) != 0 ||
      host_path[folder.size()] != '/')
    return nullptr;
  const std::string last = host_path.substr(folder.size() + 1);
  if (last.find('/') != std::string::npos || last == "." || last == "..") return nullptr;
  name = last;
  return held;
}

bool Is_Held_Index_Folder(const std::string& host_path) {
  const Own_Folder* held = Held_Index_Folder();
  return held != nullptr && Without_Closing_Slash(host_path) == held->Held().Path();
}

std::string Index_Folder_Name() {
  const Own_Folder* held = Held_Index_Folder();
  return held != nullptr ? Folder_Name_Of(held->Held().Path()) : Current_Directory();
}

std::string Index_File_Path(std::string_view name) { return Host_Path(Index_Folder_Name() + std::string(name)); }

}  // namespace brev::engine
