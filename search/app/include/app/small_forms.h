// The two small forms of the child-form management: the message that the
// selection limit is reached, and the hidden form whose sorted list holds
// the file folders picked in the file folder number list.
#pragma once

#include <string>

#include "forms/container_controls.h"
#include "forms/form.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "forms/button_controls.h"

namespace brev::app {

// The most file folders or documents a pick list keeps.
inline constexpr int kMaxSelected = 1000;

class frmMsgNbMax : public forms::Form {
 public:
  frmMsgNbMax();
  forms::PictureBox* Picture1;
  forms::Label* Label1;
  forms::Label* Label2;
  forms::CommandButton* cmdOK;

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  void cmdOK_Click();
};

class frmFilesSelected : public forms::Form {
 public:
  frmFilesSelected();
  forms::ListBox* lstFilesSelected;
  forms::ListBox* lstDocsSelected;

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;
};

// Keeps the text of a file folder chosen in the file folder number list in
// lstFilesSelected of frmFilesSelected (loaded, hidden, on first use), once
// and sorted. The list holds at most kMaxSelected: the folder that fills it,
// and every further one (which is not kept), shows frmMsgNbMax modally.
// Whether the folder is in the list afterwards; a message that cannot load
// (its icon missing from the current folder) is thrown as its run-time error.
bool KeepSelectedFolder(const std::string& text);

}  // namespace brev::app
