// frmAttName, the results of the attachment search by file name: loading it
// runs the whole search (its own connection to the records database's SQL
// tables, released before the list shows), then it shows the results 100 at
// a time with page and single-row steps, and opens an attachment's details
// or its version list. A search that finds nothing, or fails, closes the
// window while it loads: a failure is told here, and the criteria window
// tells a search that found nothing (LastSearchFailed tells them apart).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forms/button_controls.h"
#include "forms/form.h"
#include "forms/text_controls.h"
#include "forms/view_controls.h"
#include "fulltext/attachment_query.h"

namespace brev::fulltext {

class AttachmentResults : public forms::Form {
 public:
  AttachmentResults();

  // The additional conditions of the next results window to load ("" or
  // "AND ... "), from the criteria window.
  static void setSQLAdditional(const std::string& conditions);
  // Whether the latest search could not be run (told already), as against
  // one that ran and found nothing.
  static bool LastSearchFailed();

  // FillPage: the results after `start`, at most one page of them.
  void FillPage(int32_t start);
  // ScrollToRow: result `number` added below the list or above it.
  void ScrollToRow(int32_t number);
  // The result of the selected row (from 1), 0 for none.
  int32_t SelectedResult() const;
  int32_t Total() const { return static_cast<int32_t>(results_.size()); }
  int32_t LastShown() const { return last_shown_; }

  forms::ListView* lsvTable;
  forms::Label* txtSum;
  forms::CommandButton* cmdDetails;
  forms::CommandButton* cmdVersions;
  forms::CommandButton* cmdExit;
  forms::CommandButton* cmdPrev;
  forms::CommandButton* cmdUp;
  forms::CommandButton* cmdDown;
  forms::CommandButton* cmdNext;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Resize() override;
  void Form_Unload(int& Cancel) override;

 private:
  bool RunSearch();
  int AddResultRow(int32_t number, int index);
  void ShowSummary(int32_t first, int32_t last);
  void SetPagingButtons();
  void cmdNext_Click();
  void cmdPrev_Click();
  void cmdDown_Click();
  void cmdUp_Click();
  void cmdDetails_Click();
  void cmdVersions_Click();
  void ShowVersionCount(int32_t number);
  // The selected result's row, or nullptr.
  const AttachmentSearchRow* SelectedRow() const;

  std::vector<AttachmentSearchRow> results_;
  int32_t last_shown_ = 0;
  std::string strSQLAdditional;
  bool resize_allowed_ = false;
};

}  // namespace brev::fulltext
