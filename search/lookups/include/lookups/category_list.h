// The record category list: a fixed dialog that pages through the terms of
// the keyword thesaurus, filtered by term type, repositions through a
// Locate panel, shows a term's details, and hands the chosen term back in
// PickMade and PickedValue (DialogOkFlag alike). A forbidden term chosen
// suggests its use term first.
#pragma once

#include "forms/button_controls.h"
#include "forms/container_controls.h"
#include "forms/form.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "lookups/category_pages.h"

namespace brev::lookups {

class kwl0 : public forms::Form {
 public:
  kwl0();

  forms::ListBox* List1;
  forms::MultiLineTextBox* Text2;
  forms::CommandButton* CmdOK;
  forms::CommandButton* Cancel;
  forms::CommandButton* Prev;
  forms::CommandButton* nxt;
  forms::CommandButton* details;
  forms::CommandButton* locate;
  forms::OptionButton* opt_all;
  forms::OptionButton* opt_keyword;
  forms::OptionButton* opt_descrip;
  forms::OptionButton* opt_forbid;
  forms::CommandButton* cmdLoc;
  forms::TextBox* txtTitle;
  forms::Frame* Frame1;
  forms::Label* Label1;
  forms::TextBox* Text1;
  forms::CommandButton* ok;
  forms::CommandButton* cancel2;

 protected:
  void Form_Load() override;
  void Form_KeyDown(int& KeyCode, int Shift) override;
  void Form_MouseDown(int Button, int Shift, int X, int Y) override;
  void Form_Unload(int& Cancel) override;

 private:
  // Refills the list from `start`; returns the number of lines.
  int CategoryListFill(bool forward, bool include, const CategoryStart& start);
  void CategoryListSetFilter();
  void CategoryListShowLocate();
  void CategoryListHideLocate();
  void LocateOk();
  void LocateCancel();
  void details_Click();
  void CmdOK_Click();
  void SelectLine(int index);
  bool LocateOpen() const;

  char filter_ = ' ';
  std::vector<CategoryLine> lines_;  // the page, as listed
  // The latest page could not be read (told).
  bool fill_failed_ = false;
  bool saved_next_ = false, saved_previous_ = false;
};

}  // namespace brev::lookups
