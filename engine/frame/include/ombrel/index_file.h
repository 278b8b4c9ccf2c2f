// One open index file (TARQ.IXA, TARQ.IXB, TARQ.IXC): positioned reads and
// writes, the engine's file access modes and byte-range record locks.
//
// Results are the engine's I/O result numbers (0 success, 2 file not found,
// 3 path not found, 4 too many open files, 5 access denied, 32 sharing
// violation, 33 lock violation, 31 any other failure), so that the block
// manager's I/O check can tell a missing file from one held by an updater.
//
// Sharing: every open takes shared open-file-description locks on marker bytes
// far beyond any real file content, one for each access it has (read, write)
// and each it denies to others; an open whose access another open denies, or
// which denies an access another open has, fails with 32. Because the locks
// belong to the open file description, two opens in one process are kept
// apart just like two processes, and a process that ends releases them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace brev::engine {

enum class AccessMode : std::uint8_t {
  Read = 0,         // read only; others may read and write
  Update = 0x22,    // read and write; others may read but not write
  Exclusive = 0x12  // read and write; no sharing
};

namespace iores {
inline constexpr int kOk = 0;
inline constexpr int kNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kGeneral = 31;
inline constexpr int kSharing = 32;
inline constexpr int kLocked = 33;
inline constexpr int kShortWrite = 0;  // as the I/O check reports a short write
inline constexpr int kShortRead = 255;
}  // namespace iores

class IndexFile {
 public:
  IndexFile() = default;
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;
  IndexFile(IndexFile&& other) noexcept;
  IndexFile& operator=(IndexFile&& other) noexcept;
  ~IndexFile();

  int Open(const std::string& host_path, AccessMode mode);
  // Creates the file anew (empty), open for read and write without sharing.
  int Create(const std::string& host_path);
  int Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Reads up to `count` bytes; `got` receives how many came.
  int ReadAt(void* buffer, std::size_t count, std::int64_t position, std::size_t& got);
  int WriteAt(const void* buffer, std::size_t count, std::int64_t position, std::size_t& put);
  std::int64_t Size() const;
  int Flush();

  // Record locks on a byte range of this file (held by this open only).
  bool LockRange(std::int64_t position, std::int64_t length);
  void UnlockRange(std::int64_t position, std::int64_t length);
  // True when another open holds a lock on any byte of the range.
  bool RangeLockedByOther(std::int64_t position, std::int64_t length) const;

 private:
  int TakeShareLocks(AccessMode mode);
  int fd_ = -1;
};

// Maps an errno value to the engine's I/O result numbers.
int IoResultFromErrno(int error);

}  // namespace brev::engine
