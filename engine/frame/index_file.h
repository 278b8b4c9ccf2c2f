// One open index file (TARQ.IXA, TARQ.IXB, TARQ.IXC): positioned reads and
// writes over a shared file of the engine's share-mode layer, with its record
// locks.
//
// Results are the engine's I/O result numbers (0 success, 2 file not found,
// 3 path not found, 4 too many open files, 5 access denied, 32 sharing
// violation, 33 lock violation), so that the block manager's I/O check can
// tell a missing file from one held by an updater.
//
// Invariants:
// - A read or write moves all `count` bytes unless the file ends first (a
//   read) or the system fails; an interrupted call is resumed. `got` and
//   `put` always say how many bytes moved: a short transfer has result 0,
//   and the caller decides that it is an error (kShortRead, kShortWrite).
// - A closed file or a negative position moves nothing and answers 5.
// - Open never creates a file (a missing one answers 2); Create always
//   starts it empty and unshared. Flush reaches the disk (fsync).
// - Record locks are advisory: nothing stops a read of a locked range, so a
//   reader asks RangeLockedByOther before it reads one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/frame/share_mode.h"

namespace brev::engine {

namespace iores {
inline constexpr int kOk = kIoOk;
inline constexpr int kNotFound = kIoFileNotFound;
inline constexpr int kTooManyFiles = 4;
inline constexpr int kAccessDenied = kIoAccessDenied;
inline constexpr int kSharing = kIoSharingViolation;
inline constexpr int kLocked = kIoLockViolation;
inline constexpr int kShortWrite = 0;  // as the I/O check reports a short write
inline constexpr int kShortRead = 255;
}  // namespace iores

class IndexFile {
 public:
  int Open(const std::string& host_path, FileAccessMode mode);
  // Creates the file anew (empty), open for read and write without sharing:
  // in place of what stands at the name, or, with kCreateNew, only where
  // nothing does (a rebuild's side files).
  int Create(const std::string& host_path, OpenDisposition disposition = OpenDisposition::kCreateAlways);
  int Close();
  bool IsOpen() const { return file_.is_open(); }

  // Reads up to `count` bytes; `got` receives how many came.
  int ReadAt(void* buffer, std::size_t count, std::int64_t position, std::size_t& got);
  int WriteAt(const void* buffer, std::size_t count, std::int64_t position, std::size_t& put);
  std::int64_t Size() const;
  // The open file's status (fstat); false when it is not open.
  bool Stat(struct stat& status) const;
  int Flush();

  // For a holder that alone writes the file (an exclusive update): reads are
  // answered from memory where they can be, and the holder's own writes go
  // there too. `whole` keeps the whole file (a directory read at random and
  // written a record at a time), whose writes reach the file in one piece
  // with Write_Kept, Flush, Close or the end of keeping;
  // otherwise a read that follows the one before it reads kReadAheadBytes
  // ahead, and one that comes shortly before it the kReadAheadBytes that end
  // with it (a walk up or down the file costs a system call per window, not
  // per record); other reads go to the file. Open, Create and Close end it.
  void Keep_Reads(bool whole);
  // Writes what the whole kept file holds beyond its file.
  int Write_Kept();
  void Drop_Kept_Reads();
  static constexpr std::size_t kReadAheadBytes = 16 * 1024;

  bool LockRange(std::int64_t position, std::int64_t length);
  void UnlockRange(std::int64_t position, std::int64_t length);
  bool RangeLockedByOther(std::int64_t position, std::int64_t length) const;

 private:
  // The kept bytes: file bytes start..start+bytes.size().
  struct Kept_Reads {
    bool on = false;
    bool whole = false;
    std::vector<char> bytes;
    std::int64_t start = 0;
    std::int64_t last_start = -1;  // where the last read began
    std::int64_t last_end = -1;    // where the last read ended
    // Of a whole kept file, the bytes written to memory only.
    std::int64_t unwritten_from = 0, unwritten_to = 0;
  };
  int ReadFile(char* out, std::size_t count, std::int64_t position, std::size_t& got) const;
  int Write_File(const char* in, std::size_t count, std::int64_t position, std::size_t& put) const;
  int Fill_Window(std::int64_t position, std::size_t count);
  bool Answer_From_Kept(char* out, std::size_t count, std::int64_t position, std::size_t& got) const;
  void Keep_Written(const char* in, std::size_t count, std::int64_t position);

  SharedFile file_;
  Kept_Reads kept_;
};

}  // namespace brev::engine
