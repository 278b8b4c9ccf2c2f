// A small test program for the tests of the test command's scripts, never
// run by ctest itself. Its cases pass alone; set in the environment,
// BREV_FIXTURE_LEAK makes the first leave behind what fails the second when
// both run in one process, and BREV_FIXTURE_HANG makes the first wait for
// ever. The last case skips, naming its need.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace {

bool left_behind = false;

TEST(Fixture, LeavesStateWhenAsked) {
  if (std::getenv("BREV_FIXTURE_HANG") != nullptr)
    for (;;) pause();
  left_behind = std::getenv("BREV_FIXTURE_LEAK") != nullptr;
}

TEST(Fixture, FindsNoStateLeftBehind) { EXPECT_FALSE(left_behind); }

TEST(Fixture, PassesAlone) { SUCCEED(); }

TEST(Fixture, SkipsForAMissingNeed) { GTEST_SKIP() << "the fixture's outside need is missing"; }

}  // namespace
