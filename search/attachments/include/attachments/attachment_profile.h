// "View Attachment Details": the profile of CurrentAttachment as it stood
// when the window loaded, read-only. Each window keeps its own addressee
// texts and hands them to the Addressee window when asked, so that a second
// window does not change what the first one shows.
#pragma once

#include <string>

#include "forms/form.h"

namespace brev::forms {
class ComboBox;
class CommandButton;
class Label;
class MaskEdBox;
class TextBox;
}  // namespace brev::forms

namespace brev::attachments {

class frmAttachment : public forms::Form {
 public:
  frmAttachment();

  forms::MaskEdBox *dtCreated, *dtPublication, *dtReceived;
  forms::TextBox *txtDescription, *txtAuthor, *txtRecordCategoryID, *txtIntID;
  forms::ComboBox *cmbseccodes, *cboDisposal, *cboMediaType, *cboFormat, *cboOriginatingOrganisation;
  forms::Label *lblRecordCategory, *lblIntID;
  forms::CommandButton *cmdAddressee, *cmdClose;

  const std::string& Addressees() const { return addressees_; }
  const std::string& OtherAddressees() const { return other_addressees_; }

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  void LoadProfile();
  void cmdAddressee_Click();

  std::string addressees_, other_addressees_;
};

}  // namespace brev::attachments
