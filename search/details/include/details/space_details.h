// SpaceForm "Space Details": one storage space from the SPCE record buffer
// its opener filled, with the boxes kept in it. Details opens the box
// window of the chosen box. Always on the session's database.
#pragma once

#include <cstdint>
#include <string>

#include "core/grid_table.h"
#include "details/detail_form.h"
#include "forms/view_controls.h"

namespace brev::details {

// The second column of a box row: the description and the first content
// line, whichever are present, joined by " - ".
std::string BoxRowText(const std::string& description, const std::string& content);

class SpaceDetails : public DetailForm {
 public:
  SpaceDetails();
  // Fills the list view from the box table.
  void Table1_Fresh(forms::ListView& list);
  int16_t BoxRows() const { return table_.Rows; }

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  void DisplaySpaceRecord();
  void ListBoxesOfSpace();
  void details_Click();
  void capacity_LostFocus();

  int32_t InstanceNo = 0;
  core::GFTable table_;
  core::GFTableStorage rows_;
  bool capacity_returned_ = false;

 public:
  // Controls, as the form names them.
  forms::Label *LabelSpaceNo, *LabelRcSpace, *LabelBarcode, *LabelSlot, *LabelFloor, *LabelRoom, *LabelRow,
      *LabelBay, *LabelShelf, *LabelCapacity, *LabelSpaceLeft, *LabelPresent, *LabelBoxType, *LabelRepos;
  forms::TextBox *space_no, *rc_space_no, *barcode_no, *slot, *floor, *room, *row, *bay, *shelf, *capacity,
      *space_left, *bx_present, *BoxType, *ReposCode;
  forms::ListView* Table1;
  forms::CommandButton *Details, *Cancel;
};

}  // namespace brev::details
