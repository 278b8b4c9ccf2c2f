/*
 * Moves bytes between callers and one shared file, with an optional memory copy in between. Reads
 * try the kept bytes first and fall back to pread; a window is refilled when reads run up or down
 * the file. With the whole file kept, writes change memory only and widen one pending span, which
 * must reach the file before the kept bytes or the descriptor go. In the other modes a write goes
 * to the file first and then into whatever part of the window it overlaps.
 */
#include "engine/frame/index_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace brev::engine {
namespace {

// The share-mode layer numbers errors it has no system number for as 100 +
// errno; the I/O check needs "too many open files" as its own result.
int Normalised(int result) {
  if (result == 100 + EMFILE || result == 100 + ENFILE) return iores::kTooManyFiles;
  return result;
}

// Call this straight after the failed system call, before anything else can change errno.
int ResultOfErrno() { return Normalised(Io_Result_Of_Errno(errno)); }

}  // namespace

int IndexFile::Open(const std::string& host_path, FileAccessMode mode) {
  // Pending bytes belong to the file open until now, so they are written before file_ is opened on
  // another.
  Drop_Kept_Reads();
  return Normalised(file_.Open(host_path, mode, OpenDisposition::kOpenExisting));
}

int IndexFile::Create(const std::string& host_path, OpenDisposition disposition) {
  Drop_Kept_Reads();
  return Normalised(file_.Open(host_path, FileAccessMode::kExclusive, disposition));
}

int IndexFile::Close() {
  // Written here first because Drop_Kept_Reads discards the result; its own call then finds
  // nothing pending.
  const int rc = Write_Kept();
  Drop_Kept_Reads();
  file_.Close();
  return rc;
}

int IndexFile::ReadFile(char* out, std::size_t count, std::int64_t position, std::size_t& got) const {
  got = 0;
  while (got < count) {
    const ssize_t n = ::pread(file_.fd(), out + got, count - got, static_cast<off_t>(position + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ResultOfErrno();
    }
    // End of file: the loop stops with a short `got` and a result of success.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return iores::kOk;
}

int IndexFile::ReadAt(void* buffer, std::size_t count, std::int64_t position, std::size_t& got) {
  got = 0;
  if (!file_.is_open() || position < 0) return iores::kAccessDenied;
  auto* out = static_cast<char*>(buffer);
  if (kept_.on) {
    const auto window = static_cast<std::int64_t>(kReadAheadBytes);
    const std::int64_t end = position + static_cast<std::int64_t>(count);
    // Judged against the previous read, so both tests come before last_start and last_end are
    // overwritten. With last_end still -1, a first read at 0 counts as following, while nothing
    // can precede a last_start of -1.
    const bool follows = position >= kept_.last_end && position - kept_.last_end <= window;
    const bool precedes = end <= kept_.last_start && kept_.last_start - end <= window;
    kept_.last_start = position;
    kept_.last_end = end;
    if (Answer_From_Kept(out, count, position, got)) return iores::kOk;
    if (!kept_.whole && follows && count < kReadAheadBytes) {
      const int rc = Fill_Window(position, kReadAheadBytes);
      if (rc != iores::kOk) return rc;
      // A window shorter than the read ends with the file.
      got = std::min(count, kept_.bytes.size());
      if (got > 0) std::memcpy(out, kept_.bytes.data(), got);
      return iores::kOk;
    }
    if (!kept_.whole && precedes && count < kReadAheadBytes) {
      // The window ends where this read ends: for 100 bytes at 49,900 it covers 33,616 to 50,000,
      // so the next reads downwards are already in memory. Near the start of the file it is cut at
      // 0.
      const std::int64_t start = std::max<std::int64_t>(0, end - window);
      const int rc = Fill_Window(start, static_cast<std::size_t>(end - start));
      if (rc != iores::kOk) return rc;
      if (Answer_From_Kept(out, count, position, got)) return iores::kOk;
    }
  }
  return ReadFile(out, count, position, got);
}

// Returns false when the caller must go to the file. With a whole file of 100 bytes kept, 20 bytes
// asked at 90 give `got` 10; a window ending at 100 refuses the same read, since the file may go
// on.
bool IndexFile::Answer_From_Kept(char* out, std::size_t count, std::int64_t position, std::size_t& got) const {
  const auto end = kept_.start + static_cast<std::int64_t>(kept_.bytes.size());
  if (position < kept_.start || position > end) return false;
  const auto available = static_cast<std::size_t>(end - position);
  // The whole file kept answers short reads at its end; a window only reads within it.
  if (available < count && !kept_.whole) return false;
  got = std::min(count, available);
  if (got > 0) std::memcpy(out, kept_.bytes.data() + (position - kept_.start), got);
  return true;
}

int IndexFile::Fill_Window(std::int64_t position, std::size_t count) {
  kept_.bytes.resize(count);
  std::size_t got = 0;
  const int rc = ReadFile(kept_.bytes.data(), count, position, got);
  // Trimmed to what arrived, or emptied on failure, so that bytes never read are not served as
  // file contents.
  kept_.bytes.resize(rc == iores::kOk ? got : 0);
  kept_.start = position;
  return rc;
}

void IndexFile::Keep_Reads(bool whole) {
  Drop_Kept_Reads();
  if (!file_.is_open()) return;
  kept_.whole = whole;
  // Size is the file's own here, as keeping is still off and pending bytes were written above. If
  // the fill fails, keeping stays off and reads go to the file.
  if (whole && Fill_Window(0, static_cast<std::size_t>(Size())) != iores::kOk) return;
  kept_.on = true;
}

int IndexFile::Write_Kept() {
  const std::int64_t from = kept_.unwritten_from, to = kept_.unwritten_to;
  if (from >= to) return iores::kOk;
  // Cleared before the write: on failure Drop_Kept_Reads calls back into this method, which must
  // then find nothing pending.
  kept_.unwritten_from = kept_.unwritten_to = 0;
  std::size_t put = 0;
  const auto count = static_cast<std::size_t>(to - from);
  const int rc = Write_File(kept_.bytes.data() + (from - kept_.start), count, from, put);
  if (rc != iores::kOk || put < count) {
    Drop_Kept_Reads();  // the file's bytes are no longer known
    return rc != iores::kOk ? rc : iores::kShortWrite;
  }
  return iores::kOk;
}

void IndexFile::Drop_Kept_Reads() {
  Write_Kept();  // a caller that looks at the result has written them first
  kept_ = Kept_Reads{};
}

void IndexFile::Keep_Written(const char* in, std::size_t count, std::int64_t position) {
  if (!kept_.on || count == 0) return;
  const auto kept_end = kept_.start + static_cast<std::int64_t>(kept_.bytes.size());
  const auto write_end = position + static_cast<std::int64_t>(count);
  // A write past the end grows the copy and zeroes the gap: with 100 bytes kept, 10 bytes at 120
  // make it 130, with 100 to 119 zero. A window never grows; only the overlap is copied.
  if (kept_.whole && write_end > kept_end) kept_.bytes.resize(static_cast<std::size_t>(write_end - kept_.start), 0);
  const std::int64_t from = std::max(position, kept_.start);
  const std::int64_t to = std::min(write_end, kept_.start + static_cast<std::int64_t>(kept_.bytes.size()));
  if (from < to)
    std::memcpy(kept_.bytes.data() + (from - kept_.start), in + (from - position), static_cast<std::size_t>(to - from));
}

int IndexFile::Write_File(const char* in, std::size_t count, std::int64_t position, std::size_t& put) const {
  put = 0;
  while (put < count) {
    const ssize_t n = ::pwrite(file_.fd(), in + put, count - put, static_cast<off_t>(position + put));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ResultOfErrno();
    }
    if (n == 0) break;
    put += static_cast<std::size_t>(n);
  }
  return iores::kOk;
}

int IndexFile::WriteAt(const void* buffer, std::size_t count, std::int64_t position, std::size_t& put) {
  put = 0;
  if (!file_.is_open() || position < 0) return iores::kAccessDenied;
  const auto* in = static_cast<const char*>(buffer);
  if (kept_.on && kept_.whole && count > 0) {
    // The whole kept file takes the write alone; its file gets the written
    // span in one piece later.
    Keep_Written(in, count, position);
    const std::int64_t end = position + static_cast<std::int64_t>(count);
    const bool none = kept_.unwritten_from >= kept_.unwritten_to;
    // One span covers all pending writes: 0 to 6 and 60 to 66 give 0 to 66, and the bytes between
    // are rewritten from the copy. `put` reports the full count now, so a disk error surfaces only
    // when the span is written.
    kept_.unwritten_from = none ? position : std::min(kept_.unwritten_from, position);
    kept_.unwritten_to = none ? end : std::max(kept_.unwritten_to, end);
    put = count;
    return iores::kOk;
  }
  const int rc = Write_File(in, count, position, put);
  if (rc != iores::kOk) {
    Drop_Kept_Reads();  // the file's bytes are no longer known
    return rc;
  }
  // Only the `put` bytes the file took enter the window, so the two agree after a short write.
  Keep_Written(in, put, position);
  return iores::kOk;
}

std::int64_t IndexFile::Size() const {
  struct stat st {};
  if (!file_.is_open() || ::fstat(file_.fd(), &st) != 0) return 0;
  // Appended bytes may still be in memory only, so the longer of file and copy counts.
  if (kept_.on && kept_.whole) return std::max<std::int64_t>(st.st_size, kept_.start + static_cast<std::int64_t>(kept_.bytes.size()));
  return st.st_size;
}

bool IndexFile::Stat(struct stat& status) const { return file_.is_open() && ::fstat(file_.fd(), &status) == 0; }

int IndexFile::Flush() {
  if (!file_.is_open()) return iores::kAccessDenied;
  // fsync covers only what the system was handed, so pending bytes go first.
  if (const int rc = Write_Kept(); rc != iores::kOk) return rc;
  return ::fsync(file_.fd()) == 0 ? iores::kOk : ResultOfErrno();
}

bool IndexFile::LockRange(std::int64_t position, std::int64_t length) {
  return file_.is_open() && file_.Lock_Range(static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(length)) == 0;
}

void IndexFile::UnlockRange(std::int64_t position, std::int64_t length) {
  if (file_.is_open()) file_.Unlock_Range(static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(length));
}

// A closed file answers false, just as an unlocked range does.
bool IndexFile::RangeLockedByOther(std::int64_t position, std::int64_t length) const {
  return file_.is_open() &&
         file_.Range_Locked_By_Other(static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(length));
}

}  // namespace brev::engine
