// The small text conventions every form and module shares: blank tests, the
// one comparison of texts, filling to a length, wrapping print lines, and the
// trace and error report that every error handler ends in.
//
// Texts are Windows-1252 bytes. Truth values at the program's boundaries are
// -1 / 0; inside C++ these routines answer bool.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brev::core {

// Empty, or only blanks (code 32).
bool IsBlank(std::string_view text);
// IsBlank, or every character a NUL (a mix of blanks and NULs is neither).
bool IsNulString(std::string_view text);
// Equal without regard to case and trailing blanks (leading blanks count).
bool SameText(std::string_view a, std::string_view b);
// Every character 0-31 and 127-255 replaced by `replacement`, in place.
void ReplaceNonPrintable(std::string& text, std::string_view replacement);
// Leading and trailing blanks removed.
std::string Trim(std::string_view text);
std::string TrimRight(std::string_view text);
// The text without its trailing blanks, as a view of it.
std::string_view TrimTrailingBlanks(std::string_view text);

// Print lines of at most `width` characters: a line ends at a CR LF within
// the width, else it is cut after `width` characters. Control and upper
// characters become blanks. An empty text gives one empty line.
std::vector<std::string> WrapText(std::string_view text, int width);
// Each CR CR LF (the soft break of a multi-line box) becomes blank CR LF.
void JoinWrappedLines(std::string& text);
// The text padded with blanks or cut to exactly `length` characters.
std::string PadToLength(std::string_view text, int length);
// The number in decimal, zeros in front to make at least `width` characters,
// a minus sign first (-5 in 3 places is "-05"), as printf's "%0*d" writes it.
std::string ZeroPadded(long long number, int width);

// One line on trace channel 8.
void TraceMsg(std::string_view text);

// The error an error handler is handling.
struct RunTimeErrorInfo {
  int number = 0;
  std::string description;
  // A read of records that failed (RecordReadError): told as the failed
  // read, never as a run-time error of the program.
  bool failed_read = false;
};
inline constexpr int kErrOutOfMemory = 7;
// Beeps, shows and traces the error of `procedure` in `module`; error 7 gets
// a fixed sentence of its own, and a failed read is told as every window
// tells one (core::TellFailedRead). The handler decides what happens
// afterwards.
void ReportRunTimeError(std::string_view module, std::string_view procedure, const RunTimeErrorInfo& error);

}  // namespace brev::core

namespace brev::core {

// The default beep. The form runtime installs the desktop's beep at start-up;
// until then a beep does nothing.
void SetBeepHandler(void (*handler)());
void Beep();

}  // namespace brev::core
