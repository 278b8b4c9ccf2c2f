// PBK0: the phrase search of boxes. Stage 1 searches one phrase in the
// boxes' descriptions and other contents over the standard database's word
// index; stage 2, in the phrase's place, takes the box restrictions and
// hands them to the box list BCL0. One OK and one Cancel serve both stages.
#pragma once

#include "wordsearch/box_search_form.h"

namespace brev::wordsearch {

class BoxPhraseSearch : public BoxSearchForm {
 public:
  BoxPhraseSearch();

  void ReturnToSearchStage();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;
  void Form_Unload(int& Cancel) override;

 private:
  void cmdOK_Click();
  void cmdCancel_Click();
  void RunPhraseSearch();
  void ListMatchedBoxes();
  // The buttons stand below the stage shown.
  void PlaceButtons(int top);

  forms::Label* Label13;
  forms::Frame* Frame1;
  forms::Label* Label1;
  forms::TextBox* Text1;
  forms::CommandButton *cmdOk, *cmdCancel;
};

}  // namespace brev::wordsearch
