// The printing dialog: shown while a print runs; its Cancel asks the print
// to stop before its next record.
#pragma once

#include <string>

#include "forms/form.h"

namespace brev::forms {
class CommandButton;
class Label;
}  // namespace brev::forms

namespace brev::reports {

class CanclDlg : public forms::Form {
 public:
  CanclDlg();
  // Shows the dialog for the print of the form with this caption.
  void ShowFor(const std::string& caller_caption, bool to_file);

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  void Cancel_Click();

  forms::Label* Label1;
  forms::Label* Label2;
  forms::CommandButton* Cancel;
};

}  // namespace brev::reports
