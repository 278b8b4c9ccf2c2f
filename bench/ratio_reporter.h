// A console reporter that ends the run with the ratio of one benchmark's
// time to another's, against the limit the benchmark is held to.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace brev::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(std::string label, std::string measured, std::string baseline, double limit)
      : label_(std::move(label)), measured_(std::move(measured)), baseline_(std::move(baseline)), limit_(limit) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (times_.count(measured_) && times_.count(baseline_) && times_[baseline_] > 0)
      std::printf("%s: %.2f (limit %.1f)\n", label_.c_str(), times_[measured_] / times_[baseline_], limit_);
  }

 private:
  std::string label_, measured_, baseline_;
  double limit_;
  std::map<std::string, double> times_;
};

}  // namespace brev::bench
