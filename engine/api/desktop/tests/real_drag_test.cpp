// One real drag between two processes on an X server of its own (Xvfb): the
// pointer, moved by xdotool, presses in the source window, whose press calls
// BeginDragDrop, and is released over the target window, which reports what
// it received.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/outside_needs.h"
#include "testsupport/private_x_server.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wait.h"

extern char** environ;

namespace {

// A child process with the given extra environment; ended when it goes
// (asked first, then killed).
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::vector<std::string>& extra_environment) {
    std::vector<std::string> environment = extra_environment;
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "XAUTHORITY=", 11) != 0 &&
          std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
        environment.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (::posix_spawn(&pid_, args[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
  }
  ~Child() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (brev::testsupport::WaitUntil([this] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; },
                                     std::chrono::seconds(2), std::chrono::milliseconds(50)))
      return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = 0;
};

int Shell(const std::string& command) { return std::system(command.c_str()); }

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits, 20 s at most, for a window whose title matches.
int WaitForWindow(const std::string& display, const std::string& title) {
  return Shell(display + " timeout 20 xdotool search --sync --name '" + title + "' >/dev/null");
}

TEST(RealDragTest, AFileDraggedFromTheEngineDropsIntoAnotherProcess) {
  BREV_SKIP_UNLESS_INSTALLED("Xvfb");
  BREV_SKIP_UNLESS_INSTALLED("xdotool");
  brev::testsupport::TempDir temp;
  const brev::testsupport::PrivateXServer server("640x480x24");
  ASSERT_FALSE(server.Name().empty()) << "the X server did not start";
  const std::string env = server.Environment();

  const std::filesystem::path file = temp.path() / "REPORT.TXT";
  std::ofstream(file) << "a report\n";
  const std::filesystem::path out = temp.path() / "dropped.txt";
  const std::vector<std::string> x = {"DISPLAY=" + server.Name(), "XAUTHORITY=" + server.AuthorityFile(),
                                      "QT_QPA_PLATFORM=xcb"};
  Child target({DRAG_PEER, "target", out.string()}, x);
  Child source({DRAG_PEER, "source", file.string()}, x);
  // Each window takes its title once it is drawn.
  ASSERT_EQ(WaitForWindow(env, "^drop-target$"), 0);
  ASSERT_EQ(WaitForWindow(env, "^drag-source$"), 0);

  ASSERT_EQ(Shell(env + " xdotool mousemove 140 140 mousedown 1"), 0);
  ASSERT_EQ(WaitForWindow(env, "^drag-source dragging$"), 0);
  // The pointer goes over at a hand's pace; the button is let go once the
  // target has taken the drag in.
  std::string moves = env + " xdotool";
  for (int x_at = 160; x_at <= 440; x_at += 20) moves += " mousemove " + std::to_string(x_at) + " 140 sleep 0.05";
  ASSERT_EQ(Shell(moves), 0);
  ASSERT_EQ(WaitForWindow(env, "^drop-target entered$"), 0);
  ASSERT_EQ(Shell(env + " xdotool mouseup 1"), 0);
  brev::testsupport::WaitUntil([&] {
    const std::string dropped = Read(out);
    return dropped.find("copy") != std::string::npos || dropped.find("other") != std::string::npos;
  }, std::chrono::seconds(10), std::chrono::milliseconds(100));
  EXPECT_EQ(Read(out), "file://" + file.string() + "\ncopy\n");
}

}  // namespace
