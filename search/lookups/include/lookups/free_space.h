// The free space search "Free Space Search": the user picks a box type and a
// records centre; the window lists that selection's spaces with their
// capacity and space left, most space left first, a page at a time. OK opens
// the chosen space's detail window; Print prints every space of the
// selection through the report printer. There is one for the program.
#pragma once

#include <cstdint>
#include <string>

#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/form.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "forms/view_controls.h"
#include "lookups/page_table.h"

namespace brev::lookups {

class FreeSpce : public forms::Form {
 public:
  FreeSpce();

  forms::ComboBox* BoxType;
  forms::ComboBox* ReposCode;
  forms::ListView* Table1;
  forms::ListBox* Tops;
  forms::CommandButton* OK;
  forms::CommandButton* Cancel;
  forms::CommandButton* Prv;
  forms::CommandButton* Nxt;
  forms::CommandButton* CmdPrint;
  forms::CommonDialog* PrintDialog1;
  forms::Label* Label14;
  forms::Label* Label8;
  forms::Label* Label1;
  forms::Label* Label2;

  const PageTable& Page() const { return page_; }
  // Paints the page into the list view.
  void Table1_Fresh();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Resize() override;
  void Form_Unload(int& Cancel) override;

 private:
  // Page modes: a new selection, the page shown rebuilt, the next or the
  // previous page.
  enum PageMode : int16_t { kNewSelection = 0, kRebuild = 1, kNextPage = 2, kPreviousPage = 3 };

  void SelectionChanged(forms::Control& next_focus);
  void FreeSpaceSelect(std::string start);
  int32_t FreeSpaceFill(std::string start);
  void Nxt_Click();
  void Prv_Click();
  void OK_Click();
  void CmdPrint_Click();
  void Cancel_Click();

  int RowsPerPage();
  // The entry chosen in a drop-down list; typed text that is no entry is "".
  static std::string SelectedEntry(const forms::ComboBox& combo);
  void ClearPageStack();

  PageTable page_;
  int16_t connection_ = 0;
  int32_t instance_ = 0;
  bool loaded_ = false;
  bool activated_ = false;
  PageMode page_mode_ = kNewSelection;
  std::string last_box_type_, last_centre_;
  std::string first_space_key_, next_page_key_;
  int load_width_ = 0, load_height_ = 0;
};

}  // namespace brev::lookups
