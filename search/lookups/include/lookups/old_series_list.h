// The old series number list: a pick list over the visible file folders in
// the order of their old series numbers, the numbers a folder carried under
// an earlier numbering. Several folders may share one, so each row keeps
// its folder's record number; OK opens the chosen row's folder and hands
// its number and part to the launcher.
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

class FileOldSerList : public PickListForm {
 public:
  FileOldSerList();

  forms::Label* Label1;
  forms::TextBox* file_no;
  forms::ListView* Table1;
  forms::CommandButton* OK;
  forms::CommandButton* CANCEL;
  forms::CommandButton* Prv;
  forms::CommandButton* up;
  forms::CommandButton* down;
  forms::CommandButton* Nxt;
  forms::Timer* Timer1;

  const PageTable& Page() const { return page_; }
  // Repaints the list view from the page.
  void Table1_Fresh();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Resize() override;
  void Form_KeyDown(int& KeyCode, int Shift) override;
  void Form_MouseDown(int Button, int Shift, int X, int Y) override;
  void Form_Unload(int& Cancel) override;

 private:
  void forward_page(const std::string& key, int32_t record, int count);
  void backward_page(const std::string& key, int32_t record, int count);
  void EnablePaging(bool on);
  void ResetPage();
  void Rekey();
  void Paging(bool forward, int count);
  void file_no_Change();
  void Timer1_Timer();
  void Table1_Click();
  void OK_Click();

  int RowsPerPage();
  int BackwardCapacity();
  void WriteBox(const std::string& text);
  void ClearDefaultButtons();
  int32_t RecordOfRow(int row) const;

  PageTable page_;
  int16_t list_connection_ = 0;
  int32_t instance_ = 0;
  bool suppress_text_events_ = false;
  bool fill_in_progress_ = false;
  bool redisplay_enabled_ = false;
  bool laying_out_ = false;
};

}  // namespace brev::lookups
