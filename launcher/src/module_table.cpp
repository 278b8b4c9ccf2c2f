/*
 * Holds the fixed list of modules and keeps track of which ones run, how many connections they
 * take and what the launcher's view shows for them. InitModuleTable fills the table from the
 * constant rows and the settings. IsModuleRunning then decides from a stored handle and a window
 * search, and the marking functions bring ConnectionSum, ModuleMarked and the view into line with
 * it. RefreshRunningModules clears up after modules that have gone without their marks being taken
 * off.
 */
#include "launcher/module_table.h"

#include "codepage/codepage.h"
#include "core/configuration.h"
#include "core/module_windows.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/run_time_error.h"
#include "forms/ui_services.h"
#include "launcher/launcher_state.h"
#include "launcher/session_values.h"
#include "profile/profile.h"

namespace brev::launcher {

std::array<Module, kModuleCount> ModuleTable;
// Starts at 1, not 0, and never rests below 1 after an unmark. Marking Search (5) and Standard
// Reports (2) makes it 8.
int16_t ConnectionSum = 1;
// Tells whether a module's connections are in ConnectionSum at present, so that repeated marks or
// unmarks change the sum once.
std::array<bool, kModuleCount> ModuleMarked{};

namespace {

ModuleView* g_view = nullptr;

// A row's position is its module index, on which GroupOf, IsAdminModule and the exclusion rules
// rely, so rows must not be reordered. The title is also the window caption that IsModuleRunning
// looks for.
struct Row {
  const char* title;
  const char* handle_value;
  int16_t connections;
};
// clang-format off
constexpr Row kRows[kModuleCount] = {
    {core::kSearchMainWindowCaption, "hWndSRCH", 5},
    {"Picking List", "hWndPICK", 1}, {"Standard Reports", "hWndREPT", 2}, {"Report Writer", "hWndRWRITER", 1},
    {"Resubmit", "hWndRESUB", 1}, {"File Folder Movements", "hWndFMOV", 1},
    {"Loose Document Movements", "hWndDMOV", 1}, {"Portable Barcode", "hWndPBARC", 1},
    {"Document Profile Maintenance", "hWndDMTCE", 2}, {"File Folder Maintenance", "hWndFMTCE", 2},
    {"Box Maintenance", "hWndBOXMAINT", 1}, {"Box movements", "hWndBOXMOVE", 1}, {"Retention", "hWndARCH", 1},
    {"Document Action (Task) Maintenance", "hWndACT", 1}, {"Standard Correspondence", "hWndLTTR", 1},
    {"Letter Definition", "hWndDEFLTTR", 1}, {"Codes Maintenance", "hWndCODE", 1}, {"Indexing", "hWndINDEX", 1},
    {"User Maintenance", "hWndUSERS", 1}, {"Database Maintenance", "hWndDATABASE", 1}, {"Purge", "hWndPURGE", 1},
    {"Audit", "hWndAUDIT", 1}, {"Label Maintenance", "hWndLABELS", 1}, {"Thesaurus", "hWndTHESAURUS", 1},
    {"File Numbering", "hWndFILENUM", 1}, {"Document Numbering", "hWndDOCNUM", 1},
    {"Other Configuration Options", "hWndOTHER", 1}, {"CD Archive Document Selection Criteria", "hWndCDWRITER", 1},
};
// clang-format on

// The search program's share of the connection sum. The table keeps its 5;
// the sum counts it as 5 too, so that the limit guards every connection the
// running programs hold.
int16_t SearchConnections() { return kRows[0].connections; }

bool AnyAdministrationSwitch() { return core::AnyCodeSwitchSet(); }

// A caption compared on as many characters as the wanted one has, without
// regard to case, trailing blanks ignored.
bool CaptionMatches(const std::string& caption, const std::string& wanted) {
  // Trimmed first, because its length sets the cut: a wanted "Search " becomes six characters and
  // matches "SEARCH - Box 12". A blank caption would match any window text.
  const std::string want = core::TrimRight(wanted);
  std::string cut = caption.substr(0, want.size());
  return codepage::ToUpper1252(core::TrimRight(cut)) == codepage::ToUpper1252(want);
}

// Goes depth first, children before their parent. The return ends only the current level; callers
// go on, so a later match outside it can replace found.
void FindIn(winmsg::HWND parent, const std::string& caption, const std::string& class_name, winmsg::HWND& found) {
  for (winmsg::HWND child : winmsg::ChildWindows(parent)) {
    FindIn(child, caption, class_name, found);
    const auto text = winmsg::GetWindowText(child);
    const auto cls = winmsg::GetClassName(child);
    if (text && cls && *cls == class_name && CaptionMatches(*text, caption)) {
      found = child;
      return;
    }
  }
}

}  // namespace

// The view is held by bare pointer and not owned here, so it must be reset before the view is
// destroyed. With null, marks and sums go on without display.
void SetModuleView(ModuleView* view) { g_view = view; }
ModuleView* CurrentModuleView() { return g_view; }

// Module 3 is read from Program3 in the MODULES section. A missing key gives an empty name, which
// StartModule refuses.
std::string ModuleProgramName(int index) {
  if (index == 0) return QueryLauncherMode ? "TELLURN" : "TELLUR";
  char buffer[64] = {};
  const std::string key = "Program" + std::to_string(index);
  GetPrivateProfileString("MODULES", key.c_str(), "", buffer, sizeof buffer, "BREVWIN.INI");
  return core::Trim(buffer);
}

// QueryLauncherMode must be set before this runs, as Search's program name is chosen here. The
// marks are cleared too, so a module still running would no longer be taken off the sum at its
// close.
void InitModuleTable() {
  for (int i = 0; i < kModuleCount; ++i) {
    ModuleTable[i] = Module{kRows[i].title, kRows[i].handle_value, ModuleProgramName(i), kRows[i].connections};
  }
  ConnectionSum = 1;
  ModuleMarked.fill(false);
  core::TraceMsg("Maximum Connections = " + std::to_string(kConnectionLimit));
}

ModuleGroup GroupOf(int index) {
  if (index <= 9) return ModuleGroup::Active;
  if (index <= 12) return ModuleGroup::Inactive;
  if (index <= 15) return ModuleGroup::Workflow;
  return ModuleGroup::Administration;
}

int16_t GetModuleConnections(int index) {
  return index == 0 ? SearchConnections() : ModuleTable[index].connections;
}

// The upper bound is fixed: a row added as 28 would be Administration for GroupOf but not here.
bool IsAdminModule(int index) { return index >= 16 && index <= 27; }

winmsg::HWND FindTopWindowByCaption(const std::string& caption, const std::string& class_name) {
  winmsg::HWND found = 0;
  FindIn(0, caption, class_name, found);
  return found;
}

// The stored handle only supplies the class name, and a dead handle ends the test. The window is
// then searched by class and title, and that result, not the stored handle, is returned. Search
// uses a fixed class and a caption prefix instead. On false, window is left untouched.
bool IsModuleRunning(int index, winmsg::HWND* window) {
  if (index < 0 || index >= kModuleCount) return false;
  const Module& module = ModuleTable[index];
  const auto stored = ReadHandle(module.handle_value.c_str());
  if (!stored) return false;
  const auto cls = winmsg::GetClassName(*stored);
  if (!cls) return false;
  winmsg::HWND found = 0;
  if (index == 0) {
    found = FindTopWindowByCaption(module.title, core::kSearchMainWindowClass);
  } else {
    found = winmsg::FindWindow(*cls, module.title);
  }
  if (found == 0) return false;
  if (window) *window = found;
  return true;
}

// For a running module, an unmarked button is switched on even with force_off; only one already
// marked is switched off by it.
void UpdateModuleButton(int index, bool force_off) {
  if (!g_view) return;
  if (IsModuleRunning(index)) {
    if (!g_view->ButtonMarked(index)) g_view->SetButtonMarked(index, true);
    else if (force_off) g_view->SetButtonMarked(index, false);
  } else {
    g_view->SetButtonMarked(index, false);
  }
}

void MarkActiveApp(int index) {
  if (index < 0 || index >= kModuleCount) return;
  // A module marked already (by its own 1134, then by its start) counts once.
  if (!ModuleMarked[index]) ConnectionSum = static_cast<int16_t>(ConnectionSum + GetModuleConnections(index));
  ModuleMarked[index] = true;
  if (g_view) {
    g_view->SetModuleChecked(index, true);
    if (IsAdminModule(index)) g_view->SetFunctionMenuEnabled(false);
    else if (index > 0 && AnyAdministrationSwitch()) g_view->SetAdministrationEnabled(false);
  }
  UpdateModuleButton(index, false);
}

void UnMarkActiveApp(int index) {
  if (index < 0 || index >= kModuleCount) return;
  // A second close message of the same module (the search program sends one
  // from each of its two shutdown paths) takes nothing off again.
  if (ModuleMarked[index]) ConnectionSum = static_cast<int16_t>(ConnectionSum - GetModuleConnections(index));
  ModuleMarked[index] = false;
  if (ConnectionSum <= 0) ConnectionSum = 1;
  // A failing step is reported and the next one runs.
  auto step = [](const auto& action) {
    try {
      action();
    } catch (const std::exception& error) {
      core::ShowMessage("UnMarkActiveApp Error, Err no: " + std::to_string(forms::ErrorNumberOf(error)),
                        forms::vbOKOnly, "");
    }
  };
  if (g_view) {
    step([&] { g_view->SetModuleChecked(index, false); });
    step([&] {
      if (!IsAdminModule(index)) {
        bool other_running = false;
        // Starts at 1 because a running Search does not lock administration in MarkActiveApp
        // either. The closing module is left out, since its window may still be found while its
        // close message is handled.
        for (int i = 1; i < kModuleCount && !other_running; ++i)
          if (i != index && IsModuleRunning(i)) other_running = true;
        if (AnyAdministrationSwitch() && !other_running && !QueryLauncherMode) g_view->SetAdministrationEnabled(true);
      } else {
        g_view->SetFunctionMenuEnabled(true);
      }
    });
  }
  step([&] { UpdateModuleButton(index, false); });
  core::TraceMsg("UnMarkActiveApp Start");
}

// A stored handle without a window is removed and its module unmarked. Where no handle is stored,
// a button still marked is the sign that unmarking is due.
void RefreshRunningModules() {
  for (int i = 0; i < kModuleCount; ++i) {
    if (core::IsBlank(ModuleTable[i].title) || IsModuleRunning(i)) continue;
    const char* name = ModuleTable[i].handle_value.c_str();
    if (!ReadValue(name)) {
      if (g_view && g_view->ButtonMarked(i)) UnMarkActiveApp(i);
    } else {
      core::TraceMsg("Extracting inactive application");
      RemoveValue(name);
      UnMarkActiveApp(i);
    }
  }
}

// The loop does not stop at the first running module, because it also removes the stored handles
// of those that are not running. Marks and sum stay as they are.
bool AnyModuleRunning() {
  bool any = false;
  for (int i = 0; i < kModuleCount; ++i) {
    if (IsModuleRunning(i)) any = true;
    else RemoveValue(ModuleTable[i].handle_value.c_str());
  }
  return any;
}

}  // namespace brev::launcher
