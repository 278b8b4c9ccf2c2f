// The audit file: one line appended per audited event, the file opened and
// closed for every line so that several programs may share it.
#pragma once

#include <string>
#include <string_view>

namespace brev::engine {

// Appends an audit line when auditing is on (the action cut to 80 characters).
void Write_Audit(std::string_view action);
// Writes the line whatever the audit switch (the worker of Write_Audit).
void Append_Audit_Line(std::string_view action);
// A text from data, ready to stand between the double quotes of an action:
// embedded double quotes are doubled, control characters written as "^" and
// the letter (carriage return as ^M).
std::string Audit_Field(std::string_view text);
// The ERROR line of an error report, when auditing of errors is on:
// `message`, or `without_detail` while the detail is withheld (below).
void Audit_Error(std::string_view message, std::string_view without_detail);

// While one is held, an error's detail is not written to the audit file:
// the engine is reading the text of a file others may write (a control file,
// control_files.h), which an error may quote, and which may hold what they
// could not read themselves. The audit file is for others to read.
class Audit_Details_Withheld {
 public:
  Audit_Details_Withheld();
  ~Audit_Details_Withheld();
  Audit_Details_Withheld(const Audit_Details_Withheld&) = delete;
  Audit_Details_Withheld& operator=(const Audit_Details_Withheld&) = delete;
  static bool Active();
};

}  // namespace brev::engine
