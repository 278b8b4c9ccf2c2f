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
      : ratios_{{std::move(label), std::move(measured), std::move(baseline), limit}} {}

  // One more ratio printed at the end (skipped when either time is missing).
  void Also(std::string label, std::string measured, std::string baseline, double limit) {
    ratios_.push_back({std::move(label), std::move(measured), std::move(baseline), limit});
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Ratio& ratio : ratios_)
      if (times_.count(ratio.measured) && times_.count(ratio.baseline) && times_[ratio.baseline] > 0)
        std::printf("%s: %.2f (limit %.1f)\n", ratio.label.c_str(), times_[ratio.measured] / times_[ratio.baseline],
                    ratio.limit);
  }

 private:
  struct Ratio {
    std::string label, measured, baseline;
    double limit;
  };
  std::vector<Ratio> ratios_;
  std::map<std::string, double> times_;
};

}  // namespace brev::bench
