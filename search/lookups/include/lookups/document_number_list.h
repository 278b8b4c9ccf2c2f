// The document registration number list: a pick list over the visible
// documents in registration number order. OK opens the document's detail
// window (loose, or attached to a file folder) and hands the number to the
// launcher; the window stays open. Opened with PickOnly set (modally, by a
// window that needs a document chosen), OK only picks: PickMade,
// DialogOkFlag, PickedValue and the DOCS buffer tell the opener which
// document, and the list closes.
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

class DocNumberList : public PickListForm {
 public:
  DocNumberList();
  // A pick-only list is a window of its own (not inside the main window), so
  // that its opener can show it modally.
  explicit DocNumberList(bool pick_only);

  bool PickOnly = false;

  forms::Label* Label1;
  forms::TextBox* regno;
  forms::ListView* lsvTable;
  forms::CommandButton* ok;
  forms::CommandButton* cancel;
  forms::CommandButton* prv;
  forms::CommandButton* up;
  forms::CommandButton* down;
  forms::CommandButton* Nxt;
  forms::Timer* Timer1;

  const PageTable& Page() const { return page_; }

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Resize() override;
  void Form_KeyDown(int& KeyCode, int Shift) override;
  void Form_MouseDown(int Button, int Shift, int X, int Y) override;
  void Form_Unload(int& Cancel) override;

 private:
  void DocListFillForward(const std::string& start, int count);
  void DocListFillBackward(const std::string& start, int count);
  void DocListShowPage();
  void DocListEnablePaging(bool on);
  void DocListLayout();
  void DocListRekey();
  void DocListKeyDown(int& KeyCode, int Shift);
  void DocListCompleteNumber();
  void DocListHandBack();
  void lsvTable_Click();
  void regno_Change();
  void Timer1_Timer();
  void ok_Click();
  void cancel_Click();
  void MovePage(bool forward, int count);

  int RowsPerPage();
  void WriteBox(const std::string& number);
  void ClearDefaultButtons();
  void OkFails(const std::string& message);

  PageTable page_;
  int16_t list_connection_ = 0;
  int32_t instance_ = 0;
  bool suppress_text_events_ = false;
  bool fill_busy_ = false;
  bool redisplay_enabled_ = false;
  bool laying_out_ = false;
};

}  // namespace brev::lookups
