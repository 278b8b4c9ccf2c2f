// Sharing modes and byte-range locks of the engine's files.
//
// POSIX has neither sharing modes nor mandatory locks, so every file the
// engine shares with other processes is opened through SharedFile. An open
// states what it does (read, or read and write) and what it denies others
// (nothing, writing, or everything); an open that conflicts with an open
// already in place fails with a sharing violation (I/O result 32). The modes
// are kept as open-file-description locks on bytes far beyond any data, so
// they vanish with the descriptor, even when its process dies. Record locks
// (Lock_Range) are exclusive locks on the data bytes; since nothing stops a
// plain read of a locked range, readers ask Range_Locked_By_Other first.
#pragma once

#include <cstdint>
#include <string>

namespace brev::engine {

// The file access modes of the engine.
enum class FileAccessMode : uint8_t {
  kRead = 0,       // read only; others may read and write
  kUpdate = 1,     // read and write; others may read but not write
  kExclusive = 2,  // read and write; no sharing
};

enum class OpenDisposition : uint8_t {
  kOpenExisting,  // fails with I/O result 2 when the file is missing
  kCreateAlways,  // creates or truncates
  kOpenOrCreate,
  kCreateNew,  // made exclusively at its folder's descriptor, no link followed; fails when anything is at the name
};

// I/O results in the system's numbering.
inline constexpr int kIoOk = 0;
inline constexpr int kIoFileNotFound = 2;
inline constexpr int kIoPathNotFound = 3;
inline constexpr int kIoAccessDenied = 5;
inline constexpr int kIoSharingViolation = 32;
inline constexpr int kIoLockViolation = 33;

class SharedFile {
 public:
  SharedFile() = default;
  ~SharedFile();
  SharedFile(SharedFile&& other) noexcept;
  SharedFile& operator=(SharedFile&& other) noexcept;
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;

  // Opens a host path (see host_path.h); 0 or the I/O result of the failure.
  int Open(const std::string& host_path, FileAccessMode mode, OpenDisposition disposition);
  // Opens `name`, one name in the folder held open as `folder`, for reading
  // and writing (made when the disposition allows); `host_path` names it in
  // a report of a link there.
  int Open_At(int folder, const std::string& name, const std::string& host_path, FileAccessMode mode,
              OpenDisposition disposition);
  // Takes an open descriptor as this file's (one only this process can
  // reach, such as a file without a name: no share bytes are taken).
  void Adopt(int fd, FileAccessMode mode);
  void Close();
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  FileAccessMode mode() const { return mode_; }

  // Exclusive lock of a byte range without waiting: 0 or kIoLockViolation.
  int Lock_Range(uint64_t offset, uint64_t length);
  int Unlock_Range(uint64_t offset, uint64_t length);
  // True when another open of the file holds a record lock in the range.
  bool Range_Locked_By_Other(uint64_t offset, uint64_t length) const;

 private:
  // Takes the sharing bytes of the mode on a new open (-1: errno tells why).
  int Take(int fd, FileAccessMode mode, OpenDisposition disposition);

  int fd_ = -1;
  FileAccessMode mode_ = FileAccessMode::kRead;
};

// The I/O result of an errno value.
int Io_Result_Of_Errno(int error);

}  // namespace brev::engine
