#include "trace.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "testsupport/temp_dir.h"
#include "testsupport/files.h"

using brev::testsupport::ReadFileBytes;

namespace {

class TraceTest : public ::testing::Test {
 protected:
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
  EXPECT_NE(text.find(" 8 trace_test: open_files start\n"), std::string::npos);
  EXPECT_NE(text.find(" 6 trace_test: MsgBox: Search: hello\n"), std::string::npos);
  EXPECT_EQ(text.find("channel two"), std::string::npos);
  EXPECT_NE(text.find("COUNTNOL Start: Length = 12\n"), std::string::npos);
  EXPECT_EQ(text.find("after stop"), std::string::npos);
}

TEST_F(TraceTest, ChannelsOutsideZeroToEightAreRefused) {
  EXPECT_NE(TRACE_Enable(9, -1), 0);
  EXPECT_NE(TRACE_Enable(-1, -1), 0);
  EXPECT_EQ(TRACE_IsEnabled(9), 0);
}

TEST_F(TraceTest, TwoProcessesAppendWholeLines) {
  ASSERT_EQ(TRACE_Init(), 0);
  TRACE_Enable(8, -1);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  for (int i = 0; i < 200; ++i) TRACE_Msg8(child == 0 ? "child line" : "parent line");
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  TRACE_Stop();
  std::istringstream lines(ReadFileBytes(path_));
  int parent = 0, kid = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with(": parent line")) ++parent;
    else if (line.ends_with(": child line")) ++kid;
    else ADD_FAILURE() << "torn line: " << line;
  }
  EXPECT_EQ(parent, 200);
  EXPECT_EQ(kid, 200);
}

}  // namespace
