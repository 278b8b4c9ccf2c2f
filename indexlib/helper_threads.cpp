// Helper threads for a few independent jobs. See helper_threads.h for the
// invariants.
#include "helper_threads.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace brev::indexlib {

namespace {

thread_local bool t_is_helper = false;

// One batch at a time: the caller publishes it, then takes jobs itself until
// none is left, and waits only for the jobs helpers have taken.
class HelperThreads {
 public:
  // False when the jobs are to run on the calling thread alone.
  bool run(int count, const std::function<void(int)>& job) {
    // A child forked after the helpers started has none, and its copy of the
    // mutex may be held by a thread it does not have: it runs alone.
    if (!on_.load() || t_is_helper || getpid() != owner_) return false;
    std::unique_lock lock(mutex_);
    if (job_ != nullptr) return false;  // another thread's batch runs
    start_helpers();
    if (started_ == 0) return false;
    job_ = &job;
    count_ = count;
    next_ = 0;
    done_ = 0;
    wake_.notify_all();
    while (next_ < count_) {
      const int k = next_++;
      lock.unlock();
      job(k);
      lock.lock();
      ++done_;
    }
    finished_.wait(lock, [this] { return done_ == count_; });
    job_ = nullptr;
    return true;
  }

  void set_on(bool on) { on_.store(on); }

  void start() {
    if (getpid() != owner_) return;
    std::lock_guard guard(mutex_);
    start_helpers();
  }

 private:
  // Under the lock, once. Helpers live as long as the process, asleep
  // between batches, like the process's other shared state.
  void start_helpers() {
    if (tried_) return;
    tried_ = true;
    for (int n = 0; n < kHelperThreads; ++n) {
      try {
        std::thread([this] { serve(); }).detach();
        ++started_;
      } catch (const std::system_error&) {
        break;  // fewer helpers; the caller does the rest
      }
    }
  }

  void serve() {
    t_is_helper = true;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return job_ != nullptr && next_ < count_; });
      const int k = next_++;
      const std::function<void(int)>* job = job_;
      lock.unlock();
      (*job)(k);
      lock.lock();
      if (++done_ == count_) finished_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;      // a batch has jobs to take
  std::condition_variable finished_;  // the batch's last job returned
  const std::function<void(int)>* job_ = nullptr;  // the batch running, or none
  int count_ = 0;
  int next_ = 0;  // the next job to take
  int done_ = 0;  // jobs returned
  int started_ = 0;
  bool tried_ = false;
  std::atomic<bool> on_{true};
  const pid_t owner_ = getpid();
};

HelperThreads& helpers() {
  static HelperThreads* instance = new HelperThreads;  // lives as long as the process
  return *instance;
}

}  // namespace

void run_jobs(int count, const std::function<void(int)>& job) {
  if (count > 1 && helpers().run(count, job)) return;
  for (int k = 0; k < count; ++k) job(k);
}

void start_helper_threads() { helpers().start(); }

void set_helper_threads(bool on) { helpers().set_on(on); }

}  // namespace brev::indexlib
