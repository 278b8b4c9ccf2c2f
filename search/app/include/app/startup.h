// Start-up and shutdown of the search program: the session the launcher
// handed over, the connection and file sets of the current and standard
// databases, the word index, the main window's placement and help, and the
// orderly end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "winmsg/winmsg.h"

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

void ChooseHelpFile();
void LoadDateEntrySwitch();
void ReadFormPosition();
// The screen's work area from the session: -1 when all four values are there.
int16_t ReadWorkspace(int32_t& top, int32_t& left, int32_t& width, int32_t& height);
void DisplayHelp(winmsg::HWND window, int16_t command, const std::string& data, std::string& help_file);
void CloseHelp(winmsg::HWND window);
// -1 when the full-text index (OS.DAZ in the folder above the program folder) is there.
int16_t FullTextIndexExists();
// The attachments' reader of the secure component store settings, which
// start-up runs on the back end of type 4.
void SetSecureComponentLoader(std::function<int16_t()> loader);

}  // namespace brev::app
