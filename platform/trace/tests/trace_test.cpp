/*
 * Drives the trace through its C interface and then reads the file back from disk, since the calls
 * themselves don't tell what was written. The first fixture names the file by BREVWIN_TRACE_FILE;
 * the second leaves that unset to reach the default folder and its ownership checks. The open file
 * and the channel bits belong to the process, so both fixtures stop the trace after each test.
 */
#include "trace.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include <sys/stat.h>

#include <filesystem>

#include "testsupport/files.h"
#include "testsupport/other_user.h"
#include "testsupport/temp_dir.h"

using brev::testsupport::OtherUser;
using brev::testsupport::ReadFileBytes;
using brev::testsupport::ScopedEnv;

namespace {

// The members build on each other in the order they are declared: the path needs the folder, and
// the variable needs the path.
class TraceTest : public ::testing::Test {
 protected:
  // Without this a later TRACE_Init would find the file still open, return 0 at once and keep
  // writing to the old path. A second stop is harmless, as it returns 0 when nothing is open.
  void TearDown() override { TRACE_Stop(); }

  brev::testsupport::TempDir temp_;
  const std::string path_ = (temp_ / "trace.trc").string();
  brev::testsupport::ScopedEnv trace_file_{"BREVWIN_TRACE_FILE", path_};
};

TEST_F(TraceTest, OnlyEnabledChannelsOfAnOpenTraceReachTheFile) {
  TRACE_Msg8("before init");
  ASSERT_EQ(TRACE_Init(), 0);
  TRACE_Msg8("not enabled yet");
  ASSERT_EQ(TRACE_Enable(8, -1), 0);
  ASSERT_EQ(TRACE_Enable(6, -1), 0);
  TRACE_Msg8("open_files start");
  TRACE_Msg6("MsgBox: Search: hello");
  TRACE_Msg2("channel two is off");
  TRACE_Printf(8, "COUNTNOL Start: Length = %d", 12);
  ASSERT_EQ(TRACE_Stop(), 0);
  TRACE_Msg8("after stop");

  std::string text = ReadFileBytes(path_);
  EXPECT_EQ(text.find("before init"), std::string::npos);
  EXPECT_EQ(text.find("not enabled yet"), std::string::npos);
  // A line reads time, process id, channel, program, text. The program name comes from
  // /proc/self/exe, so these checks hold only while the test binary is called trace_test.
  EXPECT_NE(text.find(" 8 trace_test: open_files start\n"), std::string::npos);
  EXPECT_NE(text.find(" 6 trace_test: MsgBox: Search: hello\n"), std::string::npos);
  EXPECT_EQ(text.find("channel two"), std::string::npos);
  EXPECT_NE(text.find("COUNTNOL Start: Length = 12\n"), std::string::npos);
  EXPECT_EQ(text.find("after stop"), std::string::npos);
}

// Needs no TRACE_Init: the range is tested before any bit is shifted or the file is looked at.
TEST_F(TraceTest, ChannelsOutsideZeroToEightAreRefused) {
  EXPECT_NE(TRACE_Enable(9, -1), 0);
  EXPECT_NE(TRACE_Enable(-1, -1), 0);
  EXPECT_EQ(TRACE_IsEnabled(9), 0);
}

TEST_F(TraceTest, TwoProcessesAppendWholeLines) {
  ASSERT_EQ(TRACE_Init(), 0);
  TRACE_Enable(8, -1);
  // The child inherits the open descriptor with its O_APPEND mode and the enabled channel, so both
  // processes write to the same file without a second TRACE_Init.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  for (int i = 0; i < 200; ++i) TRACE_Msg8(child == 0 ? "child line" : "parent line");
  // Leaves at once, or the child would run on through the checks and the teardown as a second copy
  // of the test program.
  if (child == 0) _exit(0);
  int status = 0;
  // The child's lines are all in the file only once it has ended.
  waitpid(child, &status, 0);
  TRACE_Stop();
  std::istringstream lines(ReadFileBytes(path_));
  int parent = 0, kid = 0;
  for (std::string line; std::getline(lines, line);) {
    // Only the end of a line is compared, as time and process id vary. A line broken by the other
    // process's write matches neither ending, and the totals below catch lost lines.
    if (line.ends_with(": parent line")) ++parent;
    else if (line.ends_with(": child line")) ++kid;
    else ADD_FAILURE() << "torn line: " << line;
  }
  EXPECT_EQ(parent, 200);
  EXPECT_EQ(kid, 200);
}

// The default trace file lies in a folder every user may write to. Another
// user who makes the trace folder first, or plants links there, gets nothing:
// tracing stays off with a message and no line lands anywhere.
class DefaultTraceFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // 0711 lets the other user pass through to the shared folder without listing this one. Below,
    // 01777 gives the shared folder the mode of /tmp; it is set apart from the creation because
    // the umask would cut it.
    std::filesystem::permissions(temp_.path(), std::filesystem::perms(0711));
    std::filesystem::create_directory(shared_);
    std::filesystem::permissions(shared_, std::filesystem::perms(01777));
    brev::testsupport::WriteFileBytes(victim_, "victim's own text\n");
  }
  void TearDown() override { TRACE_Stop(); }
  // Starts the trace, writes a line, and gives what it said on stderr.
  std::string TraceOnce(short* status) {
    ::testing::internal::CaptureStderr();
    *status = TRACE_Init();
    // The result of TRACE_Init is not looked at here: after a refusal the channel bit is still
    // set, so only the missing descriptor keeps the line from being written.
    TRACE_Enable(8, -1);
    TRACE_Msg8("secret trace line");
    TRACE_Stop();
    return ::testing::internal::GetCapturedStderr();
  }

  // Under /tmp: the other user passes through it whatever the caller's TMPDIR is.
  brev::testsupport::TempDir temp_{"/tmp"};
  const std::filesystem::path shared_ = temp_ / "tmp";
  // Must match the name that DefaultFolder in trace.cpp builds, for example "brevwin-1000" for
  // user id 1000.
  const std::filesystem::path folder_ = shared_ / ("brevwin-" + std::to_string(getuid()));
  const std::filesystem::path victim_ = temp_ / "victim.txt";
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", shared_.string()};
  ScopedEnv no_file_{"BREVWIN_TRACE_FILE", std::nullopt};
};

TEST_F(DefaultTraceFolder, AFolderOfOurOwnHoldsAPrivateTraceFile) {
  short status = -1;
  TraceOnce(&status);
  EXPECT_EQ(status, 0);
  struct stat st {};
  // lstat doesn't follow links, so the modes checked are those of the entries themselves.
  ASSERT_EQ(lstat(folder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat((folder_ / "brevwin.trc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(ReadFileBytes(folder_ / "brevwin.trc").find("secret trace line"), std::string::npos);
}

TEST_F(DefaultTraceFolder, AnotherUsersFolderOrLinksAreRefused) {
  BREV_NEED_OTHER_USER();
  const std::string folder = folder_.string(), victim = victim_.string();
  const std::filesystem::path private_folder = temp_ / "private";
  std::filesystem::create_directory(private_folder);
  std::filesystem::permissions(private_folder, std::filesystem::perms(0700));
  struct Case {
    const char* what;
    std::string plant;  // run as the other user
  };
  // The first two cases fail on the folder's owner, before the planted link is ever opened. In the
  // third the target is ours and has mode 0700, so it would pass those checks; O_NOFOLLOW on the
  // folder is what refuses it.
  const Case cases[] = {
      {"their folder, a link named like the trace file",
       "mkdir -m 0777 " + folder + " && ln -s " + victim + " " + folder + "/brevwin.trc"},
      {"their folder, open to all, nothing in it", "mkdir -m 0777 " + folder},
      {"a link named like the folder, to a folder of ours", "ln -s " + private_folder.string() + " " + folder},
  };
  for (const Case& c : cases) {
    // Clears the plant of the case before. We own the shared folder, so its sticky bit doesn't
    // stop us, and mode 0777 lets us empty the other user's folder. A link is removed without
    // touching its target.
    std::filesystem::remove_all(folder_);
    ASSERT_EQ(OtherUser::Run(c.plant), 0) << c.what;
    // Starts at 0 so that a non-zero value can only come from TRACE_Init.
    short status = 0;
    const std::string said = TraceOnce(&status);
    EXPECT_NE(status, 0) << c.what;
    EXPECT_NE(said.find("tracing is off"), std::string::npos) << c.what;
    EXPECT_EQ(ReadFileBytes(victim_), "victim's own text\n") << c.what;
    EXPECT_FALSE(std::filesystem::exists(private_folder / "brevwin.trc")) << c.what;
  }
}

}  // namespace
