// The watch on the DUD module, an outside program some installations run
// beside the system: while it runs it keeps changing a counter in AIMC of the
// standard database. A counter that stands still between two checks means
// that the module has ended, and the user is told.
#pragma once

#include <cstdint>
#include <string>

#include "forms/button_controls.h"
#include "forms/form.h"
#include "forms/text_controls.h"

namespace brev::launcher {

// "Y" watch on; "N" or "" off. Set on each activation of the main window,
// cleared by the notification's "Do not show me this message again".
extern std::string DudSwitch;
// The counter of the last successful reading (0 before the first).
extern int32_t LastDudCounter;

// The marker file "OS.DUD" is in the launcher's folder.
bool IsDudInstalled();
// Clears the switch; reads the signed-on user's UID record and sets the
// switch to "Y" when it is there.
bool ReadDudUser();
// One check of the counter (when the switch is "Y"): the notification, modal,
// when it has not changed since the last reading.
void CheckDudModule();
// Opens AIMC in the standard database, creating it once when it is missing.
bool OpenDudFile();

class frmDUDNotify : public forms::Form {
 public:
  frmDUDNotify();

  forms::Label* lblMessage = nullptr;
  forms::CheckBox* chkDUDNotify = nullptr;
  forms::CommandButton* cmdOK = nullptr;

 protected:
  void Form_Load() override;

 private:
  void cmdOK_Click();
};

}  // namespace brev::launcher
