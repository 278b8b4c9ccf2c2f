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
#include "lookups/keyed_pick_list.h"

namespace brev::lookups {

class FileOldSerList : public KeyedPickList {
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

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Resize() override;
  void Form_KeyDown(int& KeyCode, int Shift) override;

  PageFill Fetch(Direction direction, const PageKey& start, int count, int rows) override;
  void AfterFill(Direction direction, const PageFill& fill, const ListBefore& before) override;
  // The old series number and the row's record number.
  PageKey KeyOfRow(int row) const override { return {page_.Cell(row, 1), page_.Cell(row, 0)}; }
  void Paging(bool forward, int count) override;
  void RekeyTimerElapsed() override;
  void RowClicked() override;
  bool OkTakesRow(int row) const override;
  void OkClicked() override;

 private:
  void Rekey();
  void file_no_Change();

  int BackwardCapacity();
  int32_t RecordOfRow(int row) const;

  // The old series number a backward fill ended on.
  std::string backward_end_;
};

}  // namespace brev::lookups
