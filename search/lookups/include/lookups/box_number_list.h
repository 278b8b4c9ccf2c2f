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
#include "lookups/page_table.h"
#include "lookups/pick_list_window.h"

namespace brev::lookups {

class BoxNumberList : public PickListForm {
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
  void BoxListFillForward(const std::string& start, int count);
  void BoxListFillBackward(const std::string& start, int count);
  void BoxListEnablePaging(bool on);
  void BoxListLayout();
  void BoxListRekey();
  void BoxListKeyDown(int KeyCode);
  void BoxListSelectRow();
  void BoxListNextPage();
  void BoxListPrevPage();
  void BoxListScrollDown();
  void BoxListScrollUp();
  void boxno_Change();
  void Timer1_Timer();
  void OK_Click();
  void cancel_Click();

  int RowsPerPage();
  void ClearDefaultButtons();
  // Writes a row's box number into the number box without starting a re-key.
  void CopyRowToBox(int row);
  void RekeyFrom(const std::string& start);

  PageTable page_;
  int16_t list_connection_ = 0;
  int32_t instance_ = 0;
  bool loaded_ = false;
  bool busy_ = false;
  bool program_change_ = false;
  bool laying_out_ = false;
};

}  // namespace brev::lookups
