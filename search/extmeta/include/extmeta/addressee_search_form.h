// The addressee search window ("frmAddresseeSearch", "Document Search by
// Addressees"): up to two sets of words for the addressees and for the
// other addressees of documents, joined by Or, And or But Not; OK runs the
// search and hands the documents found to the addressee result list.
#pragma once

#include <array>

#include "forms/button_controls.h"
#include "forms/container_controls.h"
#include "forms/form.h"
#include "forms/text_controls.h"

namespace brev::extmeta {

class AddresseeSearchForm : public forms::Form {
 public:
  AddresseeSearchForm();

  std::array<forms::Frame*, 2> Frame1{};
  std::array<forms::TextBox*, 4> Text1{};       // first and second set of each frame
  std::array<forms::OptionButton*, 6> Option1{};  // Or, And, But Not of each frame
  forms::CommandButton* cmdOK;
  forms::CommandButton* cmdCancel;

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  void cmdOK_Click();

  int16_t connection_ = 0;
};

void RegisterAddresseeSearch();

}  // namespace brev::extmeta
