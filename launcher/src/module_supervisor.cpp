/*
 * Starts the launcher's modules as separate programs, then talks to them through window messages
 * until they close. StartApplication catches what StartModule throws; StartModule checks for a
 * running copy, the connection limit, exclusions and the user's right, launches the program and
 * pumps messages until its window appears. During that pumping HandleModuleMessage can end the
 * wait through two shared globals. Marks, buttons and the connection sum are kept by the module
 * table functions, so InitModuleTable has to run first.
 */
#include "launcher/module_supervisor.h"

#include <thread>

#include "brantel32/brantel32.h"
#include "core/configuration.h"
#include "core/record_layer.h"
#include "core/scope_exit.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "launcher/launcher_state.h"
#include "launcher/module_table.h"
#include "launcher/session_values.h"
#include "process/process.h"
#include "winmsg/messages.h"

namespace brev::launcher {

namespace {

// Upper bound for the wait in StartModule, 60 seconds unless changed. Running out of time is no
// error there: the module is marked all the same.
std::chrono::milliseconds g_wait_limit{60000};
// The module whose window a start waits for, and whether it told the
// launcher meanwhile that it ended (a program that cannot start says why
// and ends): the wait ends with it, and a new start may run at once.
int g_awaited_module = -1;
bool g_awaited_module_ended = false;
std::function<void(const std::string&)> g_registrar = [](const std::string& name) { WriteAppIdxInst(name.c_str()); };
// Guards against a start within a start: StartModule pumps messages while it waits, so a second
// request can come in before the first has returned.
bool g_start_in_progress = false;

const char* GroupWord(ModuleGroup group) {
  switch (group) {
    case ModuleGroup::Active: return "Active";
    case ModuleGroup::Inactive: return "Inactive";
    case ModuleGroup::Workflow: return "Workflow";
    default: return "Administration";
  }
}

std::string TwoDigits(int index) { return (index < 10 ? "0" : "") + std::to_string(index); }

// An index beyond the end of the switches counts as no right, so a short list refuses the later
// modules.
bool HasSwitch(int index) {
  return index < static_cast<int>(core::CodeSwitches1.size()) && core::SameText(core::CodeSwitches1[index], "Y");
}

// A program name from the installation's settings names a file of the
// program folder, never a path.
bool IsPlainProgramName(const std::string& name) {
  return !name.empty() && name.find_first_of("\\/:") == std::string::npos && name != "." && name != "..";
}

std::vector<std::string> ModuleProgramNames() {
  std::vector<std::string> names;
  for (const Module& module : ModuleTable)
    if (IsPlainProgramName(module.program)) names.push_back(module.program);
  return names;
}

void ShowPointer(int kind) { forms::Screen::SetMousePointer(kind); }

}  // namespace

void SetModuleWaitLimit(std::chrono::milliseconds limit) { g_wait_limit = limit; }
void SetInstanceRegistrar(std::function<void(const std::string&)> registrar) { g_registrar = std::move(registrar); }

std::optional<std::string> ExclusionMessage(int index, const std::function<bool(int)>& running) {
  // One running module from 16 up blocks the start of any other module. With Codes Maintenance
  // (16) open, starting module 3 gives "Before starting a new Active module, please close 'Codes
  // Maintenance' module." The lowest running index is the one named.
  for (int i = 16; i < kModuleCount; ++i) {
    if (!running(i)) continue;
    return std::string("Before starting a new ") + GroupWord(GroupOf(index)) + " module, please close '" +
           ModuleTable[i].title + "' module.";
  }
  if (index == 0 && running(17)) return "Before starting Search module please close Indexing module";
  // Search has index 0, so the loop above does not see it. While it runs, Indexing and Codes are
  // refused, but the other administration modules are not.
  if (index == 17 && running(0)) return "Before starting Indexing module please close Search module";
  if (index == 0 && running(16)) return "Before starting Search module please close Codes module";
  if (index == 16 && running(0)) return "Before starting Codes module please close Search module";
  return std::nullopt;
}

// The sum may reach the limit but not pass it. With nothing marked the sum is 1, so starting
// Search with its 5 connections compares 6 with kConnectionLimit.
bool ExceedsConnectionLimit(int index) { return GetModuleConnections(index) + ConnectionSum > kConnectionLimit; }

std::string WinExecErrorText(uint32_t result) {
  switch (result) {
    case 0: return "System out of memory, executable file corrupt or invalid relocations";
    case 3: return "Path to executable not found";
    case 5: return "Attempt to dynamically link to a task or sharing or networking error";
    case 6: return "Library requires seperate data segments for each task";
    case 8: return "Insufficient memory to start the application.";
    case 10: return "Windows version incorrect";
    case 11: return "Executable file invalid";
    case 12: return "Application designed for a different operating system";
    case 13: return "Application designed for MS-DOS 4.0";
    case 16: return "Attempt was made to load a second instance of an executable file";
    case 19: return "Attempt was made to load a compressed executable file";
    case 20: return "Dynamic link library invalid";
    case 21: return "Application requires Microsoft Windows 32-bit extentions";
    default: return "Unknown error code " + std::to_string(result);
  }
}

// The normal show command brings back a minimized window, which SetForegroundWindow alone would
// leave minimized; a maximized one returns to its normal size too. Without a readable placement
// nothing is done.
void RestoreModuleWindow(winmsg::HWND window) {
  auto placement = winmsg::GetWindowPlacement(window);
  if (!placement) return;
  placement->show_cmd = winmsg::SW_SHOWNORMAL;
  winmsg::SetWindowPlacement(window, *placement);
  winmsg::SetForegroundWindow(window);
}

namespace {

void StartModule(int index) {
  if (index < 0 || index >= kModuleCount) return;
  ShowPointer(forms::vbHourglass);
  const core::ScopeExit default_pointer([] { ShowPointer(forms::vbDefault); });
  if (g_start_in_progress) {
    core::TraceMsg("StartApplication Exit");
    return;
  }
  // Modules found to have ended are unmarked first; otherwise their connections would still count
  // against the limit tested below.
  RefreshRunningModules();
  winmsg::HWND window = 0;
  if (IsModuleRunning(index, &window)) {
    RestoreModuleWindow(window);
    return;
  }
  if (ExceedsConnectionLimit(index)) {
    core::Beep();
    core::ShowMessage(
        "Starting this module would exceed the internal connection limit. Please close one or more modules.",
        forms::vbExclamation, "");
    RefreshRunningModules();
    return;
  }
  ModuleView* view = CurrentModuleView();
  const bool active = index <= 9;
  // The entry's state is remembered so that the end of the start puts it back as found, not simply
  // enabled. Indexes up to 9 must stay the Active group of GroupOf.
  const bool entry_enabled = active && view ? view->ActiveEntryEnabled(index) : true;
  if (active && view) view->SetActiveEntryEnabled(index, false);
  g_start_in_progress = true;

  // The steps sit in a lambda so that each early return still reaches the lines after it, which
  // clear g_start_in_progress and restore the entry. Returning from StartModule directly would
  // block later starts.
  [&] {
    if (auto refusal = ExclusionMessage(index, [](int i) { return IsModuleRunning(i); })) {
      core::ShowMessage(*refusal, forms::vbInformation, "");
      RefreshRunningModules();
      return;
    }
    // The user's right to the module, as it stands now. Rights the records
    // could not be read for are no refusal: the user is told that the
    // records cannot be reached, their server named.
    core::LoadCodeSwitches(SecurityLevel);
    if (core::db_io_erc == core::kUnreachable) {
      core::ShowMessage(core::UnreachableRecordsMessage(), forms::vbExclamation, "");
      return;
    }
    if (!HasSwitch(index)) {
      core::ShowMessage("You do not have access to the '" + ModuleTable[index].title + "' module.",
                        forms::vbExclamation, "");
      return;
    }
    const Module& module = ModuleTable[index];
    // Names other than that of Search come from BREVWIN.INI, where a missing setting gives an
    // empty name. It is stopped here, before a path is built from it.
    if (!IsPlainProgramName(module.program)) {
      core::ShowMessage("Windows Error starting module - " + WinExecErrorText(2), forms::vbOKOnly, "");
      return;
    }
    // Codes, Indexing and Thesaurus start with the launcher's kMatr closed. HandleModuleMessage
    // opens it again when one of them reports its close, so both lists of indexes must stay alike.
    if (index == 16 || index == 17 || index == 23) core::db_io_close(kMatr);
    if (!ReadValue("BREVWIN_PATH")) return;
    // Modules run from the launcher's own program folder only.
    const std::string folder = core::Trim(ProgramPath);
    process::SetSearchPathAllowList(ModuleProgramNames());
    // The path goes to the process layer whole: an installation folder with
    // blanks is never split into a shorter program name.
    uint32_t result = process::StartProgram(folder + module.program + ".EXE", {});
    core::TraceMsg("After WinExec: status =" + std::to_string(result));
    std::string error;
    if (result > process::kLastErrorCode) {
      UpdateModuleButton(index, false);
    } else {
      core::TraceMsg("Error when starting module. Erc= " + std::to_string(result));
      error = WinExecErrorText(result);
      // Only a missing file is tried again, this time by its bare name. Other errors keep the text
      // set above.
      if (result == process::kFileNotFound) {
        core::TraceMsg("Trying WinExec on PATH: " + module.program + ".EXE");
        result = process::StartProgram(module.program + ".EXE", {});
        core::TraceMsg("After WinExec: status =" + std::to_string(result));
        if (result > process::kLastErrorCode) {
          // The first try's text has to go, or the started module would be reported as failed and
          // not waited for.
          error.clear();
          UpdateModuleButton(index, false);
        } else {
          error = "File " + module.program + ".EXE" + " not found in " + folder + " or PATH.";
        }
      }
    }
    if (!error.empty()) {
      core::ShowMessage("Windows Error starting module - " + error, forms::vbOKOnly, "");
      return;
    }
    core::LoadCodeSwitches(SecurityLevel);
    if (!HasSwitch(index)) return;
    const auto until = std::chrono::steady_clock::now() + g_wait_limit;
    // Set before the loop, because HandleModuleMessage compares the closing module's index with
    // this one to decide whether the wait is over.
    g_awaited_module = index;
    g_awaited_module_ended = false;
    // Ends when the window is found, the module reports its end, or time is up: with 60 seconds
    // and pauses of 20 milliseconds, after at most about 3000 rounds. The steady clock keeps
    // changes of the system time out of the limit.
    while (!IsModuleRunning(index) && !g_awaited_module_ended && std::chrono::steady_clock::now() < until) {
      forms::DoEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    g_awaited_module = -1;
    if (g_awaited_module_ended) return;  // nothing of it runs to be marked
    MarkActiveApp(index);
    // Index 7 gives AppIdxInst07, index 17 gives AppIdxInst17.
    const std::string name = "AppIdxInst" + TwoDigits(index);
    core::TraceMsg(name);
    if (g_registrar) g_registrar(name);
    if (view) view->ModuleStarted(index);
  }();

  g_start_in_progress = false;
  if (active && view) view->SetActiveEntryEnabled(index, entry_enabled);
}

}  // namespace

void StartApplication(int index) {
  try {
    StartModule(index);
  } catch (const std::exception& error) {
    // The start ends here; the next one must not find this one still going.
    g_start_in_progress = false;
    ShowPointer(forms::vbDefault);
    core::ShowMessage("StartApplication - " + std::string(error.what()) + "\n Line = 0", forms::vbCritical, "");
  }
}

bool CloseApplications() {
  core::TraceMsg("CloseApplications Start");
  if (AnyModuleRunning()) {
    auto busy = [](int i) {
      core::Beep();
      core::TraceMsg("CloseApplications Exit: Can't terminate " + ModuleTable[i].title);
      core::ShowMessage("Can't terminate: " + ModuleTable[i].title + " is busy.", forms::vbOKOnly, "");
      RefreshRunningModules();
      return false;
    };
    // First round: running modules are only asked. One answer of 0 stops the whole close before
    // this function has told any of them to close.
    for (int i = 0; i < kModuleCount; ++i) {
      winmsg::HWND window = 0;
      if (!IsModuleRunning(i, &window)) continue;
      core::TraceMsg("Before SendMessage: USER_MSG_PREPARE_TO_EXIT");
      if (winmsg::SendMessage(window, winmsg::USER_MSG_PREPARE_TO_EXIT, 0, 0) == 0) return busy(i);
    }
    // Second round, with the windows looked up afresh, since a module may have ended meanwhile. A
    // refusal here comes after modules with lower indexes were already told to close.
    for (int i = 0; i < kModuleCount; ++i) {
      winmsg::HWND window = 0;
      if (!IsModuleRunning(i, &window)) continue;
      core::TraceMsg("Before SendMessage: USER_MSG_CLOSE");
      if (winmsg::SendMessage(window, winmsg::USER_MSG_CLOSE, 0, 0) == 0) return busy(i);
      winmsg::SendMessage(window, winmsg::WM_CLOSE, 0, 0);
    }
  }
  core::TraceMsg("CloseApplications Exit: OK");
  return true;
}

// True means that a module answered 0 and the ones after it were not told; false means that no
// running module answered 0.
bool ShowHideModules(bool show) {
  const uint32_t msg = show ? winmsg::USER_MSG_SHOW : winmsg::USER_MSG_HIDE;
  for (int i = 0; i < kModuleCount; ++i) {
    winmsg::HWND window = 0;
    if (!IsModuleRunning(i, &window)) continue;
    if (winmsg::SendMessage(window, msg, 0, 0) == 0) return true;
  }
  return false;
}

void HandleModuleMessage(winmsg::MessageHook::Event& event) {
  // For a close and for 1134, wParam is taken as the module index. It is checked first because it
  // subscripts the module tables; a close with an index outside them is still answered but changes
  // no marks.
  const bool module_index = event.wParam >= 0 && event.wParam < kModuleCount;
  const int index = module_index ? static_cast<int>(event.wParam) : -1;
  switch (event.msg) {
    case winmsg::USER_MSG_CLOSE:
      core::TraceMsg("USER_MSG_CLOSE Start");
      if (module_index) {
        if (index == g_awaited_module) g_awaited_module_ended = true;
        if (index == 16 || index == 17 || index == 23) core::db_io_open_keep(kMatr, "");
        UnMarkActiveApp(index);
        // The closing module's window may still exist, and then UnMarkActiveApp leaves its button
        // marked. Forcing it off afterwards clears the button, so this order matters.
        UpdateModuleButton(index, true);
        if (ModuleView* view = CurrentModuleView()) view->FocusMainWindow();
      }
      core::TraceMsg("USER_MSG_CLOSE End");
      // The launcher never ends on a module's close: it answers 0.
      event.handled = -1;
      event.result = 0;
      break;
    case winmsg::USER_MSG_PREPARE_TO_EXIT:
      event.handled = -1;
      event.result = 0;
      break;
    case winmsg::WM_PAINT:
    case winmsg::WM_SETTINGCHANGE:
      if (ModuleView* view = CurrentModuleView()) view->RepositionToWorkspace();
      event.handled = 0;
      break;
    case winmsg::USER_MSG_1134:
      if (module_index) MarkActiveApp(index);
      event.handled = 0;
      break;
    default:
      break;
  }
}

}  // namespace brev::launcher
