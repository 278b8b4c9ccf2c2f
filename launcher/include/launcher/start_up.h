// The launcher's start-up: session values, program folder, command line,
// trace, the record layer and its connection, and the sign-on paths that
// the splash window's timer runs.
#pragma once

#include <exception>
#include <string>

namespace brev::launcher {

// True when BREVWIN.INI names a standard data directory for this back end.
bool CheckStdPath();
// "ZIREDAR.OVA" under the launcher's name, else "BREVWINHL5.HLP", in the
// program folder; written as HELPFILE.
std::string ChooseHelpFile();
// Start-up step 2: registers "3of9.ttf" and "andalemo.ttf" from the program
// folder with the forms' fonts; a missing file is traced and passed over.
void RegisterFontFiles();
// Start-up up to the connection: false when the program must end (the
// message has been shown). The caller then shows the splash window. A
// run-time error from step 4 on is reported with its step.
bool Main(const std::string& command_line);
// The error path of the start-up: the error's text, a line feed, "Line:" and
// the step it happened in.
void ReportStartUpError(const std::exception& error, int step);
// Moves to the standard path's folder when the launcher runs under its own
// name and BREVWIN.INI names one; STD_PATH_CHANGE then tells every program
// of the session that "data" is already relative to that folder.
void MoveToStandardPathFolder();

bool SignOnAsGivenUser();
void HandOnStartRecord();
// The sign-on hand-off of the splash timer: -U, else the network user (not
// under /D), else the login form. Ends with SignedOn set or the run ended.
// The network sign-on's user or grants that cannot be read throw
// core::RecordReadError; the splash tells it and ends the launcher.
void RunSignOnPath();

}  // namespace brev::launcher
