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
#include "lookups/keyed_pick_list.h"

namespace brev::lookups {

class FileNumberList : public KeyedPickList, public app::AcceptsMdiParent {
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

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Resize() override;
  void Form_KeyDown(int& KeyCode, int Shift) override;

  PageFill Fetch(Direction direction, const PageKey& start, int count, int rows) override;
  void AfterFill(Direction direction, const PageFill& fill, const ListBefore& before) override;
  PageKey KeyOfRow(int row) const override { return {page_.Cell(row, 1), page_.Cell(row, 2)}; }
  // No paging while the number box's completion runs.
  void Paging(bool forward, int count) override;
  void RekeyTimerElapsed() override;
  void RowClicked() override { CopyRowToBoxes(lsvTable->SelectedItem()); }
  bool OkTakesRow(int row) const override;
  void OkClicked() override;
  void CancelClicked() override;

 private:
  void FileListInit();
  void FileListLayout();
  void FNOLST_file_no_LostFocus();
  void FileListHandBack();
  void file_no_Change();

  // Writes a row's number and part into the boxes without starting a re-key.
  void CopyRowToBoxes(int row);

  forms::Form* owner_ = nullptr;
  bool fill_boxes_after_backward_ = true;
  bool timer_fill_busy_ = false;
  // OK was clicked while a re-key filled the page: it runs when the re-key ends.
  bool ok_after_rekey_ = false;
  bool navigation_lock_ = false;
};

}  // namespace brev::lookups
