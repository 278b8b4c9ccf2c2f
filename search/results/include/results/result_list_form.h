// The matched-records list windows: documents (sal0), file folders (sdl0)
// and boxes (BCL0). One class holds the family; a ListDesign says what a
// member does otherwise. The walk itself is PageWalk's; the window adds
// the page bookkeeping in its hidden lists, the flags that decide what may
// run while a fill yields, and the guard that no code goes on once the
// window is gone or a later search has replaced the result it lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/grid_table.h"
#include "forms/form.h"
#include "layouts/record_file.h"
#include "results/list_labels.h"
#include "results/page_walk.h"

namespace brev::forms {
class CommandButton;
class CommonDialog;
class Label;
class ListBox;
class ListView;
}  // namespace brev::forms

namespace brev::results {

struct ListDesign {
  ListKind kind;
  const char* name;      // design name
  const char* code;      // in error reports and "Form name: "
  const char* tag;
  const char* caption;
  const char* heading;   // "MATCHED DOCUMENTS LIST"
  const char* list_view;
  const char* ok;
  const char* print;
  int16_t grid;
  int unit_divisor;      // column widths in list view width / divisor
  int load_width, load_height;
  int hold_width, hold_height;
  int min_width, min_height;
  int label_left, label_top, label_width, label_height;
  int view_left, view_top, view_width, view_height;
  int button_top;
  int prev_left, next_left, print_left, ok_left, cancel_left, button_width;
  const char* words_form;
  const char* phrase_form;
  const char* row_key;   // item keys: row_key + row
};

class ResultListForm : public forms::Form {
 public:
  explicit ResultListForm(const ListDesign& design);
  ~ResultListForm() override;

  const ListDesign& Design() const { return design_; }
  // Redraws the list view from the page table.
  void Table1_Fresh();

  // Page walk state, as the window's handlers and tests see it.
  int16_t PageNumber() const { return page_number_; }
  bool SortedView() const { return !sorted_numbers_.empty() || sorted_view_; }
  bool StopRequested() const { return stop_requested_; }
  bool PageFillRunning() const { return page_fill_running_; }
  // The search generation the list walks.
  uint32_t ListedGeneration() const { return generation_; }

  void Nxt_Click();
  void Prev_Click();
  void goback_Click();
  void OK_Click();
  void Print_Click();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Resize() override;
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;
  void Form_Unload(int& Cancel) override;
  void Form_KeyDown(int& KeyCode, int Shift) override;
  void Form_MouseDown(int Button, int Shift, int X, int Y) override;

 private:
  friend class ListPrint;

  void RunActivation();
  ListLabels ReadLabels() const;
  void AddHiddenLabels();
  // Makes the list's database current and opens its files; false when they
  // could not be opened (told).
  bool SelectListDatabase();
  void LoadRecordLayer();
  void AddColumns();
  void RemoveCategoryColumn();
  void PutCategoryColumnBack();
  void FirstFill(bool& closed);
  void BuildSortedView();
  // The rows of one page from `start`; kPageNotRead when a read failed: the
  // page is left empty, its heading says why and the failure is told; Next
  // is off and Prev leads back to the pages read before it (from the first
  // page, to that page read again).
  static constexpr int16_t kPageNotRead = -1;
  int16_t FillResultPage(int32_t& start);
  std::string Heading(int16_t rows, int16_t rows_per_page, int32_t eliminated) const;
  bool Going() const;
  bool Stale() const;
  void ShowSearchFormAgain();
  void Relayout(int width, int height);
  bool AtSize(int width, int height) const;
  void NormaliseMaximised(RecordFile file);
  void OpenSelected();
  int32_t SelectedNumber() const;
  forms::ListBox& Keys() const;
  forms::ListBox& Tops() const;
  int16_t RowsPerPage() const;
  PageWalk MakeWalk() const;
  // Whether the list's hits end at `number` (the last one listed).
  bool NoHitAfter(int32_t number) const;
  void TableColumns();
  void lsvTable_DblClick();

  const ListDesign& design_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  forms::Label* Label2 = nullptr;
  forms::ListView* view_ = nullptr;
  forms::CommandButton* Prev = nullptr;
  forms::CommandButton* Nxt = nullptr;
  forms::CommandButton* PrintButton = nullptr;
  forms::CommandButton* OK = nullptr;
  forms::CommandButton* goback = nullptr;
  forms::ListBox* keys = nullptr;
  forms::ListBox* tops = nullptr;
  forms::ListBox* sort_keys = nullptr;
  forms::ListBox* sort_tops = nullptr;
  forms::CommonDialog* PrintDialog1 = nullptr;

  int16_t list_connection_ = 0;
  int load_scale_width_ = 0, load_scale_height_ = 0;
  core::GFTable page_table_;
  core::GFTableStorage page_rows_;
  int16_t page_number_ = 1;
  int32_t page_start_ = 0;
  // The page shown could not be read: Prev reads the first page again
  // when it was the first.
  bool page_unread_ = false;
  bool window_loaded_ = false;
  bool hold_opening_size_ = false;
  bool first_activation_pending_ = true;
  bool first_fill_running_ = false;
  bool page_fill_running_ = false;
  bool stop_requested_ = false;
  bool back_to_search_form_ = false;
  bool window_closing_ = false;
  bool sorted_view_ = false;
  bool sorted_view_cut_ = false;
  bool show_category_ = true;
  char folder_title_mode_ = 'N';
  SortedNumbers sorted_numbers_;
  // The hidden labels in the order of HiddenLabelNames: read at every page.
  std::vector<const forms::Control*> hidden_labels_;
  uint32_t generation_ = 0;
  bool printing_ = false;
};

// The designs of the three lists.
const ListDesign& DocumentsListDesign();
const ListDesign& FoldersListDesign();
const ListDesign& BoxesListDesign();

// Makes sal0, sdl0 and BCL0 available to the program's form registry.
void RegisterResultForms();

}  // namespace brev::results
