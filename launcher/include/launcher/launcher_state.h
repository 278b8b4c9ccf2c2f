// The launcher's program-wide state: where it runs, its connection, the
// switches of its command line and the flags the start-up, sign-on and main
// window set and read. One thread reads and writes all of it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace brev::launcher {

struct CommandLineSwitchSet {
  bool trace = false;               // /T
  bool remote_trace = false;        // /X
  std::array<bool, 5> remote_channels{};
  bool no_network_sign_on = false;  // /D
  bool trace_menu = false;          // /B
  bool user_given = false;          // -U
  std::string user;
  bool database_given = false;      // -B
  std::string database;
  bool kind_given = false;          // -T FILE | DOC
  std::string kind;
  bool number_given = false;        // -R
  std::string number;
};

extern std::string ProgramPath;  // ends with "\"
extern int16_t ConnectionHandle;  // -1 when none
extern CommandLineSwitchSet CommandLineSwitches;
extern bool QueryLauncherMode;
extern bool SessionOpen;
extern bool FilesOpen;
extern bool UserFilesOpen;
extern bool MainWindowLoaded;
extern int16_t SignedOn;  // 1 after a successful sign-on
extern bool GivenUserSignOn;
// Set while the latest read of the sign-on found the records unreachable: a
// launcher that ends without a sign-on then ends with a failure status.
extern bool SignOnRecordsUnreachable;

// The user the sign-on forms are signing on (trimmed, upper-cased by the
// login form) and the owner of the picking-list entries.
extern std::string SignedOnUserId;
extern std::string PickingListUser;
// USER_SLEVEL as a fixed 10-character text.
extern std::string SecurityLevel;
// Length of the signed-on user's password. The password itself is never
// published: USER_PASSWORD only says that one was given.
extern int SignedOnPasswordLength;

// The launcher's executable name decides QueryLauncherMode and the help file.
inline constexpr char kLauncherProgramName[] = "DOVRANE";
// The name the program runs under (upper-case, without folder); settable for tests.
std::string ProgramFileName();
void SetProgramFileName(std::string name);
// QueryLauncherMode from the program file name: its first 8 characters equal DOVRANE.
bool RunsUnderLauncherName();

// Application title used in captions and message boxes.
std::string ApplicationTitle();

// Ends the run: closes files and the connection, stops the trace and leaves
// the process. Returns only when a test's ender lets it (tests install an
// ender that throws, and one that returns while they tear down). `status` is
// the exit status: 0 for a user's own end, non-zero for a start-up failure.
void terminate(int status = 0);
// What ends the process after terminate's clean-up (default: remove the
// session folder this launcher began and exit with the status).
void SetProcessEnder(std::function<void(int status)> ender);
void EndProcess(int status);
// Steps of terminate that belong to the user-interface layer (hooks object,
// help window); installed by the program.
void SetTerminateUiSteps(std::function<void()> steps);

}  // namespace brev::launcher
