// The space number list: a pick list over every space in space number
// order, with its box type, records centre, capacity and space left. The
// user types a number (the page re-keys 700 ms after the first keystroke of
// a burst), picks a row, pages or scans a space barcode; OK opens the
// space's detail window, which hands the space to the launcher. The window
// stays open behind it; there is one for the program.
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

class SpaceList : public KeyedPickList {
 public:
  SpaceList();

  forms::Label* Label1;
  forms::TextBox* SpaceNo;
  forms::ListView* Table1;
  forms::CommandButton* OK;
  forms::CommandButton* CANCEL;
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
  void Paging(bool forward, int count) override;
  void RekeyTimerElapsed() override;
  void RowClicked() override;
  bool OkTakesRow(int row) const override;
  void OkClicked() override;
  void CancelClicked() override;

 private:
  void SpaceNo_Change();
  // Writes a row's space number into the number box without starting a re-key.
  void CopyRowToBox(int row);

  // Set by the first keystroke of a burst until its re-key: later keys do
  // not restart the wait, yet every change is still tested for a scan.
  bool rekey_pending_ = false;
};

}  // namespace brev::lookups
