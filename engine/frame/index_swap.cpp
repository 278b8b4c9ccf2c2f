// The swap record is a text file of "side-name target-name" lines, written
// under a temporary name and renamed so that it exists either whole or not
// at all.
#include "engine/frame/index_swap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/frame/control_files.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/host_path.h"
#include "engine/frame/own_files.h"
#include "engine/frame/own_folder.h"
#include "engine/frame/test_stop_points.h"

namespace brev::engine {

namespace {

constexpr std::array<std::string_view, 3> kExtensions = {".IXA", ".IXB", ".IXC"};
constexpr char kSwapTemporary[] = "TARQ.SW$";

std::string Host_Base_Name(const std::string& host_path) { return host_path.substr(host_path.rfind('/') + 1); }

// One of the renames Swap_In_Side_Files writes, exactly.
bool Is_Rebuild_Rename(const std::string& side, const std::string& target) {
  for (const std::string_view ext : kExtensions)
    if (side == std::string(kSideIndexBase) + std::string(ext) && target == "TARQ" + std::string(ext)) return true;
  return false;
}

void Sync_Folder(const std::string& folder) { Sync_Own_File(Host_Path(folder.empty() ? "." : folder), O_DIRECTORY); }

}  // namespace

bool Sync_Host_File(const std::string& engine_path) { return Sync_Own_File(Host_Path(engine_path), 0); }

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
  // The record is read like any control file: whoever could write it, only
  // the renames the rebuild writes are made, each of one name over another in
  // the folder held while it was read, checked before any name becomes a path.
  const Control_File record = Control_File::Read(folder + kSwapRecordName);
  if (!record.Found()) return true;
  const int held = record.Held()->fd();
  const std::string folder_host = Host_Path(folder.empty() ? "." : folder);
  std::istringstream words(record.Text());
  std::string side, target;
  bool complete = true;
  while (words >> side >> target) {
    if (!Is_Rebuild_Rename(side, target)) {
      record.Refuse("a rename", "\"" + side + " " + target + "\" is not one of the rebuild's own in its folder");
      continue;
    }
    const std::string from = Host_Base_Name(Host_Path(folder + side));
    if (::faccessat(held, from.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0 &&
        !Rename_Own_File_At(held, from, Host_Base_Name(Host_Path(folder + target)), folder_host))
      complete = false;
    Test_Stop_Point(kStopBetweenRenames);
  }
  Sync_Folder(folder);
  if (!complete) return false;  // the record stays for the next open
  Remove_Own_File_At(held, Host_Base_Name(Host_Path(record.Engine_Path())), folder_host);
  Sync_Folder(folder);
  return true;
}

void Remove_Stray_Side_Files(const std::string& folder) {
  // At the index folder's descriptor: each name is looked at there, and only
  // a plain file goes (a link is reported and stays, a folder stays), so that
  // the side files the rebuild then makes exclusively can be made.
  const Own_Folder held = Own_Folder::Open_Named(Host_Path(folder.empty() ? "." : folder));
  if (!held.Is_Open()) return;
  struct stat record {};
  if (::fstatat(held.fd(), kSwapRecordName, &record, AT_SYMLINK_NOFOLLOW) == 0) return;
  std::vector<std::string> strays;
  for (const std::string_view ext : kExtensions) strays.push_back(kSideIndexBase + std::string(ext));
  for (const char* ext : {kSideBlockWorkExtension, kSideCatalogueWorkExtension})
    strays.push_back(kSideIndexBase + std::string(ext));
  strays.push_back(kSwapTemporary);
  for (const std::string& name : strays) {
    struct stat found {};
    if (::fstatat(held.fd(), name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(found.st_mode))
      Report_Link_Refused(held.Path_Of(name));
    else if (S_ISREG(found.st_mode))
      held.Remove_Name(name);
  }
}

}  // namespace brev::engine
