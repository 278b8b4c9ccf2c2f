// The record category details window: one thesaurus term, read-only, with
// its scope notes and its relations to other terms. The caller reads the
// term into the KWTH buffer first; the window reads everything else.
#pragma once

#include "forms/button_controls.h"
#include "forms/form.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"

namespace brev::lookups {

class KwdDetail : public forms::Form {
 public:
  KwdDetail();

  forms::Label* TermType;
  forms::Label* Term;
  forms::Label* Source;
  forms::Label* Code;
  forms::Label* Series;
  forms::Label* disposal;
  forms::Label* Use;
  forms::MultiLineTextBox* ScopeNotes;
  forms::Label* Label5;
  forms::ComboBox* Related;
  forms::Label* LabelV1;
  forms::ComboBox* Combo1;
  forms::Label* LabelV2;
  forms::ComboBox* Combo2;
  forms::Label* LabelV3;
  forms::ComboBox* Combo3;
  forms::CommandButton* Cancel;

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;
};

// Shows the details window modally on the term in the KWTH buffer.
void ShowCategoryDetails();

}  // namespace brev::lookups
