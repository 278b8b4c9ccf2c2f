// "Supplemental Markups": the ten supplemental markings of a document or a
// file folder (core::SupplementalMarkings, filled by the opener), read-only.
#pragma once

#include "forms/form.h"

namespace brev::forms {
class CommandButton;
class Label;
class TextBox;
}  // namespace brev::forms

namespace brev::attachments {

class SupplementalForm : public forms::Form {
 public:
  SupplementalForm();

  forms::Label* lblNumber[10];
  forms::TextBox* txtSupplemental[10];
  forms::CommandButton* cmdClose;

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;
};

}  // namespace brev::attachments
