// Typed file folder and registration numbers laid out by the number
// templates of "C00", and the lookups that go with them. A template reads
// "9" (also "Y", "S") a digit, "A" a letter, "X" any character but a blank,
// "*" any character; every other character is a literal.
#pragma once

#include <cstdint>
#include <string>

namespace brev::core {

// Replace the typed number by its laid-out form; a number that exists as
// typed, or that the template refuses, stays as typed (upper-cased).
void GenerateFileNo(std::string& number);
void GenerateRegistrationNo(std::string& number);

// The folder exists and the user may see it.
int16_t FileExists(const std::string& file_no);
// The highest part number of a folder; `part_no` is set only on success. A
// read that failed throws core::RecordReadError.
int16_t GetLastPartNo(const std::string& file_no, std::string& part_no);
// The document exists and the user may see it; it is left current.
int16_t DocumentIsVisible(const std::string& registration_no);

// The layout itself. `blank_tail_appends`: a template whose remaining
// positions are all blanks takes the rest of the typed number unchanged.
enum class LayoutOutcome { Complete, TailAppended, RanOut, Refused };
struct LayoutResult {
  LayoutOutcome outcome;
  std::string text;  // the laid-out number (right-trimmed); empty when refused
  int exit_step;     // which check ended it, for the trace
};
LayoutResult LayOutNumber(const std::string& typed, const std::string& number_template, int width,
                          bool blank_tail_appends);

}  // namespace brev::core
