// The user's sound preferences: sounds on or off and the sound set, stored
// in the user record and applied to the running launcher at once.
#pragma once

#include "forms/button_controls.h"
#include "forms/container_controls.h"
#include "forms/form.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"

namespace brev::launcher {

class soundPreferences : public forms::Form {
 public:
  soundPreferences();

  forms::Frame* Frame1 = nullptr;
  forms::CheckBox* chkActivate = nullptr;
  forms::Label* Label1 = nullptr;
  forms::ComboBox* cmbSoundDirectory = nullptr;
  forms::CommandButton* cmdOK = nullptr;
  forms::CommandButton* cmdCancel = nullptr;

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  void chkActivate_Click();
  void cmdOK_Click();
};

// File > Preferences > Sounds of the main window: the dialog, modal.
void EditSoundPreferences();

}  // namespace brev::launcher
