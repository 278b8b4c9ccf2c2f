// Retention: the retention data of the document in the DOCS record buffer
// (disposal code, holding box, status, active-until and archive dates),
// read through whatever database the opener has selected.
#pragma once

#include "details/detail_form.h"

namespace brev::details {

class RetentionDetails : public DetailForm {
 public:
  RetentionDetails();

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  void cancel_Click();

 public:
  // Controls, as the form names them.
  forms::Label *Label26, *LABEL31, *Label19, *Label20, *Label18;
  forms::TextBox *disposal, *box_no, *status;
  forms::MaskEdBox *Active_D, *Archive_D;
  forms::CommandButton* Cancel;
};

}  // namespace brev::details
