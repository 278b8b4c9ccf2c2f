// The result lists of the extended metadata and addressee searches: the
// matched file folders ("extresults"), the matched documents
// ("extdresults") and the addressee search's documents ("frmAddResults").
// One window family: each list takes a copy of its search's numbers when it
// loads (the count comes as its tag), sorts them at its first activation,
// shows them page by page, prints them and opens the detail windows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extmeta/match_walk.h"
#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/form.h"
#include "forms/text_controls.h"
#include "forms/view_controls.h"

namespace brev::extmeta {

struct MatchedListDesign {
  std::string name;
  MatchKind kind;
  std::string caption;
  std::string heading;        // Label2 until the first page is filled
  std::string list_name;      // the list view
  std::string print_name;     // the print button
  int16_t grid;               // the saved column layout
  std::string module;         // error words of load, OK, Cancel; "Form name: " on Ctrl+right click
  std::string print_module;
  std::string print_procedure;
  std::string profile_key;    // printed after each record; empty: none
  std::string search_key;     // Cancel opens the extended search for this key; empty: nothing
  std::vector<std::string>* numbers;
  int load_width, load_height, min_width, min_height;
};

const MatchedListDesign& FolderListDesign();
const MatchedListDesign& DocumentListDesign();
const MatchedListDesign& AddresseeListDesign();

class MatchedList : public forms::Form {
 public:
  explicit MatchedList(const MatchedListDesign& design);

  // Rebuilds the list view from the page's rows.
  void Table1_Fresh(forms::ListView& view);

  const MatchedListDesign& Design() const { return design_; }
  int16_t PageNumber() const { return page_; }
  const MatchWalk* Walk() const { return walk_.get(); }

  forms::Label* Label2;
  forms::ListView* List;
  forms::CommandButton* Prev;
  forms::CommandButton* Nxt;
  forms::CommandButton* PrintButton;
  forms::CommandButton* OK;
  forms::CommandButton* goback;
  forms::CommonDialog* PrintDialog1;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Resize() override;
  void Form_KeyDown(int& KeyCode, int Shift) override;
  void Form_MouseDown(int Button, int Shift, int X, int Y) override;
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;
  void Form_Unload(int& Cancel) override;

 private:
  void FirstActivation();
  void SortMatches();
  // The rows of one page from `start`; kPageNotRead when a read failed: the
  // page is left empty, its heading says why and the failure is told.
  static constexpr int16_t kPageNotRead = -1;
  int16_t FillPage(int32_t start);
  void ShowHeading(int16_t rows, int16_t rows_per_page, int32_t eliminated);
  void Nxt_Click();
  void Prev_Click();
  void OK_Click();
  void OpenSelected();
  void goback_Click();
  void Print_Click();
  void PrintWalk();
  void BackToPageOne();
  void LayOut();
  std::vector<int32_t>& Tops() { return walk_ && walk_->SortedOrder() ? sort_tops_ : tops_; }

  const MatchedListDesign& design_;
  std::vector<std::string> numbers_;  // the copy taken at load
  std::unique_ptr<MatchWalk> walk_;
  int16_t list_connection_ = 0;
  int16_t page_ = 1;
  int32_t page_start_ = 0;
  std::vector<int32_t> tops_, sort_tops_, keys_;
  std::vector<std::vector<std::string>> rows_;
  int load_inner_width_ = 0, load_inner_height_ = 0;
  bool fill_pending_ = true;
  bool activating_ = false;
  bool loading_lock_ = false;
  bool filling_ = false;
  bool cancel_requested_ = false;
  bool resize_allowed_ = false;
  bool unloaded_ = false;
  bool laying_out_ = false;
  char title_mode_for_walk_ = 'N';
};

void RegisterMatchedLists();

}  // namespace brev::extmeta
