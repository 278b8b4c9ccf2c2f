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
#include "lookups/page_table.h"
#include "lookups/pick_list_window.h"

namespace brev::lookups {

class SpaceList : public PickListForm {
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

  const PageTable& Page() const { return page_; }
  // Paints the page into the list view.
  void Table1_Fresh();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Resize() override;
  void Form_KeyDown(int& KeyCode, int Shift) override;
  void Form_MouseDown(int Button, int Shift, int X, int Y) override;
  void Form_Unload(int& Cancel) override;

 private:
  void SpaceListFillForward(const std::string& start, int count);
  void SpaceListFillBackward(const std::string& start, int count);
  void SpaceListEnablePaging(bool on);
  void SpaceNo_Change();
  void Table1_Click();
  void Timer1_Timer();
  void OK_Click();
  void CANCEL_Click();

  int RowsPerPage();
  void ClearDefaultButtons();
  // Writes a row's space number into the number box without starting a re-key.
  void CopyRowToBox(int row);
  void RekeyFrom(const std::string& start);
  // Runs a step of the window; a run-time error ends it with a message.
  template <class Step>
  void Guarded(Step step);

  PageTable page_;
  int16_t list_connection_ = 0;
  int32_t instance_ = 0;
  bool loaded_ = false;
  bool program_change_ = false;
  // Set by the first keystroke of a burst until its re-key: later keys do
  // not restart the wait, yet every change is still tested for a scan.
  bool rekey_pending_ = false;
  bool laying_out_ = false;
};

}  // namespace brev::lookups
