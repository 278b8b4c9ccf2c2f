// Drives launcher_workstation processes (workstation_process.cpp) for the
// acceptance tests of several people on one database: each is started in a
// workstation's program folder with its own environment, optionally as
// another local user, and talked to over its standard input and output.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "recordio/recordio.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wait.h"

namespace brev::launcher::testkit {

class WorkstationProcess {
 public:
  // Starts the launcher of the installation whose program folder is given,
  // signing `user` on to `database`. `environment` is added to this
  // process's own; `as_user` runs it as that local account (root only).
  WorkstationProcess(const std::filesystem::path& program_dir, const std::string& user, const std::string& password,
                     const std::string& database, const std::map<std::string, std::string>& environment = {},
                     const std::string& as_user = "") {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      dup2(from_child[1], 2);
      close(to_child[1]);
      close(from_child[0]);
      if (chdir(program_dir.c_str()) != 0) _exit(126);
      setenv("BREVWIN_PROGRAM_DIR", program_dir.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      for (const auto& [name, value] : environment) {
        if (value.empty()) unsetenv(name.c_str());
        else setenv(name.c_str(), value.c_str(), 1);
      }
      std::vector<std::string> args;
      if (!as_user.empty()) {
        // runuser keeps the environment set here (-m), but not the user's
        // rights; the account's temporary folder is /tmp, as the caller's
        // may be private to it.
        unsetenv("TMPDIR");
        args = {"/usr/sbin/runuser", "-m", "-u", as_user, "--"};
      }
      for (const std::string& part : {std::string(WORKSTATION_PROGRAM), user, password, database}) args.push_back(part);
      std::vector<char*> argv;
      for (std::string& part : args) argv.push_back(part.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
  }
  ~WorkstationProcess() {
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  WorkstationProcess(const WorkstationProcess&) = delete;
  WorkstationProcess& operator=(const WorkstationProcess&) = delete;

  void Send(const std::string& command) {
    const std::string line = command + "\n";
    if (write(in_, line.data(), line.size()) < 0) output_ += "[the workstation's input is closed]\n";
  }
  // Reads output until a line starts with `prefix` (true) or the process
  // ends or `seconds` pass (false).
  bool WaitForLine(const std::string& prefix, int seconds = 60) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      for (size_t start = scanned_; ; ) {
        const size_t end = output_.find('\n', start);
        if (end == std::string::npos) break;
        const bool hit = output_.compare(start, prefix.size(), prefix) == 0;
        start = scanned_ = end + 1;
        if (hit) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
    }
  }
  // Waits for the end of the process (reading what it still prints): its
  // exit status, or -1 when it did not exit by itself within `seconds`.
  int Wait(int seconds = 60) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      ReadSome(100);
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        while (ReadSome(100)) {
        }
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
      }
    }
    return -1;
  }
  const std::string& Output() const { return output_; }
  pid_t pid() const { return pid_; }

 private:
  bool ReadSome(int milliseconds) {
    if (!testsupport::WaitReadable(out_, std::chrono::milliseconds(milliseconds))) return false;
    char buffer[4096];
    const ssize_t got = read(out_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, static_cast<size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  int status_ = -1;
  std::string output_;
  size_t scanned_ = 0;
};

// The launchers' session folders left in a runtime folder.
inline int SessionFoldersIn(const std::filesystem::path& runtime_dir) {
  int left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(runtime_dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("brevwin-") && !name.starts_with("brevwin-tmp-")) ++left;
  }
  return left;
}

// What a launcher says while a re-index or title synchronisation holds the database.
inline constexpr char kDatabaseUnavailable[] =
    "message: That database is unavailable. There may be a re-index or file title synchronisation running on "
    "another workstation.";

// A re-index of GENERAL: the exclusive keep of its word matrix, held by this
// process through the installation whose program folder is given until the
// object goes.
class Reindex {
 public:
  explicit Reindex(const std::filesystem::path& program_dir)
      : here_(std::filesystem::current_path()), program_dir_("BREVWIN_PROGRAM_DIR", program_dir.string()) {
    std::filesystem::current_path(program_dir);
    std::memcpy(matr_.file_code, "MATR", 4);
    if (io_connect(1, &handle_) == IO_OK && io_setDirectory(handle_, "data\\general", "GEN") == IO_OK) {
      matr_.connection = handle_;
      status_ = io_open_exclusive(&matr_, "");
    }
  }
  ~Reindex() {
    io_close(&matr_);
    io_disconnect(1, handle_);
    io_appTerminate();
    std::filesystem::current_path(here_);
  }
  Reindex(const Reindex&) = delete;
  Reindex& operator=(const Reindex&) = delete;
  short status() const { return status_; }

 private:
  std::filesystem::path here_;
  // Only while the re-index lasts: a program folder left in this process's
  // environment would be every later launcher's, whatever its installation.
  testsupport::ScopedEnv program_dir_;
  short handle_ = 0;
  short status_ = -1;
  FileControlBlock matr_{};
};

// The story every arrangement of several people shares, once two launchers
// (`first`, `second`) are signed on to GENERAL: each starts its search
// program; a re-index taken through `program_dir` leaves them be but refuses
// a new sign-on (`sign_on_another`) with the launcher's message, which goes
// through once the re-index ends; File > Exit then ends every launcher with
// status 0.
inline void ExpectSearchAndReindexRules(
    const std::filesystem::path& program_dir, WorkstationProcess& first, WorkstationProcess& second,
    const std::function<std::unique_ptr<WorkstationProcess>()>& sign_on_another) {
  for (WorkstationProcess* workstation : {&first, &second}) {
    workstation->Send("search");
    EXPECT_TRUE(workstation->WaitForLine("search-window ")) << workstation->Output();
  }
  {
    Reindex reindex(program_dir);
    ASSERT_EQ(reindex.status(), IO_OK) << "taken beside the launchers signed on";
    auto refused = sign_on_another();
    refused->Wait();
    EXPECT_NE(refused->Output().find(kDatabaseUnavailable), std::string::npos) << refused->Output();
    EXPECT_EQ(refused->Output().find("signed-on"), std::string::npos) << refused->Output();
  }
  auto after = sign_on_another();
  EXPECT_TRUE(after->WaitForLine("signed-on")) << "after the re-index: " << after->Output();
  for (WorkstationProcess* workstation : {&first, &second, after.get()}) {
    workstation->Send("exit");
    EXPECT_EQ(workstation->Wait(), 0) << workstation->Output();
  }
}

}  // namespace brev::launcher::testkit
