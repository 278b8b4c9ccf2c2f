// The file folder number list: a pick list over the visible file folders in
// number and part order. The user types a number (the page re-keys 700 ms
// after the last keystroke), picks a row, pages or scans a barcode; OK
// finds the folder (a blank part: its latest visible part), hands it to the
// launcher and opens its detail window. The window stays open behind it.
#pragma once

#include <cstdint>
#include <string>

#include "app/available_forms.h"
#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/form.h"
#include "forms/text_controls.h"
#include "forms/view_controls.h"
#include "lookups/page_table.h"
#include "lookups/pick_list_window.h"

namespace brev::lookups {

class FileNumberList : public PickListForm, public app::AcceptsMdiParent {
 public:
  FileNumberList();
  void setMDIParent(forms::Form& parent) override { owner_ = &parent; }

  forms::Label* Label1;
  forms::Label* Label2;
  forms::Label* Label3;
  forms::TextBox* file_no;
  forms::TextBox* file_part_no;
  forms::ListView* lsvTable;
  forms::CommandButton* OK;
  forms::CommandButton* CANCEL;
  forms::CommandButton* Prv;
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
  void FileListInit();
  void FileListFillForward(const std::string& number, const std::string& part, int count);
  void FileListFillBackward(const std::string& number, const std::string& part, int count);
  void FileListShowPage();
  void FileListNextPage();
  void FileListPrevPage();
  void FileListScrollDown();
  void FileListScrollUp();
  void FileListKeyDown(int& KeyCode, int Shift);
  void FileListSelectRow();
  void FileListRekey();
  void FileListLayout();
  void FNOLST_file_no_LostFocus();
  void FileListPartChanged();
  void FileListEnablePaging(bool on);
  void FileListHandBack();
  void file_no_Change();
  void Timer1_Timer();
  void OK_Click();
  void CANCEL_Click();

  int RowsPerPage();
  void RestartTimer();
  // Writes a row's number and part into the boxes without starting a re-key.
  void CopyRowToBoxes(int row);
  void ClearDefaultButtons();
  // Runs a paging move unless the number box's completion is running.
  void RunPaging(void (FileNumberList::*move)());

  PageTable page_;
  forms::Form* owner_ = nullptr;
  int16_t list_connection_ = 0;
  int32_t instance_ = 0;
  bool suppress_text_events_ = false;
  bool fill_boxes_after_backward_ = true;
  bool forward_busy_ = false;
  bool backward_busy_ = false;
  bool redisplay_enabled_ = false;
  bool timer_fill_busy_ = false;
  bool navigation_lock_ = false;
  bool laying_out_ = false;
};

}  // namespace brev::lookups
