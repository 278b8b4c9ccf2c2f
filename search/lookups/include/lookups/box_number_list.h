// The box number list: a pick list over the visible boxes in box number
// order, each with its description and first line of other content. The
// user types a number (the page re-keys 700 ms after the last keystroke),
// picks a row, pages or scans a box barcode; OK opens the box's detail
// window, which hands the box to the launcher. The window stays open
// behind it; there is one for the program.
#pragma once

#include <cstdint>
#include <string>

#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/form.h"
#include "forms/text_controls.h"
#include "forms/view_controls.h"
#include "lookups/keyed_pick_list.h"

namespace brev::lookups {

class BoxNumberList : public KeyedPickList {
 public:
  BoxNumberList();

  forms::Label* Label1;
  forms::TextBox* boxno;
  forms::ListView* lsvTable;
  forms::CommandButton* OK;
  forms::CommandButton* cancel;
  forms::CommandButton* Prv;
  forms::CommandButton* up;
  forms::CommandButton* down;
  forms::CommandButton* Nxt;
  forms::Timer* Timer1;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Resize() override;
  void Form_KeyDown(int& KeyCode, int Shift) override;

  PageFill Fetch(Direction direction, const PageKey& start, int count, int rows) override;
  void AfterFill(Direction direction, const PageFill& fill, const ListBefore& before) override;
  void RekeyTimerElapsed() override;
  void RowClicked() override;
  bool OkTakesRow(int row) const override;
  void RowDoubleClicked() override;
  void OkClicked() override;
  void CancelClicked() override;

 private:
  void BoxListLayout();
  void boxno_Change();
  // Writes a row's box number into the number box without starting a re-key.
  void CopyRowToBox(int row);
};

}  // namespace brev::lookups
