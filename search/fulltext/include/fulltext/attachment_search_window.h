// frmAttSearch, the criteria window of the attachment search by file name:
// a file-name pattern and, behind a switch, criteria on the attachment's
// dates, record category, code lists, author and addressees. Search checks
// the dates, builds the criteria as SQL conditions of the back end's dialect
// and loads the results window, which runs the search.
#pragma once

#include <array>
#include <string>

#include "forms/button_controls.h"
#include "forms/container_controls.h"
#include "forms/form.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "fulltext/attachment_conditions.h"

namespace brev::fulltext {

class AttachmentSearch : public forms::Form {
 public:
  AttachmentSearch();

  // ValidateCriteria: true when the search may run; one-sided date ranges
  // are completed in their boxes.
  bool ValidateCriteria();
  // ResetCriteria: every criterion back to "all".
  void ResetCriteria();
  // The criteria as the condition builders take them.
  AttachmentCriteria Criteria() const;

  forms::TextBox* txtSearch;
  forms::Label* lblPrompt;
  forms::CommandButton* cmdSearch;
  forms::CommandButton* cmdExit;
  forms::Frame* frameAdditional;
  forms::CheckBox* chkAdditional;
  forms::MaskEdBox* dtCreated_From;
  forms::MaskEdBox* dtCreated_To;
  forms::MaskEdBox* dtReceived_From;
  forms::MaskEdBox* dtReceived_To;
  forms::MaskEdBox* dtPublication_From;
  forms::MaskEdBox* dtPublication_To;
  forms::TextBox* txtRecordCategory;
  forms::CommandButton* cmdRecordCategory;
  forms::ComboBox* cboMediaType;
  forms::ComboBox* cboFormat;
  forms::ComboBox* cboOrigOrg;
  forms::ComboBox* cboOperator[3];
  forms::TextBox* txtAuthor;
  forms::TextBox* txtAddressees;
  forms::TextBox* txtOtherAddressees;

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  void txtSearch_Change();
  void chkAdditional_Click();
  void cboOperator_Click(int Index);
  void CodeList_DropDown(int list);
  void CodeList_KeyPress(int list, int& KeyAscii);
  void cmdRecordCategory_Click();
  void txtRecordCategory_KeyUp(int KeyCode);
  void SelectAllCategories();
  void cmdSearch_Click();

  std::array<forms::ComboBox*, 3> CodeLists() const { return {cboMediaType, cboFormat, cboOrigOrg}; }
  std::array<forms::TextBox*, 3> OperatorTexts() const { return {txtAuthor, txtAddressees, txtOtherAddressees}; }
  std::array<std::array<forms::MaskEdBox*, 2>, 3> DateBoxes() const {
    return {{{dtCreated_From, dtCreated_To}, {dtReceived_From, dtReceived_To}, {dtPublication_From, dtPublication_To}}};
  }

  // Whether each code list was filled on a first drop-down already.
  std::array<bool, 3> list_loaded_ = {false, false, false};
  int frame_open_height_ = 0;
};

}  // namespace brev::fulltext
