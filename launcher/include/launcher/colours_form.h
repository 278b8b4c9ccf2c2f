// The user's colour preferences: the colours of the four module tabs and
// the focus colour of fields, edited in a dialog and kept in the user record.
#pragma once

#include <array>

#include "core/colours.h"
#include "forms/button_controls.h"
#include "forms/form.h"
#include "forms/text_controls.h"

namespace brev::launcher {

class UserColoursForm : public forms::Form {
 public:
  UserColoursForm();

  // Set by the caller before it opens the dialog.
  core::clsColours* cDefaultColours = nullptr;
  core::clsColours* cActiveColours = nullptr;

  // Show the dialog modally; true when the user pressed OK.
  bool SetUserColours();
  bool SetBrevantDefaults();
  int32_t ActiveColour() const { return tabs_[0]; }
  int32_t InactiveColour() const { return tabs_[1]; }
  int32_t WorkflowColour() const { return tabs_[2]; }
  int32_t AdministrationColour() const { return tabs_[3]; }
  int32_t FocusColour() const { return focus_; }

  std::array<forms::CommandButton*, 4> tabColours{};
  forms::Label* lblFocusColour = nullptr;
  forms::Label* SSPanel1 = nullptr;
  forms::CommandButton* cmdOK = nullptr;
  forms::CommandButton* cmdCancel = nullptr;
  forms::CommandButton* cmdReset = nullptr;
  forms::CommandButton* cmdDefault = nullptr;

 protected:
  void Form_Load() override;

 private:
  void Take(const core::clsColours& colours);
  void Paint();
  void PickTab(int tab);
  void PickFocus();
  bool ShowAs(const char* caption, bool with_default, const char* help);

  std::array<int32_t, 4> tabs_{};
  int32_t focus_ = 0;
  bool accepted_ = false;
};

// File > Preferences > Colors of the main window.
void EditUserColours();

}  // namespace brev::launcher
