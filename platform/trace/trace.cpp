// Trace file writer. Invariant: g_fd >= 0 exactly between TRACE_Init and
// TRACE_Stop; a channel bit is only honoured while the file is open.
#include "trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
int g_fd = -1;
std::atomic<unsigned> g_channels{0};
std::string g_path;

constexpr const char* kTraceFileName = "brevwin.trc";

// The folder of the default trace file. It lies in a folder every user may
// write to (/tmp when XDG_RUNTIME_DIR is unset), where another user could make
// it first and plant a link named like the trace file.
std::string DefaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string dir = (runtime && *runtime) ? runtime : "/tmp";
  return dir + "/brevwin-" + std::to_string(getuid());
}

std::string DefaultPath() {
  if (const char* file = std::getenv("BREVWIN_TRACE_FILE"); file && *file) return file;
  return DefaultFolder() + "/" + kTraceFileName;
}

// Opens the default trace file, or -1 with the reason: the folder must be
// this user's own with no access for anyone else, and neither it nor the file
// may be a link; the file is checked on the open descriptor, so a path
// swapped meanwhile is caught.
int OpenDefaultTrace(std::string* reason) {
  const std::string folder = DefaultFolder();
  mkdir(folder.c_str(), 0700);
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (dir < 0 || fstat(dir, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    if (dir >= 0) close(dir);
    *reason = "the folder " + folder + " is not private to this user";
    return -1;
  }
  const int fd = openat(dir, kTraceFileName, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  close(dir);
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) return fd;
  if (fd >= 0) close(fd);
  *reason = "the file " + folder + "/" + kTraceFileName + " is not this user's own";
  return -1;
}

std::string ProgramName() {
  char buf[256];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "?";
  buf[n] = '\0';
  const char* slash = std::strrchr(buf, '/');
  return slash ? slash + 1 : buf;
}

void WriteLine(short channel, const char* text) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03ld %d %d ", local.tm_hour, local.tm_min,
                local.tm_sec, ts.tv_nsec / 1000000, static_cast<int>(getpid()), channel);
  static const std::string program = ProgramName();
  std::string line = stamp + program + ": " + (text ? text : "") + "\n";
  std::lock_guard lock(g_mutex);
  if (g_fd >= 0) {
    ssize_t ignored = write(g_fd, line.data(), line.size());
    (void)ignored;
  }
}

}  // namespace

extern "C" {

short TRACE_Init(void) {
  std::lock_guard lock(g_mutex);
  if (g_fd >= 0) return 0;
  g_path = DefaultPath();
  if (const char* file = std::getenv("BREVWIN_TRACE_FILE"); file && *file) {
    g_fd = open(g_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    return g_fd >= 0 ? 0 : 1;
  }
  std::string reason;
  g_fd = OpenDefaultTrace(&reason);
  if (g_fd < 0) {
    std::fprintf(stderr, "brevwin: tracing is off: %s\n", reason.c_str());
    return 1;
  }
  return 0;
}

short TRACE_Enable(short channel, short value) {
  if (channel < 0 || channel >= TRACE_CHANNELS) return 1;
  unsigned bit = 1u << channel;
  if (value)
    g_channels.fetch_or(bit);
  else
    g_channels.fetch_and(~bit);
  return 0;
}

int TRACE_IsEnabled(short channel) {
  if (channel < 0 || channel >= TRACE_CHANNELS) return 0;
  if (!(g_channels.load() & (1u << channel))) return 0;
  std::lock_guard lock(g_mutex);
  return g_fd >= 0;
}

void TRACE_Msg(short channel, const char* line) {
  if (TRACE_IsEnabled(channel)) WriteLine(channel, line);
}
void TRACE_Msg2(const char* line) { TRACE_Msg(2, line); }
void TRACE_Msg6(const char* line) { TRACE_Msg(6, line); }
void TRACE_Msg8(const char* line) { TRACE_Msg(8, line); }

void TRACE_Printf(short channel, const char* format, ...) {
  if (!TRACE_IsEnabled(channel)) return;
  char buf[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  WriteLine(channel, buf);
}

short TRACE_Stop(void) {
  g_channels.store(0);
  std::lock_guard lock(g_mutex);
  if (g_fd < 0) return 0;
  int rc = close(g_fd);
  g_fd = -1;
  return rc == 0 ? 0 : 1;
}

const char* TRACE_FilePath(void) {
  std::lock_guard lock(g_mutex);
  if (g_path.empty()) g_path = DefaultPath();
  return g_path.c_str();
}

}  // extern "C"
