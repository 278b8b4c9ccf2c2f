// The global search: one word search run over several records databases,
// the form that collects its words, databases and targets (GlobalSearch),
// and the window of its estimates per database and kind (GlbSrchResults),
// from which a line's matches are listed in a result list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/session.h"
#include "forms/form.h"

namespace brev::forms {
class CheckBox;
class CommonDialog;
class ComboBox;
class CommandButton;
class Frame;
class Label;
class ListBox;
class OptionButton;
class TextBox;
}  // namespace brev::forms

namespace brev::results {

// Estimates of the last run: rows 1 file folders, 2 documents, 3 boxes;
// columns by database number (1-based), with one more column for the
// standard database when it is not among the user's databases. -1: not
// searched in the run. Row 0 and column 0 hold nothing.
class GlobalEstimateTable {
 public:
  void Reset(int columns);
  // Lengthens the table to `column` keeping what it holds.
  void EnsureColumn(int column);
  int32_t At(int row, int column) const;
  void Set(int row, int column, int32_t value);
  int Columns() const { return columns_; }

 private:
  int columns_ = 0;
  std::vector<std::array<int32_t, 4>> values_;
};

extern GlobalEstimateTable GlobalEstimates;
extern int16_t GlobalListCount;  // lines of the database list at the last OK
// The number of the standard database's column when it is not among the
// user's databases (GlobalListCount + 1), 0 otherwise; its files count as
// open for GlobalCloseFiles through core::ExtraStandardFilesOpen.
int StandardBoxColumn();

// The program counts as busy (a close request is refused) while a global
// search or a line's search again runs; the flag is put back on every way out.
class BusyWhileSearching {
 public:
  BusyWhileSearching() : previous_(core::StartupComplete) { core::StartupComplete = 0; }
  ~BusyWhileSearching() { core::StartupComplete = previous_; }
  BusyWhileSearching(const BusyWhileSearching&) = delete;
  BusyWhileSearching& operator=(const BusyWhileSearching&) = delete;

 private:
  int16_t previous_;
};

// One line of the results window.
struct GlobalLine {
  std::string name;  // as held in the database list, or "STANDARD"
  std::string kind;  // "File Folders", "Documents" or "Boxes"
  int32_t estimate = 0;
  std::string dir, prefix;
  int index = 0;     // database number, or GlobalListCount + 1
};
// The lines of the last run in the window's order.
std::vector<GlobalLine> BuildGlobalLines();

class GlobalSearchForm : public forms::Form {
 public:
  GlobalSearchForm();

  forms::Frame* Frame2;
  forms::ListBox* DbList;
  forms::CheckBox* chkAll;
  forms::TextBox* TitleLine1;
  forms::Frame* Frame3;
  std::array<forms::CheckBox*, 4> OptSearch{};
  forms::CommandButton* ok;
  forms::CommandButton* cancel;
  forms::Frame* Frame1;
  forms::Label* Label1;
  forms::TextBox* Text1;
  forms::Label* Label3;
  forms::OptionButton* Option1;
  forms::OptionButton* Option2;
  forms::OptionButton* Option3;
  forms::Label* Label2;
  forms::TextBox* Text2;
  forms::Frame* Frame5;
  forms::ComboBox* FileSortCombo;
  forms::OptionButton* FileAscending;
  forms::OptionButton* FileDescending;
  forms::Frame* Frame4;
  forms::ComboBox* DocSortCombo;
  forms::OptionButton* DocAscending;
  forms::OptionButton* DocDescending;
  forms::Frame* Frame6;
  forms::ComboBox* BoxSortCombo;
  forms::OptionButton* BoxAscending;
  forms::OptionButton* BoxDescending;

  void OK_Click();

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  void chkAll_Click();
  void DbList_Click();
  void cancel_Click();
  // False after the message of the first check that fails.
  bool CheckEntries();
  // False when a search failed (after its messages).
  bool RunSearches();
  void ShowResults();
  // A sort frame: its combo, then Ascending (chosen) and Descending.
  forms::Frame* AddSortFrame(const std::string& name, const std::string& caption, int left, const std::string& prefix,
                             forms::ComboBox*& combo, forms::OptionButton*& ascending,
                             forms::OptionButton*& descending);

  int16_t changing_ = 0;  // set while the form itself changes the list or All Databases
  int32_t instance_ = 0;
};

class GlbSrchResults : public forms::Form {
 public:
  GlbSrchResults();

  forms::Label* Label1;
  forms::TextBox* head1;
  forms::ListBox* List1;
  forms::CommandButton* ListBtn;
  forms::CommandButton* PrintBtn;
  forms::CommandButton* PrintAll;
  forms::CommandButton* cancel;
  forms::Label* FileSortField;
  forms::Label* FileAscending;
  forms::Label* DocSortField;
  forms::Label* DocAscending;
  forms::Label* BoxSortField;
  forms::Label* BoxAscending;
  forms::CommonDialog* PrintDialog1;

  void ListBtn_Click();
  // The selected line, or every line with matches, printed as report sections.
  void PrintBtn_Click();
  void PrintAll_Click();
  const std::vector<GlobalLine>& Lines() const { return lines_; }

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  void cancel_Click();
  void OpenListDatabaseFiles(const GlobalLine& line);

  std::vector<GlobalLine> lines_;
};

// Makes the line's database the listed one (ListDbDir, ListDbPrefix,
// ListDbName, the report's database name) with the user's grants there;
// a "Boxes" line is judged by the officer of the session's own database.
void SelectListDatabase(const GlobalLine& line);

// The user's grants in the listed database (ListDbDir, ListDbPrefix, the
// officer number of database row core::GlobalSearchRow) into
// core::GlobalAllowedSecurityList; the session's database is selected again.
void LoadGlobalSecurityList();

// The Text and Phrase entries of the search menus off, the Global entry on.
void DisableTextSearchMenusKeepGlobal();

void RegisterGlobalSearchForms();

}  // namespace brev::results
