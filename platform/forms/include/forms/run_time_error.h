// The run-time errors that form code sees, with the numbers its error
// handlers report.
#pragma once

#include <stdexcept>
#include <string>

namespace brev::forms {

inline constexpr int kErrInvalidCall = 5;         // "Invalid procedure call or argument"
inline constexpr int kErrSubscript = 9;           // "Subscript out of range"
inline constexpr int kErrTypeMismatch = 13;       // "Type mismatch"
inline constexpr int kErrObjectNotSet = 91;       // "Object variable or With block variable not set"
inline constexpr int kErrInvalidProperty = 380;   // "Invalid property value"
inline constexpr int kErrNotSupported = 438;      // "Object doesn't support this property or method"
inline constexpr int kErrCancelled = 32755;       // common dialog: "Cancel was selected."

class RunTimeError : public std::runtime_error {
 public:
  RunTimeError(int number, const std::string& text) : std::runtime_error(text), number_(number) {}
  int Number() const { return number_; }

 private:
  int number_;
};

// The error number a handler reports for an exception: a run-time error's
// own, any other failure as an invalid call.
inline int ErrorNumberOf(const std::exception& error) {
  if (const auto* run_time = dynamic_cast<const RunTimeError*>(&error)) return run_time->Number();
  return kErrInvalidCall;
}

}  // namespace brev::forms
