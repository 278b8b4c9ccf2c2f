// sboc: the word search of boxes. Stage 1 searches one or two lines of words
// in the boxes' descriptions and other contents, joined as the user
// chooses, over the standard database's word index and shows the estimate;
// stage 2 takes the box restrictions and hands them to the box list BCL0.
#pragma once

#include "wordsearch/box_search_form.h"

namespace brev::wordsearch {

class BoxWordSearch : public BoxSearchForm {
 public:
  BoxWordSearch();

  void ReturnToSearchStage();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;
  void Form_Unload(int& Cancel) override;

 private:
  void OK_Click();
  void cancel_Click();
  void list_Click();
  void ShowRestrictionStage(int32_t estimate);
  std::string Heading() const;

  forms::Label* Label13;
  forms::Frame* Frame1;
  forms::TextBox *Text1, *Text2;
  JoinOptions join_;
  forms::CommandButton *ok, *cancel, *list;
  PairStages stages_{};
};

}  // namespace brev::wordsearch
