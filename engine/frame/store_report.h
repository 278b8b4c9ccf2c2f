// Error reporting seam of the index store.
//
// The store reports failures as the engine's numbered error codes and returns
// normally; callers test Aborted() after each step, exactly as they test the
// engine's abort flag. The engine frame connects this to its own error report;
// FirstErrorReport is the standalone form used by tools and tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brev::engine {

// Numbered error codes the store raises.
namespace err {
inline constexpr int kCdOptimisedNoUpdate = 200;
inline constexpr int kBadConfigParam = 312;
inline constexpr int kConfigParamExpected = 605;
inline constexpr int kUnknownLanguage = 606;
inline constexpr int kIndexBeingUpdated = 608;
inline constexpr int kNotExclusive = 614;
inline constexpr int kUnderParamExpected = 645;
inline constexpr int kUnknownConfigKeyword = 646;
inline constexpr int kExtraneousConfigParam = 647;
inline constexpr int kInvalidUnderDrive = 648;
inline constexpr int kIndexChanging = 649;
inline constexpr int kOutOfMemory = 1000;
inline constexpr int kTooManyOpenFiles = 1007;
inline constexpr int kWithDetail = 2000;
inline constexpr int kInternal = 2004;
inline constexpr int kTooManyConfigEntries = 2007;
inline constexpr int kUpdatesIncomplete = 2008;
inline constexpr int kIoError = 2009;
inline constexpr int kCannotOpen = 2011;
inline constexpr int kNoIndexInFolder = 2016;
inline constexpr int kNotAnIndex = 2019;
inline constexpr int kOtherVersion = 2020;
inline constexpr int kWriteFailure = 2022;
inline constexpr int kCloseFailure = 2024;
inline constexpr int kCreateFailure = 2025;
inline constexpr int kReadFailure = 2026;
inline constexpr int kFlushFailure = 2027;
inline constexpr int kCorrupt = 2029;
}  // namespace err

class ErrorReport {
 public:
  virtual ~ErrorReport() = default;
  // Records a failure and sets the abort state.
  virtual void Post(int code, std::string_view detail) = 0;
  virtual bool Aborted() const = 0;
  // Clears the abort state and the pending message (used where a failure is
  // deliberately passed over, e.g. a chained link left out of the chain).
  virtual void Clear() = 0;
};

// Keeps the first report of a call (what the caller sees) and every report.
class FirstErrorReport final : public ErrorReport {
 public:
  struct Entry {
    int code;
    std::string detail;
  };
  void Post(int code, std::string_view detail) override {
    all.push_back({code, std::string(detail)});
    if (!aborted) first = all.back();
    aborted = true;
  }
  bool Aborted() const override { return aborted; }
  void Clear() override {
    aborted = false;
    first = {};
  }
  bool aborted = false;
  Entry first{0, {}};
  std::vector<Entry> all;
};

}  // namespace brev::engine
