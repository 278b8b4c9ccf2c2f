// The file folder title search: the user picks a disposition code and types
// the title levels known; OK lists the distinct titles of the first level
// left empty, one page at a time, and choosing one fills that level and
// lists the level below. With all four levels given, or one level chosen as
// intentionally blank, the window lists the matching file folders; a double
// click (or a single match) opens the folder's detail window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "forms/button_controls.h"
#include "forms/form.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "lookups/title_pages.h"

namespace brev::lookups {

class stl0 : public forms::Form {
 public:
  stl0();

  forms::Label* Label1;
  forms::ComboBox* Combo1;
  forms::Label* Label2[4];
  forms::TextBox* tit[4];  // tit1 ... tit4
  forms::CommandButton* search;
  forms::CommandButton* cancel;
  forms::CommandButton* clear1;
  forms::Label* Label6;
  forms::Label* label7;
  forms::Label* Label8;
  forms::Label* Label9;
  forms::Label* Label10;
  forms::ListBox* List1;
  forms::ListBox* part_no;
  forms::ListBox* tit_list;
  forms::ListBox* key_extend;
  forms::CommandButton* prv;
  forms::CommandButton* up;
  forms::CommandButton* down;
  forms::CommandButton* nxt;
  forms::CommandButton* Reposition;

  int TitleMode() const { return lists_.kind; }

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_KeyDown(int& KeyCode, int Shift) override;
  void Form_MouseDown(int Button, int Shift, int X, int Y) override;
  void Form_Unload(int& Cancel) override;

 private:
  void search_Click();
  int TitleFillFirstPage(int kind);
  void ShowTitleLayout();
  void ShowFileLayout();
  void ShowRows();
  void clear1_Click();
  void List1_Click();
  void List1_DblClick();
  void SelectRowInAll(int row);
  void TitlePageForward(int n);
  void TitlePageBackward(int n);
  void Reposition_Click();
  void EnableTitleControls(bool on);
  // Runs a read of the title lists; one that failed empties them, is told,
  // and answers false.
  bool ReadingLists(const std::function<void()>& read);
  // False (after its message) when the folder's record cannot be read.
  bool OpenFileFolder(int row, bool ask_open_window, const char* procedure);
  void EnablePaging(bool previous, bool next);
  void LoadDispositionCodes();
  int PageSize();

  TitleLists lists_;
  std::vector<std::string> disposition_codes_;
  std::vector<std::string> disposition_texts_;
  std::string first_key_;
  bool saved_previous_ = false;
  bool activation_pending_ = true;
  int16_t window_connection_ = 0;
  int32_t instance_ = 0;
};

}  // namespace brev::lookups
