// The 28 module programs the launcher starts and supervises, whether each
// runs (its window-handle value names a live window), their marking on the
// main window and the sum of the database connections they use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "winmsg/winmsg.h"

namespace brev::launcher {

inline constexpr int kModuleCount = 28;
inline constexpr int kConnectionLimit = 12;  // the launcher's own connection included

enum class ModuleGroup { Active, Inactive, Workflow, Administration };

struct Module {
  std::string title;
  std::string handle_value;  // session value with the module's main window
  std::string program;       // program file name without ".EXE"
  int16_t connections = 0;
};

// What marking a module changes on the main window; the main window
// implements it, tests record it.
class ModuleView {
 public:
  virtual ~ModuleView() = default;
  virtual void SetModuleChecked(int index, bool checked) = 0;
  virtual void SetFunctionMenuEnabled(bool enabled) = 0;
  // The Administration tab and the "A&dmin" menu.
  virtual void SetAdministrationEnabled(bool enabled) = 0;
  virtual bool ButtonMarked(int index) const = 0;
  // Marked buttons show the hot picture, unmarked ones the grey one.
  virtual void SetButtonMarked(int index, bool marked) = 0;
  // The "&Active" submenu entry of modules 0-9, disabled while it starts.
  virtual bool ActiveEntryEnabled(int index) const = 0;
  virtual void SetActiveEntryEnabled(int index, bool enabled) = 0;
  virtual void FocusMainWindow() = 0;
  virtual void RepositionToWorkspace() = 0;
  // A module was started and is tracked (the main window's feedback).
  virtual void ModuleStarted(int /*index*/) {}
};
ModuleView* CurrentModuleView();

extern std::array<Module, kModuleCount> ModuleTable;
extern int16_t ConnectionSum;
// Modules whose connections are in the sum.
extern std::array<bool, kModuleCount> ModuleMarked;

// Fills the table; module 0 is the search program under its launcher-mode
// names when QueryLauncherMode is set. Resets the connection sum to 1.
void InitModuleTable();
// The program name of a module; the installation's names of modules 1-27
// come from BREVWIN.INI [MODULES] ProgramN.
std::string ModuleProgramName(int index);
void SetModuleView(ModuleView* view);

ModuleGroup GroupOf(int index);
int16_t GetModuleConnections(int index);
bool IsAdminModule(int index);
bool IsModuleRunning(int index, winmsg::HWND* window = nullptr);
winmsg::HWND FindTopWindowByCaption(const std::string& caption, const std::string& class_name);
void MarkActiveApp(int index);
void UnMarkActiveApp(int index);
void UpdateModuleButton(int index, bool force_off);
void RefreshRunningModules();
bool AnyModuleRunning();

}  // namespace brev::launcher
