// A child process that takes hold of something (a file, a lock) for a test and
// keeps it until the test releases it, so that the test sees what another
// process's hold does.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace brev::engine::testing {

class HoldingChild {
 public:
  // The child's body takes hold of something and hands whether it succeeded
  // to `hold_until_released`, which returns once the test releases the child;
  // the hold lives in the body's scope until then.
  using HoldUntilReleased = std::function<void(bool held)>;
  using Body = std::function<void(const HoldUntilReleased& hold_until_released)>;

  // Forks and runs `body` in the child.
  explicit HoldingChild(const Body& body) {
    int ready[2], release[2];
    if (pipe(ready) != 0) return;
    if (pipe(release) != 0) {
      CloseBoth(ready);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      body([&](bool held) {
        char c = held ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
      });
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    ready_ = ready[0];
    release_ = release[1];
    if (pid_ < 0) Release();
  }
  ~HoldingChild() { Release(); }
  HoldingChild(const HoldingChild&) = delete;
  HoldingChild& operator=(const HoldingChild&) = delete;

  // Waits for the child's report: true when it holds what it took.
  bool Holds() {
    char c = 0;
    return ready_ >= 0 && read(ready_, &c, 1) == 1 && c == 'y';
  }
  // Lets the child end and waits until it has: its hold is gone afterwards.
  void Release() {
    if (release_ >= 0) close(release_);  // the child's read returns
    if (ready_ >= 0) close(ready_);
    release_ = ready_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  static void CloseBoth(int fds[2]) {
    close(fds[0]);
    close(fds[1]);
  }
  pid_t pid_ = -1;
  int ready_ = -1;
  int release_ = -1;
};

}  // namespace brev::engine::testing
