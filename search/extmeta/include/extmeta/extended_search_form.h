// The extended metadata search window ("frmextsearch"): a grid row per
// defined user field of file folders ("C10") or documents ("C11"), an
// operator and a value per row edited in place, and Search, which runs the
// statement and hands the numbers found to the matching result list.
#pragma once

#include <array>
#include <string>

#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/form.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "forms/view_controls.h"

namespace brev::extmeta {

class ExtendedSearchForm : public forms::Form {
 public:
  ExtendedSearchForm();

  // Builds the grid rows from the loaded definitions and fills the operator lists.
  void Initialise_MG_Grid();
  // The definition key the window loaded with ("C10", "C11").
  const std::string& Key() const { return key_; }
  // Search: checks the criteria now in the grid, runs the statement and,
  // on OK, hands the numbers found to the result list of the key.
  void cmdsearch_Click();

  forms::MSFlexGrid* MSFlex;
  forms::CommandButton* cmdsearch;
  forms::CommandButton* cmdCancel;
  forms::CommandButton* cmdClearAll;
  forms::TextBox* txtsearch;
  forms::ComboBox* cmboperator;
  forms::ComboBox* cmbother;
  std::array<forms::MaskEdBox*, 3> date{};
  forms::Timer* Timer1;

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  int SlotOfRow(int row) const;
  forms::MaskEdBox* DateBoxOfSlot(int slot) const;
  void MSFlex_Click();
  void txtsearch_KeyPress(int& KeyAscii);
  void txtsearch_Change();
  void cmboperator_KeyDown(int& KeyCode, int Shift);
  void cmbother_Change();
  void cmdClearAll_Click();
  void HandOver(int16_t stored);

  std::string key_;
  int16_t connection_ = 0;
  int rows_defined_ = 0;
};

void RegisterExtendedSearch();

}  // namespace brev::extmeta
