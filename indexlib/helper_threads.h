// A few independent jobs run at once: on the calling thread and on helper
// threads that the process keeps for them.
//
// Decoding a word's stored vectors is a chain of unpredictable branches that
// one core cannot speed up, but the vectors are independent; starting a
// thread per search costs more than the decoding it would share, so the
// helpers are started once and sleep between batches.
//
// Invariants: every job runs exactly once and the call returns only after
// every job has returned. A job no helper has taken runs on the calling
// thread, so the call never waits for a helper that does not run: none could
// be started, the process is a child forked after they were, or they are
// slow to wake on a busy machine. One batch runs at a time; a call made while
// another thread's batch runs, or from a helper, runs its jobs itself. Jobs
// must not throw.
#pragma once

#include <functional>

namespace brev::indexlib {

inline constexpr int kHelperThreads = 2;

// Calls job(0) .. job(count - 1), each once, some of them on helper threads.
void run_jobs(int count, const std::function<void(int)>& job);

// Starts the helpers if they have not been started: opening an index does,
// so that a program's first search finds them running (starting a thread
// takes longer than the search would gain from it). run_jobs starts them
// too, for callers that opened nothing.
void start_helper_threads();

// Test seam: with helpers off every job runs on the calling thread, in order.
void set_helper_threads(bool on);

}  // namespace brev::indexlib
