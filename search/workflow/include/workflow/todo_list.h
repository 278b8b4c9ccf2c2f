// ToDo "To Do ": an action officer's actions across the databases of the
// user (FACT by officer, key 1), the incomplete ones (view 0) or all of them
// (view 1), in a table sorted by database, document registration number, due
// date (completion date) and action type; below them the officer's
// resubmitted file folders. A date column sorts the table by date (the list
// view would order dates as texts); other columns let the list view sort
// itself. File opens the folder of the chosen action or resubmit, Complete the
// action completion form, Print prints both lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/grid_table.h"
#include "forms/button_controls.h"
#include "forms/form.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "forms/view_controls.h"
#include "workflow/resubmit_list.h"

namespace brev::workflow {

// One action of the list, as the completion form and File find it again.
struct ToDoAction {
  int database = 0;  // element of DatabaseList
  std::string file_no, part_no, doc_no;
  std::string due;  // "YYYYMMDD", empty for no date
  std::string description;
};

// The action ActCompl completes and the connection it writes through; set by
// the To Do list before it shows the form.
extern ToDoAction ActionToComplete;
extern int16_t ActionConnection;

class ToDo : public forms::Form {
 public:
  ToDo();
  int16_t View() const { return view_; }
  // Reads the officer's actions across the databases again into the table
  // and the list; a read that failed leaves the list empty and is told.
  // The officer's actions; false when they could not be read (told, the list emptied).
  bool FillList();
  // The officer's actions and resubmits.
  void FillLists();
  // The action of list item `item` (from 1).
  ToDoAction ActionOfItem(int item) const;

  forms::ComboBox* cboOfficer;
  forms::OptionButton* optIncomplete;
  forms::OptionButton* optAll;
  forms::ListView* lvwActions;
  forms::ListView* lvwResubmits;
  forms::CommandButton* cmdFile;
  forms::CommandButton* cmdComplete;
  forms::CommandButton* cmdPrint;
  forms::CommandButton* cmdClose;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(int& Cancel) override;

 private:
  void ReadOfficers(const std::string& own);
  void ReadList();
  void SetColumns();
  void FillResubmits();
  void EnableListCommands();
  void OpenFolder(int database_index, const std::string& file_no, const std::string& part_no);
  std::string Officer() const;
  void lvwActions_ColumnClick(int column);
  void cmdFile_Click();
  void cmdComplete_Click();
  void cmdPrint_Click();
  core::GFColumnTypes Kinds() const;

  int16_t connection_ = 0;
  int16_t view_ = 0;
  bool loaded_ = false;
  core::GFTable table_;
  core::GFTableStorage rows_;
  std::unique_ptr<ResubmitList> resubmits_;
  bool resubmits_chosen_ = false;
};

// ActCompl: the completion date and hours spent of one action. Its own date
// box is always validated: activation keeps SkipDateValidation and clears
// it, deactivation puts it back.
class ActCompl : public forms::Form {
 public:
  ActCompl();

  forms::Label* lblAction;
  forms::MaskEdBox* dtCompleted;
  forms::TextBox* txtHours;
  forms::CommandButton* cmdOK;
  forms::CommandButton* cmdCancel;
  // True once the action was written.
  bool Completed() const { return completed_; }

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Deactivate() override;
  void Form_Unload(int& Cancel) override;

 private:
  void cmdOK_Click();

  bool active_ = false;
  int16_t kept_skip_ = 0;
  bool completed_ = false;
};

}  // namespace brev::workflow
