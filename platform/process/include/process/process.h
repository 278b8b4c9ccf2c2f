// Starting programs: the launcher's modules and the viewers of files.
//
// Command lines and file names are in the programs' Windows form; the path
// layer turns them into POSIX paths. Nothing runs through a shell. A started
// program inherits the session (BREVWIN_SESSION) and so finds its values.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brev::process {

// Results of WinExec and ShellOpen at or below this are errors.
inline constexpr uint32_t kLastErrorCode = 31;
inline constexpr uint32_t kStarted = 33;

// Error codes the callers tell apart.
inline constexpr uint32_t kOutOfResources = 0;
inline constexpr uint32_t kFileNotFound = 2;
inline constexpr uint32_t kPathNotFound = 3;
inline constexpr uint32_t kAccessDenied = 5;
inline constexpr uint32_t kOutOfMemory = 8;
inline constexpr uint32_t kBadFormat = 11;
inline constexpr uint32_t kNoAssociation = 31;

// Starts the program that the command line names, with its arguments, and
// returns kStarted, or an error code (0 to 31) when it can't start.
//
// The program is the first word (or a quoted text) of the command line. A
// program named with its folder ("C:\BREVWIN\TELLURN.EXE") is the file of
// that folder whose name equals the given name without regard to case and
// with or without ".EXE"; a missing folder is kPathNotFound, a missing file
// kFileNotFound. A bare name ("TELLURN.EXE") is looked for, the same way, in
// the absolute folders of PATH, and only when it is on the allow-list below:
// anything else is kFileNotFound.
//
// An unquoted command line is split at blanks; the longest run of words that
// names a program is the program. A shorter run that names a folder must end
// in ".EXE", so a missing "C:\Program Files\X.EXE" never runs "C:\Program".
//
// `show` is the window's show command; programs here open their own windows
// as they are shown, so it is accepted and not passed on.
uint32_t WinExec(std::string_view command_line, int show);

// Starts the program that `program` names, found as WinExec finds it, with
// these arguments: the name is taken whole (blanks included), never split.
uint32_t StartProgram(std::string_view program, std::vector<std::string> arguments);

// The names (without ".EXE", compared without case) that WinExec may look for
// on PATH: the launcher hands it the program names of its modules.
void SetSearchPathAllowList(std::vector<std::string> program_names);

// Splits a command line into words as the programs' own command lines are
// split: blanks separate, double quotes group, backslashes escape quotes.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// Opens a file with the program the desktop associates with it. Returns
// kStarted, kFileNotFound for a missing file or kNoAssociation when the
// desktop's opener can't be run or reports that nothing opens the file. Waits
// up to a few seconds for the opener's answer.
uint32_t ShellOpen(std::string_view windows_path);

// The program that opens files like `file` (a Windows path), from the
// file-type table of the registry: the extension's key
// "Software\Classes\.ext" (user root first, then machine) names a type,
// whose "Software\Classes\<type>\shell\open\command" holds the command
// line; its program is the result. Answers a value above 32 on success, else
// kFileNotFound (no such file), kPathNotFound (no such folder) or
// kNoAssociation. `directory` is accepted and not used.
uint32_t FindExecutable(std::string_view file, std::string_view directory, std::string* result);
inline constexpr uint32_t kFoundExecutable = 42;
// Enters a file type in the user's (or machine's) file-type table: the
// extension (".pdf") opens with the program (a Windows path) under `type`.
bool RegisterFileType(std::string_view extension, std::string_view type, std::string_view program,
                      bool for_machine = false);

// Whether a process of this user runs the program (a Windows path).
bool IsProgramRunning(std::string_view program);
// Starts the program (a Windows path, found as StartProgram finds it) with no
// arguments in its own folder; the show command is accepted and not passed
// on. kStarted and the process id, or an error code.
uint32_t StartProgramInItsFolder(std::string_view program, int show, int32_t* pid);
// Waits until the process has registered its first window in the session,
// at most `timeout_ms`; false when it did not, or ended first.
bool WaitForInputIdle(int32_t pid, int timeout_ms);

// Tests: records the POSIX path of each file to open instead of opening it.
// An empty function runs the desktop's opener again.
void SetShellOpenRecorder(std::function<void(const std::string& posix_path)> recorder);

}  // namespace brev::process
