/*
 * Keeps the launcher's process-wide state in plain globals and brings the process down in a fixed
 * order. The log-in form and the main window read and set these flags, and terminate() looks at
 * them to decide which files and which connection still need closing. How the process finally
 * ends, and how the user interface is taken down first, come from two stored callbacks; without
 * the first, the session is ended and std::exit is called.
 */
#include "launcher/launcher_state.h"

#include <cstdlib>
#include <filesystem>

#include "codepage/codepage.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/ui_services.h"
#include "ipcstore/session.h"
#include "launcher/launcher_files.h"
#include "paths/paths.h"
#include "recordio/recordio.h"
#include "trace.h"

namespace brev::launcher {

std::string ProgramPath;
int16_t ConnectionHandle = -1;
CommandLineSwitchSet CommandLineSwitches;
bool QueryLauncherMode = false;
bool SessionOpen = false;
bool FilesOpen = false;
bool UserFilesOpen = false;
bool MainWindowLoaded = false;
int16_t SignedOn = 0;
bool SignOnRecordsUnreachable = false;
bool GivenUserSignOn = false;
std::string SignedOnUserId;
std::string PickingListUser;
std::string SecurityLevel(10, ' ');
int SignedOnPasswordLength = 0;

namespace {

std::string& ProgramFileNameSetting() {
  static std::string name;
  return name;
}

std::function<void(int)>& Ender() {
  static std::function<void(int)> ender;
  return ender;
}

std::function<void()>& UiSteps() {
  static std::function<void()> steps;
  return steps;
}

}  // namespace

std::string ProgramFileName() {
  std::string& name = ProgramFileNameSetting();
  // An empty name means not read yet. If the link cannot be read, the name stays empty and the
  // next call tries again.
  if (name.empty()) {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    name = codepage::ToUpper1252(error ? std::string() : exe.filename().string());
  }
  return name;
}

void SetProgramFileName(std::string name) { ProgramFileNameSetting() = codepage::ToUpper1252(name); }

bool RunsUnderLauncherName() { return core::SameText(ProgramFileName().substr(0, 8), kLauncherProgramName); }

std::string ApplicationTitle() { return forms::AppTitle(); }

void SetProcessEnder(std::function<void(int)> ender) { Ender() = std::move(ender); }
void SetTerminateUiSteps(std::function<void()> steps) { UiSteps() = std::move(steps); }

void EndProcess(int status) {
  if (Ender()) {
    Ender()(status);
  } else {
    ipcstore::EndSession();
    std::exit(status);
  }
}

// The order matters: the interface steps come first, and the files and the host lock are dealt
// with while ConnectionHandle is still valid, before db_io_disconnect resets it to -1. FilesOpen
// and SessionOpen let this run at different stages, skipping what was not opened.
void terminate(int status) {
  if (UiSteps()) UiSteps()();
  if (core::GetDbEngine() == "O") io_host_unlock(ConnectionHandle);
  core::TraceMsg("terminate Start");
  core::db_io_stopClock();
  close_uid();
  if (FilesOpen) Close_Files();
  if (SessionOpen) {
    core::db_io_appTerminate();
    core::TraceMsg("Before db_io_disconnect");
    core::db_io_disconnect(0, ConnectionHandle);
    ConnectionHandle = -1;
    if (core::db_io_erc != 0) core::ShowMessage("Can't disconnect from database server", forms::vbOKOnly, "");
  }
  core::db_io_installHook(2);
  core::TraceMsg("Terminating BREVWIN module ---------------------");
  forms::DoEvents();
  TRACE_Stop();
  core::db_io_stopClock();
  MainWindowLoaded = false;
  EndProcess(status);
}

}  // namespace brev::launcher
