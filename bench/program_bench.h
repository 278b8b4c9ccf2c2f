// What the benchmarks that run the search program offscreen on the sample
// share: the number of records they add, a timer, and the end of a batch of
// records added to one of the sample's databases.
#pragma once

#include <chrono>
#include <cstdlib>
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

// Leaves the connection the records were added on, before the program starts.
inline void EndLoad(int16_t connection) {
  core::db_io_disconnect(1, connection);
  core::db_io_appTerminate();
}

}  // namespace brev::bench
