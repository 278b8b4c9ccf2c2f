// A case that needs a process of its own (for state a library keeps for the
// life of a process, or a session a process joins once) begins with
//
//   if (!testsupport::InFreshProcess()) return;
//
// The test program is started again for that case alone, as ctest starts
// it, and the case goes on there; here, the child's outcome becomes the
// case's, with its output when it failed. So the program passes whole, in
// any order, as well as case by case.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace brev::testsupport {

inline bool InFreshProcess() {
  constexpr const char* kVariable = "BREV_FRESH_PROCESS_CASE";
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(info->test_suite_name()) + "." + info->name();
  const char* running = std::getenv(kVariable);
  if (running != nullptr && name == running) return true;
  const std::string command = std::string(kVariable) + "='" + name + "' /proc/" + std::to_string(getpid()) +
                              "/exe --gtest_filter='" + name + "' 2>&1";
  std::string output;
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) {
    ADD_FAILURE() << "could not start the case again in a process of its own";
    return false;
  }
  std::array<char, 4096> chunk;
  for (std::size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), child)) > 0;) output.append(chunk.data(), got);
  const int status = pclose(child);
  // A filter that matched nothing would pass too: the one case must have run.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && output.find("[  PASSED  ] 1 test.") != std::string::npos)
      << "the case in its own process:\n" << output;
  return false;
}

}  // namespace brev::testsupport
