// Jobs run at once on the helper threads: each exactly once, finished when
// the call returns, shared out for real, and never waiting for a helper that
// does not run (helpers off, another caller's batch, a job's own batch, a
// forked child).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "helper_threads.h"
#include "testsupport/wait.h"

using namespace brev::indexlib;

namespace {

// Work long enough that a helper wakes before the caller has done it all.
void busy_for(std::chrono::microseconds span) {
  const auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until) {
  }
}

class HelperThreads : public ::testing::Test {
 protected:
  void TearDown() override { set_helper_threads(true); }
};

TEST_F(HelperThreads, EveryJobRunsOnceAndIsDoneWhenTheCallReturns) {
  start_helper_threads();  // as opening an index does; once is enough
  start_helper_threads();
  for (const bool on : {true, false}) {
    set_helper_threads(on);
    int shared_out = 0;
    for (const int count : {0, 1, 2, 3, 5, 17}) {
      for (int round = 0; round < 50; ++round) {
        std::vector<int> runs(static_cast<size_t>(count), 0);  // written by the jobs, read after the call
        std::vector<std::thread::id> by(static_cast<size_t>(count));
        run_jobs(count, [&](int k) {
          busy_for(std::chrono::microseconds(k == 0 ? 400 : 100));
          ++runs[size_t(k)];
          by[size_t(k)] = std::this_thread::get_id();
        });
        EXPECT_EQ(runs, std::vector<int>(size_t(count), 1)) << "count " << count << (on ? "" : ", helpers off");
        for (const auto& id : by) shared_out += id != std::this_thread::get_id();
      }
    }
    if (on) {
      EXPECT_GT(shared_out, 0) << "some jobs ran on helpers";
    } else {
      EXPECT_EQ(shared_out, 0) << "with helpers off every job runs on the calling thread";
    }
  }
}

TEST_F(HelperThreads, CallersAtOnceAndBatchesInsideAJobAllFinish) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t)
    callers.emplace_back([&wrong] {
      for (int round = 0; round < 100; ++round) {
        std::atomic<int> inner{0};
        int outer[3] = {};
        run_jobs(3, [&](int k) {
          ++outer[k];
          run_jobs(2, [&](int) { ++inner; });  // from a helper or the caller: runs alone
        });
        if (outer[0] != 1 || outer[1] != 1 || outer[2] != 1 || inner != 6) ++wrong;
      }
    });
  for (auto& t : callers) t.join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(HelperThreads, AChildForkedAfterTheHelpersStartedRunsItsJobsAlone) {
  run_jobs(3, [](int) { busy_for(std::chrono::microseconds(200)); });  // the helpers run
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int runs[3] = {};
    run_jobs(3, [&runs](int k) { ++runs[k]; });
    _exit(runs[0] == 1 && runs[1] == 1 && runs[2] == 1 ? 0 : 1);
  }
  int status = 0;
  if (!brev::testsupport::WaitUntil([&] { return waitpid(child, &status, WNOHANG) != 0; }, std::chrono::seconds(10))) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the child waited for helpers it does not have";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
