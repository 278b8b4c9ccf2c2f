// The search program's MDI main window: the search menu that opens every
// search, list and lookup form, the Windows and Help menus, and the receiver
// of the launcher's window messages.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "forms/component_controls.h"
#include "forms/forms_collection.h"
#include "winmsg/message_hook.h"

namespace brev::app {

// A menu command and the form it opens.
struct CommandForm {
  const char* item;
  const char* form;
};

class SearchMenu : public forms::MdiForm {
 public:
  SearchMenu();
  ~SearchMenu() override;

  // The window handle other programs of the session reach this window by.
  winmsg::HWND SessionHandle() const { return session_handle_; }
  // A menu or item by control name; throws std::logic_error for an unknown one.
  forms::Menu& Item(std::string_view name) const;
  // Enables a command only when the form it opens is available; other items as asked.
  void SetCommandEnabled(std::string_view name, bool enabled);
  // The form a command opens ("" for commands that open none).
  static std::string_view FormOfCommand(std::string_view name);
  // Every command that opens a form, in menu order (a form may be opened by two).
  static std::span<const CommandForm> CommandForms();

  // Answers a user message as the message hook does (tests call it directly).
  void oUM_UserMsg(winmsg::MessageHook::Event& event);

  // Menu command handlers.
  void FileNo_Click();
  void filetext_Click();
  void Filephrase_Click();
  void extends_Click();
  void filetitle_Click();
  void OldSerNo_Click();
  void finish_Click();
  void regno_Click();
  void doctext_Click();
  void docphrase_Click();
  void extendeddocs_Click();
  void docAddressees_Click();
  void attname_Click();
  void doctarq_Click();
  void fileBoxNumber_Click();
  void boxtext_Click();
  void boxphrase_Click();
  void SpaceNumber_Click();
  void FreeSpace_Click();
  void global_Click();
  void todo1_Click();
  void windowsmnu_Click();
  void cascad_Click();
  void tileHorizontal_Click();
  void tileVertical_Click();
  void arrangeIcons_Click();
  void close_all_Click();
  void minim_Click();
  void helpcontents_Click();
  void helpsearch_Click();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;
  void Form_Unload(int& Cancel) override;

 private:
  struct OpenSteps;
  void OpenSearchWindow(const OpenSteps& steps);
  void OpenExtendedSearch(bool documents);
  void ArrangeChildren(int arrangement);

  std::unique_ptr<winmsg::MessageHook> oUM;
  winmsg::HWND session_handle_ = 0;
};

// The main window while it is loaded, else nullptr.
SearchMenu* MainWindow();

}  // namespace brev::app
