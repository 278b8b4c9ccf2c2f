// The To Do form's second list: the file folder parts resubmitted to an
// officer and not yet brought up (BUP by officer and second date, key 1; a
// resubmit whose second date is set is done), across the user's databases,
// earliest resubmit date first with the undated last. A date column click
// sorts the table by date; the other columns let the list sort itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/grid_table.h"
#include "forms/view_controls.h"

namespace brev::workflow {

// What finds a resubmit's folder again.
struct Resubmit {
  int database = 0;  // element of DatabaseList
  std::string file_no, part_no;
};

class ResubmitList {
 public:
  explicit ResubmitList(forms::ListView& list);
  // The columns and the user's saved layout of them.
  void SetColumns();
  // Reads the officer's outstanding resubmits of every database; the
  // connection's own database is selected again afterwards.
  void Fill(int16_t connection, const std::string& officer);
  int16_t Count() const { return table_.Rows; }
  // The resubmit of list item `item` (from 1).
  Resubmit ResubmitOfItem(int item) const;
  void ColumnClick(int column);
  void SaveLayout();

 private:
  forms::ListView& list_;
  core::GFTable table_;
  core::GFTableStorage rows_;
  std::vector<Resubmit> resubmits_;  // by the number in a row's column 0
};

}  // namespace brev::workflow
