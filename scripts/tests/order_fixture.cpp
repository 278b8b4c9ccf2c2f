// A small test program for the tests of the test command's scripts, never
// run by ctest itself. Its cases pass alone; set in the environment,
// BREV_FIXTURE_LEAK makes the first leave behind what fails the second when
// both run in one process, BREV_FIXTURE_HANG makes the first wait for ever
// beside a child of its own, whose process id it writes to the file that
// variable names, BREV_FIXTURE_EXIT=WHERE[=STATUS] ends the process with the
// status given (0 when none is) at the start of the case WHERE names
// (LeavesStateWhenAsked, ...) or, for "TearDown", once every case ended and
// before GoogleTest writes its report, and BREV_FIXTURE_DAEMON makes the
// first start a process in a session of its own whose parent has ended (as a
// server started in the background is), writing its process id to the file
// that variable names. The last case skips, naming its need.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool left_behind = false;

// Ends the process where BREV_FIXTURE_EXIT says.
void EndTheProcessIfAskedAt(const std::string& where) {
  const char* asked = std::getenv("BREV_FIXTURE_EXIT");
  if (asked == nullptr) return;
  const std::string text = asked;
  const std::size_t equals = text.find('=');
  if (text.substr(0, equals) != where) return;
  std::exit(equals == std::string::npos ? 0 : std::atoi(text.c_str() + equals + 1));
}

void EndTheProcessIfAskedHere() {
  EndTheProcessIfAskedAt(::testing::UnitTest::GetInstance()->current_test_info()->name());
}

class TearDownEnd : public ::testing::Environment {
 public:
  void TearDown() override { EndTheProcessIfAskedAt("TearDown"); }
};
const auto* const kTearDownEnd = ::testing::AddGlobalTestEnvironment(new TearDownEnd);

void StartDaemon(const char* pid_file) {
  const pid_t parent = fork();
  if (parent == 0) {
    setsid();
    const pid_t daemon = fork();
    if (daemon == 0)
      for (;;) pause();
    // Written here, before the case goes on, so that the file is whole before
    // anything that ends the case's leftovers can end the daemon.
    std::ofstream(pid_file) << daemon << '\n';
    _exit(0);
  }
  waitpid(parent, nullptr, 0);
}

TEST(Fixture, LeavesStateWhenAsked) {
  EndTheProcessIfAskedHere();
  if (const char* pid_file = std::getenv("BREV_FIXTURE_DAEMON")) StartDaemon(pid_file);
  if (const char* child_file = std::getenv("BREV_FIXTURE_HANG")) {
    const pid_t child = fork();
    if (child == 0)
      for (;;) pause();
    std::ofstream(child_file) << child << '\n';
    for (;;) pause();
  }
  left_behind = std::getenv("BREV_FIXTURE_LEAK") != nullptr;
}

TEST(Fixture, FindsNoStateLeftBehind) {
  EndTheProcessIfAskedHere();
  EXPECT_FALSE(left_behind);
}

TEST(Fixture, PassesAlone) {
  EndTheProcessIfAskedHere();
  SUCCEED();
}

TEST(Fixture, SkipsForAMissingNeed) {
  EndTheProcessIfAskedHere();
  GTEST_SKIP() << "the fixture's outside need is missing";
}

}  // namespace
