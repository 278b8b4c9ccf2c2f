// Runs a clean-up when the scope it guards ends, on every way out (each
// return and an exception alike), so that a function with several exits
// states its clean-up once.
#pragma once

#include <utility>

namespace brev::core {

template <typename CleanUp>
class ScopeExit {
 public:
  explicit ScopeExit(CleanUp clean_up) : clean_up_(std::move(clean_up)) {}
  ~ScopeExit() { clean_up_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  CleanUp clean_up_;
};

}  // namespace brev::core
