// Start-up and shutdown of the search program: the session the launcher
// handed over, the connection and file sets of the current and standard
// databases, the word index, and the orderly end. The main window's
// placement and the help file are the core's (core/session_windows.h).
#pragma once

#include <cstdint>
#include <string>


namespace brev::app {

class SearchMenu;

// The program: start-up, the main window shown, then the event loop.
// Returns the process's exit code.
int Main();
// Start-up with the (loaded, not yet shown) main window. Throws ProgramEnd
// where start-up ends the program.
void init(SearchMenu& main_window);
// Closes forms, files, index and connections and tells the launcher; may run
// more than once. Does not end the program.
void terminate();

// -1 when the full-text index (OS.DAZ in the folder above the program folder) is there.
int16_t FullTextIndexExists();

}  // namespace brev::app
