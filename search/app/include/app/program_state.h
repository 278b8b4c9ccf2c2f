// Program-wide values of the search program that the main window, the
// keyword search and the child forms share, and the way the program ends.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string>

#include "core/texts.h"

namespace brev::app {

// The connection the next opened form adopts when it loads.
extern int16_t NextFormConnection;
// CONF key of the extended-field definitions the extended search loads: "C10" or "C11".
extern std::string ExtendedSearchKey;
// Set by the To Do list while it fills its list.
extern int16_t ToDoLoading;
// -1 when C10 (file folders) or C11 (documents) defines an extended field.
extern int16_t ExtendedFileMetadata;
extern int16_t ExtendedDocumentMetadata;
// The C00 switches kept at start-up: code-based security, one unused switch,
// and the pick-only switches of the media type, format and originating
// organisation lists.
struct C00SwitchSet {
  std::string code_security, unused, media_pick_only, format_pick_only, originator_pick_only;
};
extern C00SwitchSet C00Switches;

// Thrown where start-up ends the program; Main catches it and returns.
struct ProgramEnd {
  int exit_code = 0;
};
[[noreturn]] void EndProgram(int exit_code = 0);

// Ends the program from inside an event handler: the event loop stops once
// the handler returns. Tests see the request.
void QuitProgram();
bool QuitRequested();
void ResetQuitRequest();

// The number and description of the error being handled (run-time errors of
// the form runtime keep their number; other failures count as error 5), and
// whether it is a read that failed, which the report tells as one.
core::RunTimeErrorInfo ErrorInfo(const std::exception& error);

}  // namespace brev::app
