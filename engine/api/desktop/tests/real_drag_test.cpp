// Real drags between two processes on an X server of their own (Xvfb): the
// pointer, moved by xdotool, presses in the source window, whose press calls
// BeginDragDrop, and is taken over the target window, a bare X client that
// speaks the drag-and-drop protocol itself and writes down what the drag
// offered and gave it. Each case then ends the drag as a user would: by
// letting go, by pressing Ctrl or Shift (the drag drops at once), or by
// pressing Escape with only the button held (the drag is cancelled).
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
#include <sstream>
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
  // Whether it ended of itself before the deadline.
  bool Ends_Within(std::chrono::seconds limit) {
    if (!brev::testsupport::WaitUntil([this] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, limit,
                                      std::chrono::milliseconds(50)))
      return false;
    pid_ = 0;
    return true;
  }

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

// What the target wrote, once it has written its last line ("dropped" or
// "left"), waiting 20 s at most.
std::string Record_Of(const std::filesystem::path& out) {
  std::string record;
  brev::testsupport::WaitUntil(
      [&] {
        record = Read(out);
        return record.ends_with("dropped\n") || record.ends_with("left\n");
      },
      std::chrono::seconds(20), std::chrono::milliseconds(50));
  return record;
}

struct Drag_Case {
  const char* name;
  const char* over_target;  // xdotool's steps once the target has taken the drag in
  bool drops;
};

class RealDragTest : public ::testing::TestWithParam<Drag_Case> {};

TEST_P(RealDragTest, TheDragEndsAsTheDropSourceSays) {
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
  Child target({DROP_PEER, out.string()}, x);
  Child source({DRAG_PEER, file.string()}, x);
  // Each window takes its title once it is drawn.
  ASSERT_EQ(WaitForWindow(env, "^drop-target$"), 0);
  ASSERT_EQ(WaitForWindow(env, "^drag-source$"), 0);

  ASSERT_EQ(Shell(env + " xdotool mousemove 140 140 mousedown 1"), 0);
  ASSERT_EQ(WaitForWindow(env, "^drag-source dragging$"), 0);
  // The pointer goes over at a hand's pace; the drag is ended once the
  // target has taken it in.
  std::string moves = env + " xdotool";
  for (int x_at = 160; x_at <= 440; x_at += 20) moves += " mousemove " + std::to_string(x_at) + " 140 sleep 0.05";
  ASSERT_EQ(Shell(moves), 0);
  ASSERT_EQ(WaitForWindow(env, "^drop-target entered$"), 0);
  ASSERT_EQ(Shell(env + " xdotool " + GetParam().over_target), 0);

  std::string offered, ending;
  std::istringstream lines(Record_Of(out));
  for (std::string line; std::getline(lines, line);) (line.starts_with("offered ") ? offered : ending) += line + "\n";
  // The drag offers the file drop alone, as the desktop names it.
  EXPECT_NE(offered.find("offered text/uri-list\n"), std::string::npos) << offered;
  for (const char* text : {"text/plain", "UTF8_STRING", "STRING", "TEXT"})
    EXPECT_EQ(offered.find(std::string("offered ") + text + "\n"), std::string::npos) << offered;
  if (GetParam().drops) {
    // A request of the file as text is refused; the file drop is served.
    EXPECT_EQ(ending, "text refused refused\nuri-list file://" + file.string() + "\\r\\n\ndropped\n");
  } else {
    EXPECT_EQ(ending, "left\n");
  }
  // BeginDragDrop returned: the drag is over, the data taken or not.
  EXPECT_TRUE(source.Ends_Within(std::chrono::seconds(20)));
  Shell(env + " xdotool keyup ctrl keyup shift mouseup 1");
}

INSTANTIATE_TEST_SUITE_P(Endings, RealDragTest,
                         ::testing::Values(Drag_Case{"LettingGo", "mouseup 1", true},
                                           Drag_Case{"Control", "keydown ctrl", true},
                                           Drag_Case{"Shift", "keydown shift", true},
                                           Drag_Case{"Escape", "key Escape", false}),
                         [](const ::testing::TestParamInfo<Drag_Case>& info) { return info.param.name; });

}  // namespace
