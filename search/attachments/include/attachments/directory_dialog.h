// "Directory": picks a folder from the mapped drives. The caller sets
// StartDir (a drive) and Title, calls GetDirectory and, when it answers true,
// reads ReturnPath.
#pragma once

#include <string>

#include "forms/form.h"

namespace brev::forms {
class CommandButton;
class DirListBox;
class DriveListBox;
}  // namespace brev::forms

namespace brev::attachments {

class frmDirectory : public forms::Form {
 public:
  frmDirectory();

  std::string StartDir;
  std::string Title;
  std::string ReturnPath;
  // Shows the dialog modally; true after OK.
  bool GetDirectory();

  forms::DriveListBox* Drive1;
  forms::DirListBox* Dir1;
  forms::CommandButton *cmdOK, *cmdCancel;

 protected:
  void Form_Load() override;

 private:
  bool result_ = false;
};

}  // namespace brev::attachments
