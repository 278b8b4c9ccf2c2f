// The addressee texts of an attachment or a document on two tabs, "To" and
// "CC". frmAddressee is the attachment's (read-only or editable through
// setFormReadOnly; OK and Cancel hide it, texts kept); frmAddresseeView is a
// document profile's, read-only, one per detail window.
#pragma once

#include <cstdint>
#include <string>

#include "forms/form.h"

namespace brev::forms {
class CommandButton;
class Label;
class MultiLineTextBox;
class SSActiveTabs;
}  // namespace brev::forms

namespace brev::attachments {

// The tab control of the two texts, shared by both windows.
struct AddresseeTabs {
  forms::SSActiveTabs* tabs = nullptr;
  forms::Label* labels[2] = {};
  forms::MultiLineTextBox* txtAddress[2] = {};
};

class AddresseeTabsForm : public forms::Form {
 public:
  AddresseeTabs box;

 protected:
  explicit AddresseeTabsForm(const char* name);
};

class frmAddressee : public AddresseeTabsForm {
 public:
  frmAddressee();
  // -1 shows only "C&lose" and locks both texts; any other value shows OK
  // and Cancel and unlocks them.
  void setFormReadOnly(int16_t mode);
  void SetTexts(const std::string& addressees, const std::string& others);

  forms::CommandButton* cmdOK;
  forms::CommandButton* cmdCancel;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(int& Cancel) override;

 private:
  void cmdOK_Click();
  void cmdCancel_Click();
  void tabs_Click();
};

class frmAddresseeView : public AddresseeTabsForm {
 public:
  frmAddresseeView();

  forms::CommandButton* cmdClose;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(int& Cancel) override;
};

}  // namespace brev::attachments
