// The swap record is a text file of "side-name target-name" lines, written
// under a temporary name and renamed so that it exists either whole or not
// at all.
#include "engine/frame/index_swap.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <string_view>

#include "engine/frame/file_modes.h"
#include "engine/frame/host_path.h"
#include "engine/frame/own_files.h"
#include "engine/frame/test_stop_points.h"

namespace brev::engine {

namespace {

constexpr std::array<std::string_view, 3> kExtensions = {".IXA", ".IXB", ".IXC"};
constexpr char kSwapTemporary[] = "TARQ.SW$";

bool Sync_Path(const std::string& host_path, int flags) {
  const int fd = ::open(host_path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

bool Host_File_Exists(const std::string& host_path) { return ::access(host_path.c_str(), F_OK) == 0; }

void Sync_Folder(const std::string& folder) { Sync_Path(Host_Path(folder.empty() ? "." : folder), O_RDONLY | O_DIRECTORY); }

}  // namespace

bool Sync_Host_File(const std::string& engine_path) { return Sync_Path(Host_Path(engine_path), O_RDONLY); }

bool Swap_In_Side_Files(const std::string& folder) {
  std::string record;
  for (const std::string_view ext : kExtensions)
    record += std::string(kSideIndexBase) + std::string(ext) + " TARQ" + std::string(ext) + "\r\n";
  if (!Replace_File_Through(Host_Path(folder + kSwapTemporary), Host_Path(folder + kSwapRecordName), record))
    return false;
  Sync_Folder(folder);
  return Finish_Index_Swap(folder);
}

bool Finish_Index_Swap(const std::string& folder) {
  const std::string record = Host_Path(folder + kSwapRecordName);
  std::ifstream in(record, std::ios::binary);
  if (!in) return true;
  std::string side, target;
  bool complete = true;
  while (in >> side >> target) {
    // Only the names this module writes are honoured: the record never
    // points a rename outside the index folder.
    if (side.rfind(kSideIndexBase, 0) != 0 || target.rfind("TARQ.", 0) != 0) continue;
    const std::string from = Host_Path(folder + side);
    if (Host_File_Exists(from) && !Rename_Own_File(from, Host_Path(folder + target))) complete = false;
    Test_Stop_Point(kStopBetweenRenames);
  }
  in.close();
  Sync_Folder(folder);
  if (!complete) return false;  // the record stays for the next open
  Remove_Own_File(record);
  Sync_Folder(folder);
  return true;
}

void Remove_Stray_Side_Files(const std::string& folder) {
  if (Host_File_Exists(Host_Path(folder + kSwapRecordName))) return;
  for (const std::string_view ext : kExtensions) Remove_Own_File(Host_Path(folder + kSideIndexBase + std::string(ext)));
  for (const char* ext : {kSideBlockWorkExtension, kSideCatalogueWorkExtension})
    Remove_Own_File(Host_Path(folder + kSideIndexBase + ext));
  Remove_Own_File(Host_Path(folder + kSwapTemporary));
}

}  // namespace brev::engine
