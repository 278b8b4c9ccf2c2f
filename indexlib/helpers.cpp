// File, text and date helper exports. They take no lock and use no
// workspace. Names that the programs pass keep their Windows form and reach
// the disk through the path boundary; texts of a given width are written
// without a terminating zero.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

#include "brantel32/brantel32.h"
#include "frame.h"
#include "helpers.h"
#include "ipcstore/ipcstore.h"
#include "paths/paths.h"
#include "profile/profile.h"
#include "trace.h"

namespace brev::indexlib {

// Reads a session value of at most capacity characters. A failed read and an empty value both
// return an empty string; found tells them apart. capacity must not be negative, since it sizes
// the buffer.
std::string read_session_text(const char* name, short capacity, bool* found) {
  std::string value(size_t(capacity), '\0');
  short length = 0;
  const bool ok = ipc_read_cap(name, value.data(), capacity, &length) == 0;
  if (found) *found = ok;
  if (!ok) return {};
  value.resize(size_t(std::clamp<short>(length, 0, capacity)));
  return value;
}

int32_t module_handle() { return int32_t(getpid()); }

namespace {

// Handles given out by c_bopen; any other number is refused.
std::mutex g_handles_mutex;
std::set<int> g_handles;

bool is_our_handle(int handle) {
  std::lock_guard guard(g_handles_mutex);
  return g_handles.count(handle) != 0;
}

bool is_absolute_windows(const std::string& name) {
  if (!name.empty() && name[0] == '\\') return true;
  return name.size() > 3 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' && name[2] == '\\';
}

std::tm local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

}  // namespace

}  // namespace brev::indexlib

using namespace brev::indexlib;

// Burns processor time in proportion to count, so the delay depends on the machine. A count of 250
// gives 25 * 256 = 6400 rounds, counts from 1 to 19 give 256, and 0 or a null pointer gives none.
extern "C" short c_delay(short* status, const uint32_t* count) {
  const uint32_t n = count ? *count : 0;
  const uint64_t rounds = n == 0 ? 0 : uint64_t(std::max<uint32_t>(1, n / 10)) * 256;
  // An empty loop the compiler must keep: each round touches a volatile.
  volatile uint64_t sink = 0;
  for (uint64_t k = 0; k < rounds; ++k) sink = k;
  (void)sink;
  if (status) *status = 0;
  return 0;
}

// Status starts at 1, so each early return reports a failure, and handle is written only on
// success; the return value is 0 either way.
extern "C" short c_bopen(short* status, short* handle, const char* name, const short* name_length,
                         const char* mode) {
  *status = 1;
  const int length = name_length ? *name_length : 0;
  if (length <= 0 || name == nullptr || mode == nullptr) return 0;
  std::string path(name, strnlen(name, size_t(length)));
  // The session folder is joined on as it stands, with no separator added. When it cannot be read,
  // the name is used alone.
  if (!is_absolute_windows(path)) path = read_session_text("BREVWIN_PATH", 255, nullptr) + path;
  if (path.size() >= 100) return 0;
  int flags;
  // Only the first letter counts, and only in upper case. C and E create the file or empty an
  // existing one, C for reading and writing and E for writing alone; U, R and W need the file to
  // exist.
  switch (mode[0]) {
    case 'C': flags = O_RDWR | O_CREAT | O_TRUNC; break;
    case 'U': flags = O_RDWR; break;
    case 'R': flags = O_RDONLY; break;
    case 'W': flags = O_WRONLY; break;
    case 'E': flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    default: return 0;
  }
  const std::string posix = brev::paths::ToPosix(path);
  if (posix.empty()) return 0;
  const int fd = ::open(posix.c_str(), flags | O_CLOEXEC, 0666);
  // The handle goes back as a short, so a descriptor above 32767 is closed and the open fails.
  if (fd < 0 || fd > 32767) {
    if (fd >= 0) ::close(fd);
    return 0;
  }
  {
    std::lock_guard guard(g_handles_mutex);
    g_handles.insert(fd);
  }
  *handle = short(fd);
  *status = 0;
  return 0;
}

// Makes one read, so done may be less than count; for a count above 0, status 0 with done 0 means
// the end of the file. On a refused handle or an error done is left as it was, so callers must
// look at status first.
extern "C" short c_bread(short* status, const short* handle, char* buffer, const short* count, short* done) {
  if (!is_our_handle(*handle) || *count < 0) {
    *status = EBADF;
    return 0;
  }
  const ssize_t n = ::read(*handle, buffer, size_t(*count));
  *status = n < 0 ? short(errno ? errno : EIO) : 0;
  if (n >= 0) *done = short(n);
  return 0;
}

// A write may take only part of the data and still give status 0, so the caller has to compare
// done with count.
extern "C" short c_bwrite(short* status, const short* handle, const char* buffer, const short* count,
                          short* done) {
  if (!is_our_handle(*handle) || *count < 0) {
    *status = EBADF;
    return 0;
  }
  const ssize_t n = ::write(*handle, buffer, size_t(*count));
  *status = n < 0 ? short(errno ? errno : EIO) : 0;
  if (n >= 0) *done = short(n);
  return 0;
}

// Numbers of zero or below give 999; positive numbers that c_bopen did not give out, or that are
// closed already, give EBADF.
extern "C" short c_bclose(short* status, const short* handle) {
  if (*handle <= 0) {
    *status = 999;
    return 0;
  }
  if (!is_our_handle(*handle)) {
    *status = EBADF;
    return 0;
  }
  {
    // The handle leaves the set before the close. Once closed, its number may go to another
    // thread's c_bopen, and erasing it afterwards would remove that thread's entry.
    std::lock_guard guard(g_handles_mutex);
    g_handles.erase(*handle);
  }
  *status = ::close(*handle) == 0 ? 0 : short(errno ? errno : EIO);
  return 0;
}

// Both texts come from one clock reading, so they cannot fall on two sides of midnight. 5 March
// 2024, 14:07:09 gives 240305 and 140709.
extern "C" void c_time(char* date6, char* time6) {
  const std::tm tm = local_now();
  char text[80];
  std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d", tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::memcpy(date6, text, 6);
  std::memcpy(time6, text + 6, 6);
}

namespace brev::indexlib {
// Century, year of the century, month and day, one byte each: 5 March 2024 becomes 20, 24, 3, 5.
// CBL_Convdate reads the same layout.
void binary_date(const std::tm& tm, unsigned char* date4) {
  const int year = tm.tm_year + 1900;
  date4[0] = year < 2000 ? 19 : 20;
  date4[1] = static_cast<unsigned char>(year < 2000 ? year - 1900 : year - 2000);
  date4[2] = static_cast<unsigned char>(tm.tm_mon + 1);
  date4[3] = static_cast<unsigned char>(tm.tm_mday);
}
}  // namespace brev::indexlib

extern "C" void CBL_Time(unsigned char* date4, char* time6) {
  const std::tm tm = local_now();
  binary_date(tm, date4);
  char text[40];
  std::snprintf(text, sizeof text, "%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::memcpy(time6, text, 6);
}

// Writes three two-digit parts in the order of the short date pattern, into a field of 60 blanks
// without a terminating zero. The pattern yyyy-mm-dd turns 20, 24, 3, 5 into 24/03/05: only the
// order is taken from it, and the separator written is a slash. A first byte of 0 leaves the field
// blank.
extern "C" void CBL_Convdate(const unsigned char* date4, char* text60) {
  std::memset(text60, ' ', 60);
  if (date4[0] == 0) return;
  char day[8], month[8], year[8];
  std::snprintf(day, sizeof day, "%2.2d", date4[3] % 100);
  std::snprintf(month, sizeof month, "%2.2d", date4[2] % 100);
  std::snprintf(year, sizeof year, "%2.2d", date4[1] % 100);
  std::string pattern = brev::profile::ShortDatePattern("dd/mm/yy");
  pattern.erase(0, pattern.find_first_not_of(' '));
  pattern.erase(pattern.find_last_not_of(' ') + 1);
  for (char& c : pattern) c = char(std::toupper(static_cast<unsigned char>(c)));
  size_t p = 0;
  // Each turn handles one run of equal letters, so d, dd and yyyy each count as one part, then
  // steps over the separator. A letter other than D, M or Y gives two blanks.
  for (int part = 0; part < 3 && p < pattern.size(); ++part) {
    const char letter = pattern[p];
    const char* value = letter == 'D' ? day : letter == 'M' ? month : letter == 'Y' ? year : "  ";
    std::memcpy(text60 + 3 * part, value, 2);
    if (part < 2) text60[3 * part + 2] = '/';
    while (p < pattern.size() && pattern[p] == letter) ++p;
    ++p;  // the separator
  }
}

extern "C" void CBL_Remove(short* status, const char* path) {
  const std::string posix = path ? brev::paths::ToPosix(path) : std::string();
  *status = !posix.empty() && ::unlink(posix.c_str()) == 0 ? 0 : -1;
}

// Creates an empty file and leaves it in place for the caller. name must have room for 260 bytes,
// the longest path of 259 and its terminating zero.
extern "C" void CBL_Mktemp(short* status, char* name, short* length) {
  static std::atomic<int> letter{0};
  const int k = letter.fetch_add(1) % 23;  // A to W
  std::string posix = brev::paths::ProgramFolder() + "/TMP/T" + char('A' + k) + "XXXXXX";
  // The name is taken by creating the file, so no other process can have it.
  const int fd = ::mkstemp(posix.data());
  if (fd < 0) {
    *status = -1;
    *length = 0;
    name[0] = 0;
    return;
  }
  ::close(fd);
  // A path without a Windows form is returned in its local form.
  std::string windows = brev::paths::ToWindows(posix);
  if (windows.empty()) windows = posix;
  windows.resize(std::min<size_t>(windows.size(), 259));
  std::memcpy(name, windows.c_str(), windows.size() + 1);
  *length = short(windows.size());
  *status = 0;
}

// Offsets and count are in bytes. memmove allows the two ranges to overlap; a count of zero or
// less copies nothing.
extern "C" void MemoryCopy(void* destination, short destination_offset, const void* source, short source_offset,
                           short count) {
  if (count <= 0) return;
  std::memmove(static_cast<char*>(destination) + destination_offset,
               static_cast<const char*>(source) + source_offset, size_t(count));
}

// Counts CR LF pairs plus one: ab CR LF cd gives 2, and a pair at the very end counts a further,
// empty line. Length 0 gives 0; a negative length or one above 500 gives -1.
extern "C" short CountNol(const char* text, short length) {
  TRACE_Printf(2, "COUNTNOL Start: Length = %d", length);
  if (length == 0) {
    TRACE_Msg2("NOL = 0");
    return 0;
  }
  if (length < 0 || length > 500) {
    TRACE_Msg2("NOL = -1");
    return -1;
  }
  short lines = 1;
  for (int k = 0; k + 1 < length; ++k)
    if (text[k] == '\r' && text[k + 1] == '\n') ++lines;
  TRACE_Printf(2, "NOL = %d", lines);
  return lines;
}

// Drops blanks and zero bytes from the end only: A, B and two blanks give 2, and a text of blanks
// alone gives 0.
extern "C" short CountEffLen(const char* text, short length) {
  TRACE_Printf(2, "COUNTEFFLEN Start: Length = %d", length);
  if (length <= 0) return 0;
  short n = length;
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == 0)) --n;
  if (n > 0) TRACE_Printf(2, "COUNTEFFLEN break: %x , %c ", static_cast<unsigned char>(text[n - 1]), text[n - 1]);
  TRACE_Printf(2, "COUNTEFFLEN Exit = %d", n);
  return n;
}

extern "C" void upper(char* text, const short* length) {
  for (int k = 0; k < *length; ++k)
    if (text[k] >= 'a' && text[k] <= 'z') text[k] = char(text[k] - 'a' + 'A');
}

extern "C" void lower(char* text, const short* length) {
  for (int k = 0; k < *length; ++k)
    if (text[k] >= 'A' && text[k] <= 'Z') text[k] = char(text[k] - 'A' + 'a');
}

extern "C" short IsWin32(void) { return -1; }

extern "C" int32_t FindAppInstance(void) { return module_handle(); }

// C:\DATA\V1.2\FILE.TXT gives C:, \DATA\V1.2\, FILE and .TXT. The folder keeps its last slash and
// the extension its dot, so the joined parts give the path again unless one was cut to its limit.
// A null output is skipped, and a null path gives empty parts.
extern "C" void SplitPath(const char* path, char* drive, char* folder, char* name, char* extension) {
  // The run time's limits: drive 3, folder, name and extension 256 bytes.
  auto put = [](char* out, std::string_view value, size_t capacity) {
    if (!out) return;
    value = value.substr(0, capacity - 1);
    std::memcpy(out, value.data(), value.size());
    out[value.size()] = 0;
  };
  std::string_view rest = path ? path : "";
  std::string_view d;
  if (rest.size() >= 2 && rest[1] == ':') {
    d = rest.substr(0, 2);
    rest.remove_prefix(2);
  }
  const size_t slash = rest.find_last_of("\\/");
  const std::string_view dir = slash == std::string_view::npos ? std::string_view() : rest.substr(0, slash + 1);
  // The folder goes before the dot is looked for, so a dot in a folder name cannot start the
  // extension. The last dot counts: A.B.C splits into A.B and .C.
  rest.remove_prefix(dir.size());
  const size_t dot = rest.find_last_of('.');
  put(drive, d, 3);
  put(folder, dir, 256);
  put(name, dot == std::string_view::npos ? rest : rest.substr(0, dot), 256);
  put(extension, dot == std::string_view::npos ? std::string_view() : rest.substr(dot), 256);
}

namespace {

// Owns a descriptor and closes it on every way out of a function; -1 stands for none. It cannot be
// copied, as two owners would close the same number twice.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

constexpr const char* kCopyCaption = "Error in BREVWFUNS.DLL";

// Reads exactly n bytes unless the file ends or fails.
ssize_t read_full(int fd, char* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t k = ::read(fd, buffer + done, n - done);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return k < 0 ? -1 : ssize_t(done);
    done += size_t(k);
  }
  return ssize_t(done);
}

// Either all n bytes go out or the result is -1. A write of zero bytes counts as a failure, so the
// loop cannot spin.
ssize_t write_full(int fd, const char* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t k = ::write(fd, buffer + done, n - done);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return -1;
    done += size_t(k);
  }
  return ssize_t(done);
}

}  // namespace

// Opens the source before the destination, so a missing source does not cost the destination its
// contents. The result tells the stage: -1 source, -3 size, -2 destination, -4 memory, -5 a file
// of one block or less, -6 to -9 a block or the rest of a larger one.
extern "C" short CopyEDFile(const char* destination, const char* source) {
  constexpr size_t kBlock = 30000;
  char message[600];
  const std::string from = brev::paths::ToPosix(source ? source : "");
  Fd in(from.empty() ? -1 : ::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) {
    std::snprintf(message, sizeof message, "CopyEDFile() error: can't open the source file %s. Erc = %d", source,
                  errno);
    show_error(message, kCopyCaption, kMbOk);
    return -1;
  }
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) {
    std::snprintf(message, sizeof message, "CopyEDFile(): filelength() error: bad file handle (%d)", in.get());
    show_error(message, kCopyCaption, kMbOk);
    return -3;
  }
  const std::string to = brev::paths::ToPosix(destination ? destination : "");
  Fd out(to.empty() ? -1 : ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (out.get() < 0) {
    std::snprintf(message, sizeof message,
                  "CopyEDFile() error: can't create/open the destination file %s. Erc = %d", destination, errno);
    show_error(message, kCopyCaption, kMbOk);
    return -2;
  }
  std::string buffer;
  try {
    buffer.resize(kBlock);
  } catch (const std::bad_alloc&) {
    return -4;
  }
  const size_t total = size_t(st.st_size);
  if (total <= kBlock) {
    if (read_full(in.get(), buffer.data(), total) != ssize_t(total)) return -5;
    if (write_full(out.get(), buffer.data(), total) != ssize_t(total)) return -5;
    return 0;
  }
  size_t left = total;
  // A file of 70000 bytes goes as two blocks of 30000 and a rest of 10000; one of 60000 leaves no
  // rest.
  while (left >= kBlock) {
    if (read_full(in.get(), buffer.data(), kBlock) != ssize_t(kBlock)) return -6;
    if (write_full(out.get(), buffer.data(), kBlock) != ssize_t(kBlock)) return -7;
    left -= kBlock;
  }
  if (left > 0) {
    if (read_full(in.get(), buffer.data(), left) != ssize_t(left)) return -8;
    if (write_full(out.get(), buffer.data(), left) != ssize_t(left)) return -9;
  }
  return 0;
}

// Both session values must be present, or the connection keeps the directory it had and the result
// is -1.
extern "C" short SetCurDir(short connection) {
  bool have_prefix = false, have_dir = false;
  const std::string prefix = read_session_text("DB_PREFIX", 3, &have_prefix);
  const std::string dir = read_session_text("DATABASEDIR", 149, &have_dir);
  if (!have_prefix || !have_dir) return -1;
  return io_setDirectory(connection, dir.c_str(), prefix.c_str()) == 0 ? 0 : -1;
}

// --- transfers between the database server's file store and the local disk ----

namespace {

constexpr short kTransferBlock = 2048;
constexpr const char* kTransferCaption = "Problem";

// Selects the remote folder on the connection for the life of the object and
// then restores the connection's directory and prefix.
class RemoteFolder {
 public:
  RemoteFolder(short connection, const std::string& folder) : connection_(connection) {
    short length = 0;
    io_getDirectory(connection_, saved_dir_, &length, saved_prefix_);
    io_setDirectory(connection_, folder.c_str(), saved_prefix_);
  }
  ~RemoteFolder() { io_setDirectory(connection_, saved_dir_, saved_prefix_); }

 private:
  short connection_;
  char saved_dir_[150] = "";
  char saved_prefix_[4] = "";
};

struct RemoteName {
  std::string folder, name;
};

// DATA\LIB\X.DOC splits into DATA\LIB and X.DOC. A name without a backslash comes back whole in
// both members.
RemoteName split_remote(std::string remote) {
  if (io_db_type() == 2) std::replace(remote.begin(), remote.end(), '\\', '/');
  const size_t cut = remote.rfind('\\');
  if (cut == std::string::npos) return {remote, remote};
  return {remote.substr(0, cut), remote.substr(cut + 1)};
}

// For a source, ENOENT means the file is missing; for a target, which would be created, it means
// that a folder on the way is.
void report_open_failure(const char* path, int error, bool source) {
  char message[600];
  if (source && error == ENOENT)
    std::snprintf(message, sizeof message, "File %s not found", path);
  else if (error == ENOENT || error == ENOTDIR)
    std::snprintf(message, sizeof message, "Path %s not found", path);
  else
    std::snprintf(message, sizeof message, "Can't open file %s. Erc=%d", path, error);
  show_error(message, kTransferCaption, kMbOk);
}

}  // namespace

// Gives -3 for a null path or a failed open, -6 for no such stored file, -2 when no local file can
// be made, -4 for a failed read, and -5 for a failed write, sync or rename. The remote folder
// stays selected until the function returns.
extern "C" short FCopyRemoteLocal(short connection, const char* remote_path, const char* local_path) {
  TRACE_Msg2("FCopyRemoteLocal start");
  if (remote_path == nullptr || local_path == nullptr) return -3;
  const std::string local = brev::paths::ToPosix(local_path);
  const RemoteName remote = split_remote(remote_path);
  TRACE_Printf(2, "FCopyRemoteLocal: ConnH=%d rFPath=%s rFName=%s", connection, remote.folder.c_str(),
               remote.name.c_str());
  RemoteFolder folder(connection, remote.folder);
  DamControlBlock dam{};
  dam.handle = connection;
  // A read: a stored file that is not there is told as such, and nothing is
  // made in the store or here.
  if (const short opened = io_dam_open_existing(&dam, "", remote.name.c_str()); opened != 0)
    return opened == IO_NOT_FOUND ? -6 : -3;
  // The copy goes to a fresh file beside the target, which it replaces only
  // once the whole file has arrived.
  std::string staging = local + ".XXXXXX";
  Fd out(local.empty() ? -1 : ::mkstemp(staging.data()));
  if (out.get() < 0) {
    report_open_failure(local_path, local.empty() ? ENOENT : errno, false);
    io_dam_close(&dam);
    return -2;
  }
  auto discard = [&] { ::unlink(staging.c_str()); };
  int rc = 0;
  char buffer[kTransferBlock];
  for (int32_t offset = 0;;) {
    // got goes in as the room in the buffer and comes back as the bytes read, so it is set anew in
    // each turn.
    short got = kTransferBlock;
    if (io_dam_read(&dam, buffer, offset, &got) != 0) {
      rc = -4;
      break;
    }
    if (got <= 0) break;
    if (write_full(out.get(), buffer, size_t(got)) != got) {
      rc = -5;
      break;
    }
    offset += got;
  }
  // The copy keeps the stored file's time, by which readers tell whether the
  // file changed since they last saw it.
  int64_t stored_time = 0;
  // Done after the last write, since a later write would set the time to now again. A store that
  // gives no time does not fail the copy.
  if (rc == 0 && io_dam_mtime(&dam, &stored_time) == 0) {
    const struct timespec times[2] = {{stored_time, 0}, {stored_time, 0}};
    ::futimens(out.get(), times);
  }
  io_dam_close(&dam);
  // The data is synced before the rename, so a crash should not leave the target's name on a
  // half-written file. Staging file and target share a folder, so the rename replaces the target
  // in one step.
  if (rc == 0 && (::fsync(out.get()) != 0 || ::rename(staging.c_str(), local.c_str()) != 0)) rc = -5;
  if (rc != 0) discard();
  TRACE_Printf(2, "FCopyRemoteLocal end %d", rc);
  return short(rc);
}

// Gives -3 for a null path or a failed staging open or rename, -2 when the local file cannot be
// opened, -4 for a failed local read and -5 for a failed remote write.
extern "C" short FCopyLocalRemote(short connection, const char* local_path, const char* remote_path) {
  TRACE_Msg2("FCopyLocalRemote start");
  if (remote_path == nullptr || local_path == nullptr) return -3;
  const std::string local = brev::paths::ToPosix(local_path);
  // A link in place of the local copy is refused: what goes to the server is
  // the file named, never one a link leads to.
  Fd in(local.empty() ? -1 : ::open(local.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (in.get() < 0) {
    report_open_failure(local_path, local.empty() ? ENOENT : errno, true);
    return -2;
  }
  const RemoteName remote = split_remote(remote_path);
  RemoteFolder folder(connection, remote.folder);

  // The whole local file goes to a staging file beside the target, which
  // then takes the target's name in one step: a failed transfer leaves the
  // target as it was. (The record library keeps every direct-access name
  // inside its file store.) Opening an open block again starts it over.
  const std::string staging_name = remote.name + ".~tmp";
  DamControlBlock staging{};
  staging.handle = connection;
  if (io_dam_open(&staging, "", staging_name.c_str()) != 0) return -3;
  // A staging file left from an earlier transfer could be longer than this one and keep its tail
  // behind the new data, so it is deleted and opened anew.
  if (io_dam_delfile(&staging) != 0 || io_dam_open(&staging, "", staging_name.c_str()) != 0) {
    io_dam_close(&staging);
    return -3;
  }
  int rc = 0;
  char buffer[kTransferBlock];
  for (int32_t offset = 0;;) {
    const ssize_t got = read_full(in.get(), buffer, kTransferBlock);
    if (got < 0) {
      rc = -4;
      break;
    }
    if (got == 0) break;
    TRACE_Printf(2, "Before io_dam_write retp2=%d offs=%ld", int(got), long(offset));
    if (io_dam_write(&staging, buffer, offset, short(got)) != 0) {
      rc = -5;
      break;
    }
    offset += int32_t(got);
  }
  if (rc == 0 && io_dam_rename(&staging, remote.name.c_str()) != 0) rc = -3;
  // A failed rename sets rc as well, so it too removes the staging file.
  if (rc != 0) io_dam_delfile(&staging);
  io_dam_close(&staging);
  TRACE_Msg2("FCopyLocalRemote end");
  return short(rc);
}
