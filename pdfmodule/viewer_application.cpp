// The viewer application and the plug-in's installation. Paths of the
// file-type table are Windows paths; files are reached through the path layer.
#include "pdfmodule/viewer_application.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "paths/paths.h"
#include "process/process.h"
#include "pdfmodule/plugin_request.h"
#include "pdfmodule/text_library.h"
#include "versioninfo/versioninfo.h"
#include "viewerlink/viewer_link.h"
#include "winmsg/messages.h"

namespace brev::pdfmodule {
namespace {

// Empty means not known yet, so a search that found nothing is repeated on the next call.
std::string g_viewer_application;
std::string g_module_folder;
bool g_module_folder_known = false;

// Changes ASCII letters only, so the result does not depend on the locale.
std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Asks the file-type table about a fresh, empty ".PDF" file of a private
// folder of ours; the file and the folder go on every path.
std::string AskFileTypeTable() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pemrick.XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so pattern then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) return {};
  const std::string folder = pattern;
  std::string found;
  std::string made = folder + "/DAZ" + std::to_string(getpid()) + ".tmp";
  int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    close(fd);
    // Swaps the four characters of ".tmp" for ".PDF": DAZ4711.tmp becomes DAZ4711.PDF.
    std::string pdf = made.substr(0, made.size() - 4) + ".PDF";
    if (std::rename(made.c_str(), pdf.c_str()) == 0) {
      std::string windows = paths::ToWindows(pdf);
      std::string program;
      std::string folder_windows = paths::ToWindows(folder);
      // As with the Windows call of this name, results up to 32 are errors.
      if (!windows.empty() && process::FindExecutable(windows, folder_windows, &program) > 32) found = program;
    }
  }
  // The error code overload keeps a failed clean-up from throwing; the answer already found is
  // still returned.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::size_t begin = found.find_first_not_of(' ');
  std::size_t end = found.find_last_not_of(' ');
  return begin == std::string::npos ? std::string() : found.substr(begin, end - begin + 1);
}

}  // namespace

std::string Find_Viewer_Application() {
  if (g_viewer_application.empty()) g_viewer_application = AskFileTypeTable();
  return g_viewer_application;
}

// Ends with a backslash whenever it is not empty: "C:\Viewer\app.exe" gives "C:\Viewer\" and
// "C:app.exe" gives "C:\".
std::string Viewer_Folder() {
  std::string application = Find_Viewer_Application();
  std::size_t separator = application.find_last_of("\\/:");
  if (separator == std::string::npos) return {};
  std::string folder = application.substr(0, separator + 1);
  if (folder.back() == '/') folder.back() = '\\';
  if (folder.back() == ':') folder += '\\';
  return folder;
}

std::string Module_Folder() {
  if (!g_module_folder_known) {
    // Made absolute once and kept, so a later change of the working directory does not move it.
    g_module_folder = std::filesystem::absolute(Own_Folder()).string() + "/";
    g_module_folder_known = true;
  }
  return g_module_folder;
}

void Clear_Viewer_Paths() {
  g_viewer_application.clear();
  g_module_folder.clear();
  g_module_folder_known = false;
}

void Use_Module_Folder(std::string posix_folder) {
  g_module_folder = std::move(posix_folder);
  g_module_folder_known = true;
}

bool Start_Viewer_Application() {
  std::string application = Find_Viewer_Application();
  if (application.empty()) return false;
  // A program that already runs is not started again, and its idle state is not waited for.
  if (process::IsProgramRunning(application)) return true;
  int32_t pid = 0;
  if (process::StartProgramInItsFolder(application, winmsg::SW_SHOWMINIMIZED, &pid) != process::kStarted) {
    return false;
  }
  return process::WaitForInputIdle(pid, Link_Timing().input_idle_ms);
}

// Returns 0 when no version can be read, which compares as older than any real version.
std::uint64_t File_Version(const std::string& posix_path) {
  uint32_t handle = 0;
  uint32_t size = versioninfo::GetFileVersionInfoSize(posix_path.c_str(), &handle);
  if (size == 0) return 0;
  std::vector<char> block(size);
  if (!versioninfo::GetFileVersionInfo(posix_path.c_str(), handle, size, block.data())) return 0;
  void* value = nullptr;
  uint32_t length = 0;
  if (!versioninfo::VerQueryValue(block.data(), "\\", &value, &length) ||
      length != sizeof(versioninfo::VS_FIXEDFILEINFO)) {
    return 0;
  }
  versioninfo::VS_FIXEDFILEINFO fixed;
  // Copied out because the block is a plain char buffer with no promise of suitable alignment.
  std::memcpy(&fixed, value, sizeof fixed);
  return static_cast<std::uint64_t>(fixed.dwFileVersionMS) << 32 | fixed.dwFileVersionLS;
}

// Succeeds without copying when the installed plug-in is at least as new as the module's own.
bool Install_Viewer_PlugIn() {
  const std::string file_name = LowerCase(viewerlink::kPluginFileName);
  std::string target = paths::ToPosix(Viewer_Folder() + std::string(viewerlink::kPluginFolderName) + "\\" + file_name);
  std::string source = Module_Folder() + file_name;
  if (target.empty()) return false;
  if (File_Version(target) >= File_Version(source)) return true;

  std::string folder = target.substr(0, target.find_last_of('/') + 1);
  // The temporary file sits in the target's folder, so the rename stays within one file system and
  // replaces the plug-in in one step; a half-written copy never bears its name.
  std::string fresh = folder + ".fennick.XXXXXX";
  int out = mkstemp(fresh.data());
  if (out < 0) return false;
  bool copied = false;
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in >= 0) {
    copied = true;
    char buffer[65536];
    for (ssize_t n; (n = read(in, buffer, sizeof buffer)) != 0;) {
      // A short write counts as failure, just like a read error.
      if (n < 0 || write(out, buffer, static_cast<std::size_t>(n)) != n) {
        copied = false;
        break;
      }
    }
    close(in);
  }
  // mkstemp creates the file readable by its owner alone, hence the new mode. The data is flushed
  // to disk before the rename makes it visible.
  copied = copied && fchmod(out, 0755) == 0 && fsync(out) == 0;
  close(out);
  if (copied && std::rename(fresh.c_str(), target.c_str()) == 0) return true;
  // Reached when copying or renaming failed: the temporary file goes and the installed plug-in
  // stays as it was.
  unlink(fresh.c_str());
  return false;
}

}  // namespace brev::pdfmodule
