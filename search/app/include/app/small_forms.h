// The two small forms of the child-form management: the message that the
// selection limit is reached, and the hidden form whose sorted list holds
// the file folders picked in the file folder number list.
#pragma once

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

}  // namespace brev::app
