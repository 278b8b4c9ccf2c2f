// A small test program for the tests of the test command's scripts, never
// run by ctest itself. Its cases pass alone; set in the environment,
// BREV_FIXTURE_LEAK makes the first leave behind what fails the second when
// both run in one process, BREV_FIXTURE_HANG makes the first wait for ever
// beside a child of its own, whose process id it writes to the file that
// variable names, and BREV_FIXTURE_EXIT makes the first end the process as
// though every case had passed. The last case skips, naming its need.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

bool left_behind = false;

TEST(Fixture, LeavesStateWhenAsked) {
  if (const char* child_file = std::getenv("BREV_FIXTURE_HANG")) {
    const pid_t child = fork();
    if (child == 0)
      for (;;) pause();
    std::ofstream(child_file) << child << '\n';
    for (;;) pause();
  }
  if (std::getenv("BREV_FIXTURE_EXIT") != nullptr) std::exit(0);
  left_behind = std::getenv("BREV_FIXTURE_LEAK") != nullptr;
}

TEST(Fixture, FindsNoStateLeftBehind) { EXPECT_FALSE(left_behind); }

TEST(Fixture, PassesAlone) { SUCCEED(); }

TEST(Fixture, SkipsForAMissingNeed) { GTEST_SKIP() << "the fixture's outside need is missing"; }

}  // namespace
