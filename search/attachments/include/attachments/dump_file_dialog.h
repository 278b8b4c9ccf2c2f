// "Select Dump File": asks for the dump file of a recovery when the path the
// profile recorded has no file behind it. OK keeps the typed path in
// core::RecoveryDumpFile (even when it is then refused) and sets
// core::DialogOkFlag 1; Cancel, once confirmed, sets it 0.
#pragma once

#include <string>

#include "forms/form.h"

namespace brev::forms {
class CommandButton;
class CommonDialog;
class Label;
class TextBox;
}  // namespace brev::forms

namespace brev::attachments {

// The open-file dialog of the dump file, started in "C:\"; the chosen path in
// the programs' path form, or "" when the user cancelled (silently) or the
// dialog failed ("Error in open excel file.").
std::string ShowDumpFileDialog(forms::CommonDialog& dialog, const std::string& extension);

class frmConvert : public forms::Form {
 public:
  frmConvert();

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  void cmdBrowse_Click();
  void cmdOK_Click();
  void cmdCancel_Click();

  forms::Label* prompt;
  forms::Label* Label2;
  forms::TextBox* txtPath;
  forms::CommandButton* cmdBrowse;
  forms::CommandButton* cmdOK;
  forms::CommandButton* cmdCancel;
  forms::CommonDialog* dlgFile;
};

}  // namespace brev::attachments
