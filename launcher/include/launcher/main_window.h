// Brevwin, the launcher's main window: a strip across the top of the work
// area with one tab per group of modules, a button per module and the menus.
#pragma once

#include <array>
#include <functional>
#include <vector>
#include <memory>
#include <string>

#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/container_controls.h"
#include "forms/form.h"
#include "launcher/email_document.h"
#include "launcher/help_files.h"
#include "launcher/module_table.h"
#include "sound/mci_wave_control.h"
#include "winmsg/message_hook.h"

namespace brev::launcher {

// The strip of the four module groups: a header button per group above a
// page that holds the group's module buttons; one page shows at a time.
class TabStrip {
 public:
  explicit TabStrip(int height);
  // The header button and page of the next tab, made by the form.
  void AddTab(forms::CommandButton* header, forms::Frame* page, const std::string& caption);
  int TabCount() const { return static_cast<int>(pages_.size()); }
  forms::Container& Page(int tab);  // from 1
  bool TabVisible(int tab) const;
  void SetTabVisible(int tab, bool visible);
  bool TabEnabled(int tab) const;
  void SetTabEnabled(int tab, bool enabled);
  int SelectedTab() const { return selected_; }
  void SetSelectedTab(int tab);
  int Width() const { return width_; }
  void SetWidth(int twips);
  void SetTabColour(int tab, forms::Colour colour);
  std::function<void()> OnChange;
  // The user clicked the header of another tab (before OnChange).
  std::function<void(int tab)> OnUserSelect;

 private:
  void Arrange();
  std::vector<forms::CommandButton*> headers_;
  std::vector<forms::Frame*> pages_;
  int selected_ = 0;
  int width_ = 15285;
  int height_;
};

class Brevwin : public forms::Form, public ModuleView {
 public:
  Brevwin();
  ~Brevwin() override;

  // Shapes tabs, submenus and buttons from the function switches loaded now.
  void ConfigBrevwin();
  // Tab colours and the window's back colour from the colour set in use.
  void SetColours();
  // The caption after a sign-on: application title + " - Database " + name.
  void SetDatabaseCaption(const std::string& database_name);
  void SetChangeDatabaseEnabled(bool enabled);
  void SetPickMenuVisible(bool visible);
  void SetChangePasswordEnabled(bool enabled);
  // The Help menu's entries from HLPFILES.DAT (at load and after each
  // sign-on); a rebuild takes every caption from the file again.
  void LoadHelpFiles();
  // The routines of the document e-mail (email_document.cpp).
  // The text followed by blanks up to the width; never cut.
  static std::string Pad(const std::string& text, int16_t width);
  // The officer's name and initials; "" when AO has no such officer.
  std::string aoname(const std::string& officer_number);
  // A code's description; type "G2" gives the reply period of document type `code`.
  std::string CodeDescription(const std::string& code, const std::string& type);
  // The action table of a document in fixed columns; "" without actions.
  std::string OutputActionControlEntries(const std::string& file_number, const std::string& part_number,
                                         const std::string& document_number);
  std::string OutputSenderInformation(int32_t internal_number);
  std::string OutputBoxInformation(const std::string& registration_number);
  // False when an attachment file is missing (told) or a fault occurs (empty lists).
  bool GetAttachments(int32_t internal_number, DocumentAttachments& attachments);

  // The height the last repositioning computed (twips); 0 before.
  int ComputedHeight() const { return computed_height_; }

  // ModuleView.
  void SetModuleChecked(int index, bool checked) override;
  void SetFunctionMenuEnabled(bool enabled) override;
  void SetAdministrationEnabled(bool enabled) override;
  bool ButtonMarked(int index) const override;
  // The picture the button shows: ":/launcher/greyNN.png" or ":/launcher/hotNN.png".
  const std::string& ButtonPicture(int index) const { return button_pictures_[static_cast<size_t>(index)]; }
  void SetButtonMarked(int index, bool marked) override;
  bool ActiveEntryEnabled(int index) const override;
  void SetActiveEntryEnabled(int index, bool enabled) override;
  void FocusMainWindow() override;
  void RepositionToWorkspace() override;
  void ModuleStarted(int index) override;

  std::unique_ptr<TabStrip> SSActiveTabs1;
  std::array<forms::CommandButton*, kModuleCount> Toolbar{};
  std::array<forms::Menu*, kModuleCount> ModuleEntry{};  // FunctionArr, InactiveArr, WFArr, AdminArr
  std::array<forms::Menu*, 4> GroupMenu{};                // the four submenus
  forms::Menu* mnuFunction = nullptr;
  forms::Menu* mnuPick = nullptr;
  forms::Menu* PickFile = nullptr;
  forms::Menu* PickDoc = nullptr;
  forms::Menu* PickBox = nullptr;
  forms::Menu* mnuTrace = nullptr;
  forms::Menu* EmailDump = nullptr;
  forms::Menu* ScreenDump = nullptr;
  forms::Menu* WindowDump = nullptr;
  forms::Menu* mnuEmailDocument = nullptr;
  forms::Menu* Calendar = nullptr;
  forms::Menu* OnSignon = nullptr;
  forms::Menu* OnChangePassword = nullptr;
  forms::Menu* OnChangeDatabase = nullptr;
  forms::Menu* OnExit = nullptr;
  forms::Menu* OnAbout = nullptr;
  forms::Menu* mnuHelp = nullptr;
  forms::Menu* OnContents = nullptr;
  forms::Menu* OnSearchForHelp = nullptr;
  forms::Menu* separator1 = nullptr;
  std::vector<forms::Menu*> HelpFiles;  // the site's help files, HLPFILES.DAT
  forms::Menu* mnuColours = nullptr;
  forms::Menu* mnuSounds = nullptr;
  forms::Timer* Timer1 = nullptr;
  forms::Timer* SignOnLockTimer = nullptr;
  // Holds back the sound of a module button until the mouse rests on it.
  forms::Timer* SoundDelayTimer = nullptr;
  sound::MciWaveControl MMControl1;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Resize() override;
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;
  void Form_Unload(int& Cancel) override;

 private:
  // ConfigBrevwin's steps, inside its error boundary.
  void ShapeForUser();

  void ModuleEntry_Click(int index);
  void Toolbar_Click(int index);
  void SSActiveTabs1_Click();
  void OnSignon_Click();
  void OnChangeDatabase_Click();
  void OnChangePassword_Click();
  void OnExit_Click();
  void OnAbout_Click();
  void mnuColours_Click();
  // The commands of the E-mail menu share one guard against re-entry.
  void RunEmailCommand(void (*command)(Brevwin&));
  void mnuEmailDocument_Click();
  void ScreenDump_Click();
  void WindowDump_Click();
  void HelpFiles_Click(size_t index);
  void Timer1_Timer();
  void SoundDelayTimer_Timer();
  // The button's picture of the grey list (not running) or the hot one.
  void ShowButtonPicture(int index, bool hot);
  void Toolbar_MouseEnter(int index);
  void Toolbar_MouseLeave(int index);
  void Toolbar_MouseDown(int index, int button);
  void SSActiveTabs1_UserSelect(int tab);
  // Plays an object's sound when the user has sounds on, the pending hover sound dropped.
  void PlayFeedback(const std::string& object, const std::string& event_type);
  void LayOutButtons();
  bool RefuseWhileModulesRun();

  winmsg::HWND session_handle_ = 0;
  std::unique_ptr<winmsg::MessageHook> oUM;
  std::array<bool, kModuleCount> entry_guard_{};
  bool toolbar_guard_ = false;
  bool email_guard_ = false;
  std::array<bool, kModuleCount> marked_{};
  std::array<std::string, kModuleCount> button_pictures_{};
  bool modules_hidden_ = false;
  bool repositioning_ = false;
  int computed_height_ = 0;
  std::vector<HelpFileEntry> help_entries_;
  int frame_height_ = 0;
  int left_ = 0, top_ = 0, width_ = 0;
};

// The one main window, loaded on first use.
Brevwin& LoadBrevwin();
Brevwin* LoadedBrevwin();

}  // namespace brev::launcher
