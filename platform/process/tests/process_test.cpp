#include "process/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <fstream>
#include <iterator>

#include "ipcstore/ipcstore.h"
#include "ipcstore/testing/private_session.h"
#include "paths/paths.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wait.h"

namespace brev::process {
namespace {

namespace fs = std::filesystem;

TEST(CommandLine, SplitsLikeTheProgramsExpect) {
  struct Case {
    std::string_view line;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"C:\\BREVWIN\\TELLURN.EXE", {"C:\\BREVWIN\\TELLURN.EXE"}},
      {"  DOVRANE.EXE  /T -U ADMIN ", {"DOVRANE.EXE", "/T", "-U", "ADMIN"}},
      {"\"C:\\Program Files\\X.EXE\" \"two words\"", {"C:\\Program Files\\X.EXE", "two words"}},
      {"a\\\"b", {"a\"b"}},                    // an escaped quote
      {"\"a\\\\\" b", {"a\\", "b"}},           // two backslashes before a quote: one, and the quote acts
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},  // a doubled quote inside quotes
      {"x\"y z\"w", {"xy zw"}},                // quotes group inside a word
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

// A work folder with copies of the child program under chosen names; the
// tests name programs relative to it, as Windows paths.
class Start : public ipcstore::testing::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    work_ = fs::path(runtime_dir_) / "work";
    fs::create_directories(work_);
    previous_dir_ = fs::current_path();
    fs::current_path(work_);
    previous_path_ = getenv("PATH") != nullptr ? getenv("PATH") : "";
    SetSearchPathAllowList({});
    for (const char* name : {"CHILD_ARGS", "CHILD_SESSION", "CHILD_SAW"}) ipc_init(name);
  }
  void TearDown() override {
    setenv("PATH", previous_path_.c_str(), 1);
    fs::current_path(previous_dir_);
    SessionFixture::TearDown();
  }

  void InstallChild(const fs::path& relative) {
    fs::create_directories((work_ / relative).parent_path());
    fs::path child = fs::read_symlink("/proc/self/exe").parent_path() / "process_test_child";
    fs::create_symlink(child, work_ / relative);  // keeps its libraries in reach
  }

  // A copy of the test child of this test's own: other tests run the shared
  // child at the same time, and a program counts as running by its file. The
  // copy's run path finds the libraries in "../bin".
  void InstallOwnChild(const fs::path& relative) {
    const fs::path target = work_ / relative;
    fs::create_directories(target.parent_path());
    const fs::path built = fs::read_symlink("/proc/self/exe").parent_path() / "process_test_child";
    fs::copy_file(built, target);
    const fs::path libraries = target.parent_path() / ".." / "bin";
    if (!fs::exists(libraries))
      fs::create_directory_symlink(fs::canonical(built.parent_path() / ".." / "bin"), libraries);
  }

  void WriteFile(const fs::path& relative, const std::string& text, fs::perms perms) {
    fs::create_directories((work_ / relative).parent_path());
    std::ofstream(work_ / relative) << text;
    fs::permissions(work_ / relative, perms);
  }

  // What the started child reported; empty when it did not report in 5 s.
  std::string ChildValue(const char* name) {
    char buffer[1024];
    short length = 0;
    if (!testsupport::WaitUntil([&] { return ipc_read_cap(name, buffer, sizeof buffer, &length) == IPC_OK; },
                                std::chrono::seconds(5), std::chrono::milliseconds(5)))
      return {};
    return std::string(buffer, length);
  }

  fs::path work_;
  fs::path previous_dir_;
  std::string previous_path_;
};

TEST_F(Start, StartedProgramJoinsTheSessionWithItsWords) {
  InstallChild("bin/ModProg");
  const std::string user = "CLERK";
  ASSERT_EQ(ipc_write("USER_ID", user.data(), 5), IPC_OK);
  // Name without case and with ".EXE"; arguments as words.
  EXPECT_EQ(WinExec("bin\\MODPROG.EXE -U ADMIN \"two words\"", 5), kStarted);
  EXPECT_EQ(ChildValue("CHILD_SAW"), "CLERK");
  EXPECT_EQ(ChildValue("CHILD_SESSION"), session_id_);
  EXPECT_EQ(ChildValue("CHILD_ARGS"), (work_ / "bin/ModProg").string() + "|-U|ADMIN|two words");
}

TEST_F(Start, FailuresGiveTheCodesTheLauncherTests) {
  WriteFile("bin/DATA", "not a program", fs::perms::owner_read | fs::perms::owner_write);
  WriteFile("bin/BROKEN", "neither a program nor a script", fs::perms::owner_all);
  struct Case {
    std::string_view command;
    uint32_t code;
  } cases[] = {
      {"nofolder\\MODPROG.EXE", kPathNotFound},
      {"bin\\MODPROG.EXE", kFileNotFound},
      {"bin\\DATA.EXE", kFileNotFound},  // not runnable
      {"bin\\BROKEN.EXE", kBadFormat},   // never handed to a shell
      {"MODPROG.EXE", kFileNotFound},    // not on the allow-list
      {"", kFileNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(WinExec(c.command, 5), c.code) << c.command;
}

TEST_F(Start, SearchPathServesOnlyAllowedNamesAndAbsoluteFolders) {
  InstallChild("onpath/MODPROG");
  InstallChild("relative/OTHER");
  setenv("PATH", ("relative:" + (work_ / "onpath").string()).c_str(), 1);
  SetSearchPathAllowList({"TELLURN", "modprog", "OTHER"});

  EXPECT_EQ(WinExec("OTHER.EXE", 5), kFileNotFound);  // only in a relative folder of PATH
  EXPECT_EQ(WinExec("modprog.exe", 5), kStarted);
  EXPECT_EQ(ChildValue("CHILD_ARGS"), (work_ / "onpath/MODPROG").string());

  SetSearchPathAllowList({"TELLURN"});
  EXPECT_EQ(WinExec("MODPROG.EXE", 5), kFileNotFound);
}

TEST_F(Start, UnquotedFolderWithBlanksIsTakenWhole) {
  InstallChild("Program Files/BREVWIN/MODPROG");
  InstallChild("Program");  // what the first word alone would name
  EXPECT_EQ(WinExec(".\\Program Files\\BREVWIN\\MODPROG.EXE", 5), kStarted);
  EXPECT_EQ(ChildValue("CHILD_ARGS"), (work_ / "Program Files/BREVWIN/MODPROG").string());
}

TEST_F(Start, AShorterRunNeverStandsInForAMissingProgramOfAFolder) {
  InstallChild("Program Files/BREVWIN/MODPROG");
  InstallChild("Program");  // what another user could put at the first word
  struct Case {
    std::string_view command;
    uint32_t code;
    std::string args;  // what the started program saw
  } cases[] = {
      {".\\Program Files\\BREVWIN\\MISSING.EXE", kFileNotFound, ""},
      {".\\Program Files\\BREVWIN\\MISSING.EXE -U ADMIN", kFileNotFound, ""},
      {".\\Program Files\\BREVWIN\\MODPROG.EXE -U ADMIN", kStarted,
       (work_ / "Program Files/BREVWIN/MODPROG").string() + "|-U|ADMIN"},
  };
  for (const Case& c : cases) {
    ipc_init("CHILD_ARGS");
    EXPECT_EQ(WinExec(c.command, 5), c.code) << c.command;
    if (c.code == kStarted) {
      EXPECT_EQ(ChildValue("CHILD_ARGS"), c.args) << c.command;
    }
  }
  // Handed apart, a path is one name and the arguments stay as they are.
  ipc_init("CHILD_ARGS");
  EXPECT_EQ(StartProgram(".\\Program Files\\BREVWIN\\MISSING.EXE", {}), kFileNotFound);
  EXPECT_EQ(StartProgram(".\\Program Files\\BREVWIN\\MODPROG.EXE", {"two words", "x"}), kStarted);
  EXPECT_EQ(ChildValue("CHILD_ARGS"), (work_ / "Program Files/BREVWIN/MODPROG").string() + "|two words|x");
}

TEST_F(Start, ShellOpenHandsExistingFilesToTheOpener) {
  WriteFile("docs/report.pdf", "%PDF", fs::perms::owner_read | fs::perms::owner_write);
  std::vector<std::string> opened;
  SetShellOpenRecorder([&](const std::string& path) { opened.push_back(path); });
  EXPECT_EQ(ShellOpen("docs\\REPORT.PDF"), kStarted);
  EXPECT_EQ(ShellOpen("docs\\missing.pdf"), kFileNotFound);
  SetShellOpenRecorder(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(fs::path(opened[0]), work_ / "docs/report.pdf");
}

// The desktop's opener tells by its exit status whether anything opened the
// file; one that goes on running has started the program it chose, and the
// caller hears so once that program waits for its user, however long the
// opener's own search for it took.
TEST_F(Start, ShellOpenAnswersByTheOpenersStatus) {
  WriteFile("docs/report.pdf", "%PDF", fs::perms::owner_read | fs::perms::owner_write);
  struct Case {
    std::string_view opener;  // the body of the fake xdg-open
    uint32_t result;
    std::chrono::seconds answer_within = std::chrono::seconds(60);
  } cases[] = {
      {"exit 0", kStarted},
      {"exit 3", kNoAssociation},  // no method available for opening the file
      {"exit 4", kNoAssociation},  // the program it chose failed
      {"kill -9 $$", kNoAssociation},
      // Still searching after seconds, as on a loaded machine, then no method.
      {"end=$(($(date +%s) + 6)); while [ \"$(date +%s)\" -lt $end ]; do :; done; exit 3", kNoAssociation},
      // Waits between its steps, as on a slow display server, longer the second time, then no method.
      {"sleep 1; i=0; while [ $i -lt 100000 ]; do i=$((i + 1)); done; sleep 2; exit 3", kNoAssociation},
      // Runs the program it chose until that program ends.
      {"echo $$ > running.pid; exec sleep 30", kStarted, std::chrono::seconds(3)},
  };
  setenv("PATH", ((work_ / "opener").string() + ":/usr/bin:/bin").c_str(), 1);
  for (const Case& c : cases) {
    WriteFile("opener/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > opened.txt\n" + std::string(c.opener) + "\n",
              fs::perms::owner_all);
    fs::remove(work_ / "opened.txt");
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(ShellOpen("docs\\REPORT.PDF"), c.result) << c.opener;
    EXPECT_LT(std::chrono::steady_clock::now() - asked, c.answer_within) << c.opener;
    std::ifstream opened(work_ / "opened.txt");
    std::string argument((std::istreambuf_iterator<char>(opened)), std::istreambuf_iterator<char>());
    EXPECT_EQ(fs::path(argument), work_ / "docs/report.pdf") << c.opener;
  }
  std::ifstream pid_file(work_ / "running.pid");
  pid_t running = 0;
  ASSERT_TRUE(pid_file >> running);
  kill(running, SIGKILL);
  // No opener at all.
  setenv("PATH", (work_ / "nowhere").string().c_str(), 1);
  EXPECT_EQ(ShellOpen("docs\\REPORT.PDF"), kNoAssociation);
}

// The opener leads a process group of its own, apart from the caller's, so
// that the program it runs can be ended with the shell waiting for it.
TEST_F(Start, ShellOpenStartsTheOpenerInAProcessGroupOfItsOwn) {
  WriteFile("docs/report.pdf", "%PDF", fs::perms::owner_read | fs::perms::owner_write);
  testsupport::ScopedEnv path("PATH", (work_ / "opener").string() + ":/usr/bin:/bin");
  WriteFile("opener/xdg-open", "#!/bin/sh\necho \"$$ $(cut -d' ' -f5 /proc/$$/stat)\" > group.txt\n",
            fs::perms::owner_all);
  EXPECT_EQ(ShellOpen("docs\\REPORT.PDF"), kStarted);
  std::ifstream said(work_ / "group.txt");
  pid_t opener = 0, group = 0;
  ASSERT_TRUE(said >> opener >> group);
  EXPECT_EQ(group, opener);
  EXPECT_NE(group, getpgrp());
}

}  // namespace
}  // namespace brev::process

namespace brev::process {
namespace {

class ProgramLookup : public Start {
 protected:
  void SetUp() override {
    Start::SetUp();
    config_.emplace("XDG_CONFIG_HOME", (work_ / "config").string());
    machine_.emplace("BREVWIN_REGISTRY_MACHINE", (work_ / "machine").string());
    ipc_init("CHILD_CWD");
  }
  void TearDown() override {
    machine_.reset();
    config_.reset();
    Start::TearDown();
  }
  std::string Windows(const fs::path& relative) { return paths::ToWindows((work_ / relative).string()); }

  std::optional<testsupport::ScopedEnv> config_;
  std::optional<testsupport::ScopedEnv> machine_;
};

TEST_F(ProgramLookup, TheFileTypeTableNamesTheProgram) {
  WriteFile("docs/a.pdf", "%PDF", fs::perms::owner_read | fs::perms::owner_write);
  WriteFile("docs/a.xyz", "x", fs::perms::owner_read | fs::perms::owner_write);
  std::string program;
  EXPECT_EQ(FindExecutable(Windows("docs/a.pdf"), "", &program), kNoAssociation);
  ASSERT_TRUE(RegisterFileType(".pdf", "Brev.PdfDocument", "C:\\Viewer Folder\\brevpdfview"));
  EXPECT_EQ(FindExecutable(Windows("docs/a.pdf"), "", &program), kFoundExecutable);
  EXPECT_EQ(program, "C:\\Viewer Folder\\brevpdfview");
  EXPECT_EQ(FindExecutable(Windows("docs/A.PDF"), "", &program), kFoundExecutable);  // names without case
  EXPECT_EQ(FindExecutable(Windows("docs/a.xyz"), "", &program), kNoAssociation);
  EXPECT_EQ(program, "");
  EXPECT_EQ(FindExecutable(Windows("docs/none.pdf"), "", &program), kFileNotFound);
  EXPECT_EQ(FindExecutable(Windows("nowhere/none.pdf"), "", &program), kPathNotFound);

  // The machine's table answers where the user's is silent.
  ASSERT_TRUE(RegisterFileType(".xyz", "Brev.Xyz", "C:\\Machine\\xyzview", true));
  EXPECT_EQ(FindExecutable(Windows("docs/a.xyz"), "", &program), kFoundExecutable);
  EXPECT_EQ(program, "C:\\Machine\\xyzview");
}

TEST_F(ProgramLookup, AStartedProgramRunsInItsFolderAndBecomesIdleWithItsFirstWindow) {
  InstallOwnChild("viewer/windowed");
  std::string program = Windows("viewer/windowed");
  EXPECT_FALSE(IsProgramRunning(program));
  int32_t pid = 0;
  ASSERT_EQ(StartProgramInItsFolder(program, 7, &pid), kStarted);
  EXPECT_GT(pid, 0);
  EXPECT_TRUE(WaitForInputIdle(pid, 5000));
  EXPECT_TRUE(IsProgramRunning(program));
  EXPECT_EQ(ChildValue("CHILD_CWD"), (work_ / "viewer").string());
  EXPECT_EQ(ChildValue("CHILD_ARGS"), (work_ / "viewer/windowed").string());
  kill(pid, SIGTERM);

  InstallOwnChild("viewer/plain");  // ends without a window
  ASSERT_EQ(StartProgramInItsFolder(Windows("viewer/plain"), 7, &pid), kStarted);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WaitForInputIdle(pid, 5000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(StartProgramInItsFolder(Windows("viewer/missing"), 7, &pid), kFileNotFound);
}

}  // namespace
}  // namespace brev::process
