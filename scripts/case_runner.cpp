// Runs a test program as ctest and the test command's later steps run it,
// and answers for two things that the program cannot answer for itself:
//
//   case_runner PROGRAM [ARGUMENT...]
//
// - The case that the command names ran. A discovered case's command names
//   it in its first --gtest_filter= (the later arguments may hold another
//   filter); the program's output must then hold that case's "[       OK ]"
//   or "[  SKIPPED ]" line. A program that ends well without it (a filter
//   that removed the case, a filter of the program's own, a case that ended
//   the process before it was done) fails, naming the case.
// - Whether the case skipped: only a program that ended well with the case's
//   own skip line skipped, and the runner tells ctest so by its exit status
//   kCaseSkipped alone (the discovered cases' SKIP_RETURN_CODE,
//   cmake/BrevTesting.cmake). ctest's discovery gives every case a skip
//   pattern, GoogleTest's tag "[  SKIPPED ]" anywhere in the output, which
//   outweighs the exit status and which no later property takes off: it
//   would take a case that failed after a skip line for a skip. So a named
//   case's output passes on with that tag in lower case ("[  skipped ]"),
//   which the pattern does not match.
// - Nothing that the program started outlives it. The runner is the child
//   subreaper of everything below it: a process whose parent ended (a server
//   started in a session of its own, say) becomes its child rather than
//   init's. Once the program ended, or the runner is told to end (TERM, INT
//   or HUP: the time limit of ctest or of the test command), every process
//   below the runner is sent TERM, and KILL when it is still there
//   kGraceSeconds later. ctest's own time limit kills the runner's whole
//   process tree, which now holds those processes too.
//
// The program's output and error output pass on as they come, both to the
// runner's output. Exit status: the program's; a program ended by a signal
// ends the runner by the same signal, and so does a runner told to end;
// kCaseSkipped for a named case that skipped; 1 for a case that did not run,
// and for a program that ended with kCaseSkipped itself; 127 when the
// program could not start.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kFilterOption = "--gtest_filter=";
constexpr std::string_view kPassedTag = "[       OK ] ";
constexpr std::string_view kSkippedTag = "[  SKIPPED ] ";
// What ctest's skip pattern matches, and what the runner passes on for it.
constexpr std::string_view kSkipPatternText = "[  SKIPPED ]";
constexpr std::string_view kSkipTagPassedOn = "[  skipped ]";
constexpr int kCaseDidNotRun = 1;
constexpr int kCaseSkipped = BREV_CASE_SKIPPED_STATUS;
constexpr int kNotStarted = 127;
// How long what is left below the runner has between TERM and KILL.
constexpr int kGraceSeconds = 5;

// The case that the command names: its first filter, when that names one
// case rather than a pattern. Empty for any other command (the discovery's
// listing, a program run whole).
std::string NamedCase(int argc, char** argv) {
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!argument.starts_with(kFilterOption)) continue;
    const std::string_view name = argument.substr(kFilterOption.size());
    if (name.empty() || name.front() == '-' || name.find_first_of("*?:") != std::string_view::npos) return {};
    return std::string(name);
  }
  return {};
}

// The line without the colour codes that GoogleTest may write around its tags.
std::string WithoutColours(std::string_view line) {
  std::string plain;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '\x1b' && at + 1 < line.size() && line[at + 1] == '[') {
      at = line.find('m', at);
      if (at == std::string_view::npos) break;
      continue;
    }
    plain.push_back(line[at]);
  }
  return plain;
}

// What a line of the output reports of the case: its tag, the case's name,
// then the end of the line or its time.
enum class Report { kNone, kPassed, kSkipped };

Report ReportOf(std::string_view line, std::string_view name) {
  const std::string plain = WithoutColours(line);
  for (const auto& [tag, report] : {std::pair{kPassedTag, Report::kPassed}, std::pair{kSkippedTag, Report::kSkipped}}) {
    std::string_view rest = plain;
    if (!rest.starts_with(tag)) continue;
    rest.remove_prefix(tag.size());
    if (!rest.starts_with(name)) continue;
    rest.remove_prefix(name.size());
    if (rest.empty() || rest.front() == ' ') return report;
  }
  return Report::kNone;
}

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nobody reads any more: the output is dropped
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void Say(const std::string& text) {
  const std::string line = "case_runner: " + text + "\n";
  WriteAll(STDOUT_FILENO, line.data(), line.size());
}

// The processes below this one, read from /proc: those whose parent is
// this process, theirs, and so on.
std::vector<pid_t> Descendants() {
  std::map<pid_t, std::vector<pid_t>> children;
  if (DIR* proc = opendir("/proc")) {
    while (const dirent* entry = readdir(proc)) {
      char* end = nullptr;
      const long pid = std::strtol(entry->d_name, &end, 10);
      if (pid <= 0 || *end != '\0') continue;
      std::ifstream stat_file("/proc/" + std::string(entry->d_name) + "/stat");
      std::string stat;
      std::getline(stat_file, stat);
      // The name in parentheses may hold anything: the fields follow the last ')'.
      const std::size_t name_end = stat.rfind(')');
      if (name_end == std::string::npos) continue;
      char state = 0;
      int parent = 0;
      if (std::sscanf(stat.c_str() + name_end + 1, " %c %d", &state, &parent) == 2)
        children[parent].push_back(static_cast<pid_t>(pid));
    }
    closedir(proc);
  }
  std::vector<pid_t> found;
  std::vector<pid_t> parents{getpid()};
  while (!parents.empty()) {
    const pid_t parent = parents.back();
    parents.pop_back();
    for (const pid_t child : children[parent]) {
      found.push_back(child);
      parents.push_back(child);
    }
  }
  return found;
}

class Runner {
 public:
  Runner(pid_t program, int output, int signals, std::string named_case)
      : program_(program), output_(output), signals_(signals), named_case_(std::move(named_case)) {}

  // Passes the output on and reaps the children until the program ended or
  // the runner is told to end.
  void RunProgram() {
    while (!program_ended_ && told_ == 0) Pump(-1);
  }

  // Ends every process below the runner, the program too when it is still
  // running, then passes on what is left of the output.
  void EndEverythingBelow() {
    // Once the program is gone, whatever is left below is a child of the
    // runner's: without children, nothing is left.
    siginfo_t child{};
    if (program_ended_ && waitid(P_ALL, 0, &child, WEXITED | WNOHANG | WNOWAIT) != 0 && errno == ECHILD) {
      DrainOutput();
      return;
    }
    const std::vector<pid_t> left = Descendants();
    if (left.empty()) {
      DrainOutput();
      return;
    }
    if (program_ended_) Say("ending " + std::to_string(left.size()) + " process(es) that the program left running");
    Signal(left, SIGTERM);
    const auto grace_end = Clock::now() + std::chrono::seconds(kGraceSeconds);
    while (!Descendants().empty() && Clock::now() < grace_end) Pump(100);
    // What forks or hangs on beyond the grace is killed until nothing is left.
    const auto give_up = Clock::now() + std::chrono::seconds(kGraceSeconds);
    for (std::vector<pid_t> still = Descendants(); !still.empty() && Clock::now() < give_up; still = Descendants()) {
      Signal(still, SIGKILL);
      Pump(100);
    }
    DrainOutput();
  }

  // The runner's own end, as the program's.
  [[noreturn]] void Finish() {
    if (told_ != 0) EndBy(told_);
    if (!program_ended_) std::exit(kNotStarted);
    if (WIFSIGNALED(program_status_)) EndBy(WTERMSIG(program_status_));
    const int status = WIFEXITED(program_status_) ? WEXITSTATUS(program_status_) : kNotStarted;
    if (status == kCaseSkipped) {
      Say("the program ended with status " + std::to_string(status) +
          ", which ctest would take for a skip: it failed");
      std::exit(kCaseDidNotRun);
    }
    if (status == 0 && !named_case_.empty() && reported_ == Report::kNone) {
      Say("the program ended well without running " + named_case_ + ": its output reports that case neither " +
          "passed nor skipped (a filter in its arguments or of its own, or a case that ended the process early)");
      std::exit(kCaseDidNotRun);
    }
    if (status == 0 && reported_ == Report::kSkipped) std::exit(kCaseSkipped);
    std::exit(status);
  }

 private:
  static void Signal(const std::vector<pid_t>& processes, int signal_number) {
    for (const pid_t process : processes) kill(process, signal_number);
  }

  // One wait for output or a signal, at most `timeout_ms` (-1: no limit).
  void Pump(int timeout_ms) {
    pollfd waits[2] = {{signals_, POLLIN, 0}, {output_, POLLIN, 0}};
    const nfds_t count = output_ >= 0 ? 2 : 1;
    if (poll(waits, count, timeout_ms) < 0) return;
    if (count == 2 && waits[1].revents != 0) PassOutputOn();
    if (waits[0].revents != 0) TakeSignals();
  }

  void PassOutputOn() {
    char chunk[8192];
    const ssize_t got = read(output_, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
      close(output_);
      output_ = -1;
      return;
    }
    if (named_case_.empty()) {
      WriteAll(STDOUT_FILENO, chunk, static_cast<std::size_t>(got));
      return;
    }
    PassOnWithoutSkipPattern(std::string_view(chunk, static_cast<std::size_t>(got)));
    line_.append(chunk, static_cast<std::size_t>(got));
    for (std::size_t end; (end = line_.find('\n')) != std::string::npos; line_.erase(0, end + 1))
      if (reported_ == Report::kNone) reported_ = ReportOf(std::string_view(line_).substr(0, end), named_case_);
  }

  // Passes the output on with ctest's skip pattern's text put in lower case;
  // what may be the start of it at the chunk's end waits for the next chunk.
  void PassOnWithoutSkipPattern(std::string_view chunk) {
    unsent_.append(chunk);
    for (std::size_t at = 0; (at = unsent_.find(kSkipPatternText, at)) != std::string::npos;
         at += kSkipTagPassedOn.size())
      unsent_.replace(at, kSkipPatternText.size(), kSkipTagPassedOn);
    std::size_t kept = std::min(unsent_.size(), kSkipPatternText.size() - 1);
    while (kept > 0 && !kSkipPatternText.starts_with(std::string_view(unsent_).substr(unsent_.size() - kept))) --kept;
    WriteAll(STDOUT_FILENO, unsent_.data(), unsent_.size() - kept);
    unsent_.erase(0, unsent_.size() - kept);
  }

  void TakeSignals() {
    signalfd_siginfo info;
    while (read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      if (info.ssi_signo != SIGCHLD && told_ == 0) told_ = static_cast<int>(info.ssi_signo);
    }
    int status = 0;
    for (pid_t reaped; (reaped = waitpid(-1, &status, WNOHANG)) > 0;) {
      if (reaped == program_) {
        program_status_ = status;
        program_ended_ = true;
      }
    }
  }

  // The output up to its end, which comes once nothing below holds it open;
  // at most a few seconds.
  void DrainOutput() {
    const auto deadline = Clock::now() + std::chrono::seconds(kGraceSeconds);
    while (output_ >= 0 && Clock::now() < deadline) Pump(100);
    WriteAll(STDOUT_FILENO, unsent_.data(), unsent_.size());
    unsent_.clear();
  }

  [[noreturn]] static void EndBy(int signal_number) {
    // No core file of the runner's: the program's is the one that tells.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    signal(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal_number);
    std::exit(128 + signal_number);
  }

  const pid_t program_;
  int output_;
  const int signals_;
  const std::string named_case_;
  std::string line_;
  std::string unsent_;
  Report reported_ = Report::kNone;
  bool program_ended_ = false;
  int program_status_ = 0;
  int told_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: case_runner PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  sigset_t handled, original;
  sigemptyset(&handled);
  for (const int signal_number : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&handled, signal_number);
  sigprocmask(SIG_BLOCK, &handled, &original);
  const int signals = signalfd(-1, &handled, SFD_CLOEXEC | SFD_NONBLOCK);
  int output[2];
  if (signals < 0 || pipe2(output, O_CLOEXEC) != 0) {
    std::perror("case_runner");
    return kNotStarted;
  }
  // A reader that went away must not end the runner before it ended the rest.
  signal(SIGPIPE, SIG_IGN);
  const pid_t program = fork();
  if (program < 0) {
    std::perror("case_runner");
    return kNotStarted;
  }
  if (program == 0) {
    sigprocmask(SIG_SETMASK, &original, nullptr);
    signal(SIGPIPE, SIG_DFL);
    dup2(output[1], STDOUT_FILENO);
    dup2(output[1], STDERR_FILENO);
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "case_runner: %s could not start: %s\n", argv[1], std::strerror(errno));
    _exit(kNotStarted);
  }
  close(output[1]);
  Runner runner(program, output[0], signals, NamedCase(argc, argv));
  runner.RunProgram();
  runner.EndEverythingBelow();
  runner.Finish();
}
