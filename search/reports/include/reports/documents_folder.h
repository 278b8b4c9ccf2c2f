// Where the dialogs that write a file for the user start.
#pragma once

#include <string>

namespace brev::reports {

// The user's documents folder as the desktop names it, else the home folder:
// a report or a copy lands among the user's own files, never in the program
// folder (the programs' working folder).
std::string DocumentsFolder();

}  // namespace brev::reports
