// What the benchmarks that run the search program offscreen on the sample
// share: the number of records they add, a timer, a count of the
// instructions run (load-independent, where the kernel allows counting), and
// the end of a batch of records added to one of the sample's databases.
#pragma once

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "core/record_layer.h"

namespace brev::bench {

// 100,000 unless BREV_BENCH_RECORDS names another number.
inline int RecordCount() {
  const char* count = std::getenv("BREV_BENCH_RECORDS");
  return count != nullptr && std::atoi(count) > 0 ? std::atoi(count) : 100000;
}

inline double Seconds(const std::function<void()>& operation) {
  const auto start = std::chrono::steady_clock::now();
  operation();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The user-space instructions this thread runs between Start and Stop; -1
// when the kernel refuses to count them.
class InstructionCount {
 public:
  InstructionCount() {
    perf_event_attr attr;
    std::memset(&attr, 0, sizeof attr);
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.disabled = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
  }
  ~InstructionCount() {
    if (fd_ >= 0) close(fd_);
  }
  InstructionCount(const InstructionCount&) = delete;
  InstructionCount& operator=(const InstructionCount&) = delete;

  // Runs the operation counted; its count, or -1.
  long long Of(const std::function<void()>& operation) {
    if (fd_ >= 0) {
      ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
      ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    }
    operation();
    if (fd_ < 0) return -1;
    ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
    long long count = 0;
    return read(fd_, &count, sizeof count) == sizeof count ? count : -1;
  }

 private:
  int fd_ = -1;
};

// Leaves the connection the records were added on, before the program starts.
inline void EndLoad(int16_t connection) {
  core::db_io_disconnect(1, connection);
  core::db_io_appTerminate();
}

}  // namespace brev::bench
