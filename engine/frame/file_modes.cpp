#include "engine/frame/file_modes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace brev::engine {

namespace {

bool Folder_Shares_Its_Group(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : host_path.substr(0, slash);
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISGID) != 0;
}

}  // namespace

mode_t New_File_Mode(const std::string& host_path) { return Folder_Shares_Its_Group(host_path) ? 0660 : 0600; }

mode_t New_Folder_Mode(const std::string& host_path) {
  return Folder_Shares_Its_Group(host_path) ? 02770 : 0700;
}

int Open_Or_Create_File(const std::string& host_path, int flags) {
  flags &= ~(O_CREAT | O_EXCL);
  // Made here (O_EXCL tells), the file gets its mode before anyone may open
  // it; fchmod because the umask may have taken the group's bits.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const mode_t mode = New_File_Mode(host_path);
    int fd = ::open(host_path.c_str(), flags | O_CREAT | O_EXCL, mode);
    if (fd >= 0) {
      if (::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(host_path.c_str());
        errno = error;
        return -1;
      }
      return fd;
    }
    if (errno != EEXIST) return -1;
    fd = ::open(host_path.c_str(), flags);
    // Removed between the two opens: make it again.
    if (fd >= 0 || errno != ENOENT) return fd;
  }
  return -1;
}

bool Make_Folder_With_Mode(const std::string& host_path) {
  const mode_t mode = New_Folder_Mode(host_path);
  if (::mkdir(host_path.c_str(), mode & 0777) != 0) return false;
  return ::chmod(host_path.c_str(), mode) == 0;
}

bool Make_Folder_Path(const std::string& host_path) {
  struct stat info {};
  if (::stat(host_path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const std::size_t slash = host_path.find_last_not_of('/') == std::string::npos
                                ? std::string::npos
                                : host_path.rfind('/', host_path.find_last_not_of('/'));
  if (slash != std::string::npos && slash > 0 && !Make_Folder_Path(host_path.substr(0, slash))) return false;
  return Make_Folder_With_Mode(host_path) || (errno == EEXIST && ::stat(host_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
}

std::ofstream Open_Output_File(const std::string& host_path, std::ios::openmode mode) {
  const int fd = Open_Or_Create_File(host_path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    std::ofstream failed;
    failed.setstate(std::ios::failbit);
    return failed;
  }
  ::close(fd);
  return std::ofstream(host_path, mode | std::ios::out);
}

bool Set_New_File_Mode(int fd, const std::string& host_path) { return ::fchmod(fd, New_File_Mode(host_path)) == 0; }

}  // namespace brev::engine
