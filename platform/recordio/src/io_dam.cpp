// Direct access: byte ranges of plain files in the file store.
//
// The file store is the folder tree under one root: BREVWIN.INI [DATABASE]
// "FileStoreRoot", or the working directory when that is not set (the same
// base that relative database folders such as "data" resolve against).
// A name with a folder in it is a path in the store; a bare name lies in the
// connection's directory (a relative one taken from the root). Nothing
// outside the root is ever opened.
//
// The block's first int16 is the connection on the way in; the library keeps
// its open-file slot in lib_int16 and a check tag in lib_text32.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "library.h"

namespace brev::recordio {
namespace {

namespace fs = std::filesystem;

struct DirectFile {
  int fd = -1;
  StoreEntry entry;  // the folder it lies in, held open, and its name
  uint32_t tag = 0;
};

std::vector<DirectFile>& DirectFiles() {
  static std::vector<DirectFile> files;
  return files;
}

uint32_t NextTag() {
  static uint32_t counter = static_cast<uint32_t>(getpid()) << 16;
  return ++counter | 1u;
}

DirectFile* Find(const DamControlBlock* block) {
  if (!block) return nullptr;
  uint32_t tag;
  std::memcpy(&tag, block->lib_text32, sizeof tag);
  int slot = block->lib_int16;
  if (slot < 1 || static_cast<size_t>(slot) > DirectFiles().size()) return nullptr;
  DirectFile& file = DirectFiles()[static_cast<size_t>(slot - 1)];
  return file.fd >= 0 && file.tag == tag ? &file : nullptr;
}

void Forget(DamControlBlock* block) {
  block->lib_int16 = 0;
  std::memset(block->lib_text32, 0, sizeof block->lib_text32);
}

fs::path StoreRoot() {
  std::string root = Setting("DATABASE", "FileStoreRoot", "");
  std::error_code error;
  fs::path base = root.empty() ? fs::current_path(error) : fs::path(MapPath(root));
  if (base.empty()) return {};
  return fs::weakly_canonical(base, error);
}

}  // namespace

StoreEntry::~StoreEntry() {
  if (folder >= 0) close(folder);
}

StoreEntry::StoreEntry(StoreEntry&& other) noexcept
    : folder(std::exchange(other.folder, -1)), name(std::move(other.name)), path(std::move(other.path)) {}

StoreEntry& StoreEntry::operator=(StoreEntry&& other) noexcept {
  if (this != &other) {
    if (folder >= 0) close(folder);
    folder = std::exchange(other.folder, -1);
    name = std::move(other.name);
    path = std::move(other.path);
  }
  return *this;
}

mode_t StoreFileMode() { return RecordFileMode(); }

// The name's folder is reached from the root one folder at a time, none of
// them a link (a link inside the store could lead anywhere, and could be
// swapped in between a check of the path and its open); the last name is
// opened, made or removed relative to that folder and never followed.
StoreEntry OpenStoreEntry(short connection_handle, const std::string& folder, const std::string& name,
                          short* status) {
  fs::path root = StoreRoot();
  if (root.empty() || name.empty()) {
    *status = IO_BAD_NAME;
    return {};
  }
  std::string mapped;
  if (!folder.empty()) {
    mapped = MapPath(folder + "\\" + name, root.string());
  } else if (name.find_first_of("/\\") != std::string::npos) {
    mapped = MapPath(name, root.string());
  } else {
    Connection* connection = FindConnection(connection_handle);
    if (!connection) {
      *status = IO_BAD_HANDLE;
      return {};
    }
    // The connection's directory as it was given: a relative one lies below
    // the root like every other relative name here, not below the working
    // directory (which is no part of the store once the root is set).
    std::string directory = connection->directory;
    while (!directory.empty() && (directory.back() == '\\' || directory.back() == '/')) directory.pop_back();
    mapped = MapPath(directory + "\\" + name, root.string());
  }
  auto beneath_root = [&](const fs::path& path) {
    auto [root_end, unused] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return root_end == root.end();
  };
  std::error_code error;
  const fs::path given = fs::path(mapped).lexically_normal();
  const std::string leaf = given.filename().string();
  fs::path full = fs::weakly_canonical(given, error);
  if (mapped.empty() || error || !beneath_root(full) || full == root || leaf.empty() || leaf == "." || leaf == "..") {
    *status = IO_BAD_NAME;
    return {};
  }
  const fs::path parent = fs::canonical(given.parent_path(), error);
  if (error || !fs::is_directory(parent, error)) {
    *status = IO_NO_DIRECTORY;
    return {};
  }
  if (!beneath_root(parent)) {
    *status = IO_BAD_NAME;
    return {};
  }
  StoreEntry entry;
  entry.folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  for (const fs::path& step : parent.lexically_relative(root)) {
    if (entry.folder < 0) break;
    if (step == ".") continue;
    const int next = openat(entry.folder, step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(entry.folder);
    entry.folder = next;
  }
  if (entry.folder < 0) {
    *status = errno == ELOOP || errno == ENOTDIR ? IO_BAD_NAME : IO_NO_DIRECTORY;
    return {};
  }
  entry.name = leaf;
  entry.path = parent / leaf;
  *status = IO_OK;
  return entry;
}

namespace {

// How a direct-access open treats the file: made when missing (and locked
// for this session alone when exclusive), or only read where it is.
enum class DirectOpen { kShared, kExclusive, kExistingForReading };

short OpenDirect(DamControlBlock* block, const std::string& folder, const std::string& name, DirectOpen how) {
  if (!block) return IO_BAD_NAME;
  if (DirectFile* open = Find(block)) {  // an open on an open block starts over
    close(open->fd);
    open->fd = -1;
  }
  Forget(block);
  short status;
  StoreEntry entry = OpenStoreEntry(block->handle, folder, name, &status);
  if (status != IO_OK) return status;
  // A missing file is made new (never through a link that is there), unless
  // it is only to be read: a read makes nothing, and tells it is not there.
  // Nothing waits on a pipe put at the name.
  const bool reading = how == DirectOpen::kExistingForReading;
  int fd = openat(entry.folder, entry.name.c_str(), (reading ? O_RDONLY | O_NONBLOCK : O_RDWR) | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && reading) return IO_NOT_FOUND;
  if (fd < 0 && errno == ENOENT) {
    const mode_t mode = RecordFileMode(entry.folder);
    fd = openat(entry.folder, entry.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) fchmod(fd, mode);  // whatever the umask took away
  }
  if (fd < 0) return errno == EACCES ? IO_READ_ONLY : errno == ELOOP ? IO_BAD_NAME : IO_NO_DIRECTORY;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return IO_BAD_NAME;
  }
  if (reading) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (how == DirectOpen::kExclusive) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
      close(fd);
      return IO_HELD_ELSEWHERE;
    }
  }
  auto& files = DirectFiles();
  size_t slot = 0;
  while (slot < files.size() && files[slot].fd >= 0) ++slot;
  if (slot == files.size()) {
    if (files.size() >= 32000) {
      close(fd);
      return IO_BACKEND_ERROR;
    }
    files.emplace_back();
  }
  files[slot] = DirectFile{fd, std::move(entry), NextTag()};
  block->lib_int16 = static_cast<int16_t>(slot + 1);
  std::memcpy(block->lib_text32, &files[slot].tag, sizeof files[slot].tag);
  return IO_OK;
}

std::string TextOrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

void CloseAllDirectFiles() {
  for (auto& file : DirectFiles())
    if (file.fd >= 0) close(file.fd);
  DirectFiles().clear();
}

}  // namespace brev::recordio

using namespace brev::recordio;

extern "C" {

short io_dam_open_excl(DamControlBlock* block, const char* name, const char* extension) {
  LIBRARY_CALL;
  // Callers pass a folder of the store and the file name in it.
  std::string file = TextOrEmpty(extension);
  std::string folder = TextOrEmpty(name);
  if (file.empty()) std::swap(file, folder);
  return Finish("io_dam_open_excl", OpenDirect(block, folder, file, DirectOpen::kExclusive));
}

short io_dam_open(DamControlBlock* block, const char* /*empty*/, const char* file_name) {
  LIBRARY_CALL;
  return Finish("io_dam_open", OpenDirect(block, "", TextOrEmpty(file_name), DirectOpen::kShared));
}

short io_dam_open_existing(DamControlBlock* block, const char* /*empty*/, const char* file_name) {
  LIBRARY_CALL;
  return Finish("io_dam_open_existing",
                OpenDirect(block, "", TextOrEmpty(file_name), DirectOpen::kExistingForReading));
}

short io_dam_read(DamControlBlock* block, char* buffer, int32_t position, short* length) {
  LIBRARY_CALL;
  DirectFile* file = Find(block);
  if (!file) return Finish("io_dam_read", IO_NOT_OPEN);
  if (!buffer || !length || *length < 0 || position < 0) return Finish("io_dam_read", IO_BAD_NAME);
  ssize_t got = pread(file->fd, buffer, static_cast<size_t>(*length), position);
  if (got < 0) return Finish("io_dam_read", IO_BACKEND_ERROR);
  *length = static_cast<short>(got);
  return Finish("io_dam_read", IO_OK);
}

short io_dam_write(DamControlBlock* block, const char* buffer, int32_t position, short length) {
  LIBRARY_CALL;
  DirectFile* file = Find(block);
  if (!file) return Finish("io_dam_write", IO_NOT_OPEN);
  if (!buffer || length < 0 || position < 0) return Finish("io_dam_write", IO_BAD_NAME);
  ssize_t put = pwrite(file->fd, buffer, static_cast<size_t>(length), position);
  return Finish("io_dam_write", put == length ? IO_OK : IO_BACKEND_ERROR);
}

short io_dam_close(DamControlBlock* block) {
  LIBRARY_CALL;
  DirectFile* file = Find(block);
  if (!file) return Finish("io_dam_close", IO_FAILED_CLOSE);
  close(file->fd);
  file->fd = -1;
  file->entry = StoreEntry();
  Forget(block);
  return Finish("io_dam_close", IO_OK);
}

short io_dam_mtime(DamControlBlock* block, int64_t* seconds) {
  LIBRARY_CALL;
  DirectFile* file = Find(block);
  if (!file) return Finish("io_dam_mtime", IO_NOT_OPEN);
  struct stat status {};
  if (seconds == nullptr || fstat(file->fd, &status) != 0) return Finish("io_dam_mtime", IO_BACKEND_ERROR);
  *seconds = status.st_mtim.tv_sec;
  return Finish("io_dam_mtime", IO_OK);
}

short io_dam_delfile(DamControlBlock* block) {
  LIBRARY_CALL;
  DirectFile* file = Find(block);
  if (!file) return Finish("io_dam_delfile", IO_NOT_OPEN);
  if (unlinkat(file->entry.folder, file->entry.name.c_str(), 0) != 0 && errno != ENOENT)
    return Finish("io_dam_delfile", IO_READ_ONLY);
  return Finish("io_dam_delfile", IO_OK);
}

short io_dam_rename(DamControlBlock* block, const char* new_name) {
  LIBRARY_CALL;
  DirectFile* file = Find(block);
  if (!file) return Finish("io_dam_rename", IO_NOT_OPEN);
  short status;
  StoreEntry target = OpenStoreEntry(block->handle, "", TextOrEmpty(new_name), &status);
  if (status != IO_OK) return Finish("io_dam_rename", status);
  if (renameat(file->entry.folder, file->entry.name.c_str(), target.folder, target.name.c_str()) != 0)
    return Finish("io_dam_rename", IO_READ_ONLY);
  file->entry = std::move(target);
  return Finish("io_dam_rename", IO_OK);
}

}  // extern "C"
