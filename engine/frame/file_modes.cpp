/*
 * Makes, replaces, writes and copies the engine's files, holding each folder by descriptor where
 * it can and acting on a single name inside it. Named files are made exclusively, so a name
 * already taken comes back as EEXIST, and each caller decides whether to open what is there,
 * remove it or fail. New contents for a whole file go through Put_In_Place_At, which writes a
 * temporary file, syncs it and renames it over the target. The opens return -1 with errno, which
 * the retry loops read to choose their next step, so errno has to survive any cleanup on the way.
 */
#include "engine/frame/file_modes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "engine/frame/held_index_folder.h"
#include "engine/frame/own_files.h"
#include "engine/frame/own_folder.h"
#include "files/descriptor_writes.h"
#include "files/held_folder.h"

namespace brev::engine {

namespace {

// The folder the host path names a file in, held (links on its way
// followed, as the runner's path is taken).
files::HeldFolder Folder_Of(const std::string& host_path) {
  std::string name;
  return files::HeldFolder::OfFile(host_path, name);
}

// A new file `name` in `folder` (AT_FDCWD: a host path), made exclusively
// with its mode before anyone may open it (fchmod, because the umask may have
// taken the group's bits); -1 with errno when anything is there already.
int Create_At(int folder, const std::string& name, const std::string& host_path, int flags, mode_t mode) {
  // With O_EXCL the open fails on a name already taken, so the mode set below can only land on a
  // file this call made.
  const int fd = Open_Own_File_At(folder, name, host_path, (flags & ~(O_CREAT | O_EXCL)) | O_CREAT | O_EXCL, mode);
  if (fd >= 0 && ::fchmod(fd, mode) != 0) {
    // close and unlinkat may overwrite errno, so the fchmod error is kept across them. The name is
    // removed because a file left there without its proper mode would be taken for a finished one
    // by the next open.
    const int error = errno;
    ::close(fd);
    ::unlinkat(folder, name.c_str(), 0);
    errno = error;
    return -1;
  }
  return fd;
}

// Opens `name` in `folder`, made first with `mode` when it is missing.
int Open_Or_Create(int folder, const std::string& name, const std::string& host_path, int flags, mode_t mode) {
  // The second open below must accept a file that exists, so both flags come off here; Create_At
  // adds them for itself.
  flags &= ~(O_CREAT | O_EXCL);
  // EEXIST leads to the plain open, and ENOENT from that open leads to another try at making the
  // file. A name that comes and goes in both rounds ends in -1 with ENOENT from the last open.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = Create_At(folder, name, host_path, flags, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
    fd = Open_Own_File_At(folder, name, host_path, flags);
    // Removed between the two opens: make it again.
    if (fd >= 0 || errno != ENOENT) return fd;
  }
  return -1;
}

}  // namespace

mode_t New_File_Mode(const std::string& host_path) { return Folder_Of(host_path).NewFileMode(); }

mode_t New_Folder_Mode(const std::string& host_path) { return Folder_Of(host_path).NewFolderMode(); }

int Create_New_File(const std::string& host_path, int flags) {
  std::string name;
  // Of_File holds the folder open and puts the last part of the path in name, so the creation acts
  // on that folder even if the path leads elsewhere by then.
  const Own_Folder folder = Own_Folder::Of_File(host_path, name);
  return folder.Is_Open() ? folder.Create_File(name, flags) : -1;
}

int Create_New_File_At(int folder, const std::string& name, const std::string& host_path, int flags) {
  return Create_At(folder, name, host_path, flags, files::HeldFolder::NewFileModeIn(folder));
}

int Create_Unnamed_File(const std::string& folder_host_path) {
  // The held index folder is reached at its descriptor, never by its path.
  const Own_Folder* index = Is_Held_Index_Folder(folder_host_path) ? Held_Index_Folder() : nullptr;
  // O_TMPFILE takes a folder where other opens take a file, hence "." at the held descriptor.
  const int fd = index != nullptr ? ::openat(index->fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)
                                  : ::open(folder_host_path.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // These three errors can mean that the kernel or the file system does not support O_TMPFILE, and
  // only they lead to the named file below. Any other failure, such as EACCES, is returned at
  // once.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  // A file system without unnamed files: a fresh name of this process's,
  // made exclusively in the folder held and removed at once.
  const Own_Folder folder = Own_Folder::Open_Named(folder_host_path);
  if (!folder.Is_Open()) return -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Process 4242 tries .brev-4242-0.tmp, then .brev-4242-1.tmp and so on, so a file left by an
    // earlier process of the same number costs only one attempt.
    const std::string name = ".brev-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
    const int made = ::openat(folder.fd(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // The name goes before the descriptor is handed out, which leaves an open file that vanishes
    // when it is closed, just as O_TMPFILE would.
    if (folder.Remove_Made(name, made) && ::fchmod(made, 0600) == 0) return made;
    ::close(made);
    return -1;
  }
  errno = EEXIST;
  return -1;
}

int Open_Or_Create_File(const std::string& host_path, int flags) {
  // AT_FDCWD with the whole path as the name lets the shared helper open by path; the folder is
  // looked up separately, for the mode alone.
  return Open_Or_Create(AT_FDCWD, host_path, host_path, flags, New_File_Mode(host_path));
}

int Open_Or_Create_File_At(int folder, const std::string& name, const std::string& host_path, int flags) {
  return Open_Or_Create(folder, name, host_path, flags, files::HeldFolder::NewFileModeIn(folder));
}

std::string Create_Temporary_File(const std::string& prefix, const std::string& suffix) {
  // mkostemps wants the six X right before the suffix and writes its choice over them in this
  // buffer. Prefix /tmp/TARQ and suffix .TMP give /tmp/TARQXXXXXX.TMP with a suffix length of 4.
  std::string name = prefix + "XXXXXX" + suffix;
  const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

bool Make_Folder_With_Mode(const std::string& host_path) {
  std::string name;
  const Own_Folder parent = Own_Folder::Of_File(host_path, name);
  return parent.Is_Open() && parent.Make_Folder(name).Is_Open();
}

// Calls itself on the path above until it meets something that exists, then makes the folders on
// the way back. For /a/b/c with only /a there, /a/b is made first and c after it.
bool Make_Folder_Path(const std::string& host_path) {
  struct stat info {};
  // stat follows links, so a link to a folder counts as one; a plain file at the name fails the
  // call.
  if (::stat(host_path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  // Trailing slashes are skipped before the separator is sought: in "/a/b//" the last other
  // character is b at index 3, the slash before it is at 2, and the parent is "/a".
  const std::size_t slash = host_path.find_last_not_of('/') == std::string::npos
                                ? std::string::npos
                                : host_path.rfind('/', host_path.find_last_not_of('/'));
  if (slash != std::string::npos && slash > 0 && !Make_Folder_Path(host_path.substr(0, slash))) return false;
  // Another process may make the folder after the stat above, so EEXIST is a success when a folder
  // stands there now.
  return Make_Folder_With_Mode(host_path) || (errno == EEXIST && ::stat(host_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
}

Output_File Open_Output_File(const std::string& host_path, std::ios::openmode mode) {
  // Truncation is tested first, so with both trunc and app the file is replaced and O_APPEND is
  // not used.
  if (mode & std::ios::trunc) return Output_File(Replace_With_New_File(host_path, O_WRONLY));
  return Output_File(Open_Or_Create_File(host_path, O_WRONLY | ((mode & std::ios::app) ? O_APPEND : 0)));
}

int Replace_With_New_File(const std::string& host_path, int flags) {
  std::string name;
  const Own_Folder folder = Own_Folder::Of_File(host_path, name);
  if (!folder.Is_Open()) return -1;
  // Something else may take the name again between the removal and the next creation, so the pair
  // is tried three times at most.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = folder.Create_File(name, flags);
    if (fd >= 0 || errno != EEXIST) return fd;
    // What stands at the name goes as a name (a file another account put
    // there is never written to); a link is refused and stays.
    struct stat found {};
    // Without AT_SYMLINK_NOFOLLOW the stat would describe the link's target and S_ISLNK could not
    // hold.
    if (::fstatat(folder.fd(), name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(found.st_mode)) {
      Report_Link_Refused(host_path);
      errno = ELOOP;
      return -1;
    }
    // ENOENT means that the name went by itself meanwhile, which serves as well as removing it.
    if (!folder.Remove_Name(name) && errno != ENOENT) return -1;
  }
  errno = EEXIST;
  return -1;
}

Output_File Open_New_Output_File(const std::string& host_path) {
  return Output_File(Create_New_File(host_path, O_WRONLY));
}

bool Put_In_Place(Output_File& temporary_file, const std::string& temporary_host_path,
                  const std::string& target_host_path, std::string_view bytes) {
  std::string temporary_name, target_name;
  const Own_Folder folder = Own_Folder::Of_File(temporary_host_path, temporary_name);
  const Own_Folder into = Own_Folder::Of_File(target_host_path, target_name);
  return folder.Is_Open() && into.Is_Open() &&
         Put_In_Place_At(temporary_file, folder, temporary_name, into, target_name, bytes);
}

bool Put_In_Place_At(Output_File& temporary_file, const Own_Folder& folder, const std::string& temporary_name,
                     const Own_Folder& into, const std::string& target_name, std::string_view bytes) {
  const int fd = temporary_file.fd();
  temporary_file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed write marks the stream, so the flush test covers it too. The sync has to come before
  // the rename, or a crash could leave the target name on a file whose bytes never reached the
  // disk.
  const bool replaced = temporary_file.flush() && ::fsync(fd) == 0 &&
                        folder.Rename_Made(temporary_name, fd, into, target_name);
  // Only the file written goes: one another account put under the name stays.
  if (!replaced) folder.Remove_Made(temporary_name, fd);
  temporary_file.close();
  return replaced;
}

bool Replace_File_Through(const std::string& temporary_host_path, const std::string& target_host_path,
                          std::string_view bytes) {
  // The creation that follows is exclusive and would fail on a leftover at this name.
  Remove_Own_File(temporary_host_path);
  Output_File out = Open_New_Output_File(temporary_host_path);
  return Put_In_Place(out, temporary_host_path, target_host_path, bytes);
}

bool Replace_Whole_File(const std::string& target_host_path, std::string_view bytes) {
  std::string name;
  const Own_Folder folder = Own_Folder::Of_File(target_host_path, name);
  if (!folder.Is_Open()) return false;
  // The counter is shared by all threads and raised atomically, so two calls at once get different
  // names, such as index.dat.4242-0 and index.dat.4242-1.
  static std::atomic<unsigned> made{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = name + "." + std::to_string(::getpid()) + "-" + std::to_string(made++);
    const int fd = folder.Create_File(temporary, O_WRONLY);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return false;
    Output_File out(fd);
    // Temporary file and target share one folder, as a rename cannot cross file systems.
    return Put_In_Place_At(out, folder, temporary, folder, name, bytes);
  }
  errno = EEXIST;
  return false;
}

std::error_code Copy_File_Contents(const std::string& source_host_path, const std::string& target_host_path) {
  const auto failed = [] { return std::error_code(errno, std::generic_category()); };
  const int in = ::open(source_host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return failed();
  const int out = Create_New_File(target_host_path, O_WRONLY);
  std::error_code error = out < 0 ? failed() : std::error_code();
  // The code is already stored in error, so a change of errno in this call does no harm.
  if (out < 0 && errno == EEXIST) Refuse_Link_At(target_host_path);
  if (!error && !files::CopyAll(in, out)) error = failed();
  ::close(in);
  // A failed write may show up only at close, so its result counts as part of the copy unless an
  // earlier error is already held.
  if (out >= 0 && ::close(out) != 0 && !error) error = failed();
  return error;
}

bool Set_New_File_Mode(int fd, const std::string& host_path) { return ::fchmod(fd, New_File_Mode(host_path)) == 0; }

}  // namespace brev::engine
