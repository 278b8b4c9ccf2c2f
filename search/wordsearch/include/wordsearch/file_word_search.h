// sdk0: the word search of file folders. Stage 1 searches one or two lines
// of words in the folders' titles and descriptions, joined as the user
// chooses, into which keywords can be picked, and shows the estimate;
// stage 2 lays out the restriction rows the folder profile shows and hands
// them to the file folder result list sdl0.
#pragma once

#include <memory>

#include "wordsearch/record_category_box.h"
#include "wordsearch/word_search_form.h"

namespace brev::wordsearch {

class FileWordSearch : public WordSearchForm {
 public:
  FileWordSearch();

  void ReturnToSearchStage();
  // Arranges the restriction rows top-down, without the record category
  // rows when the profile hides the record category.
  void LayoutRestrictionFrame(bool hideRecordCategory);

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;
  void Form_Unload(int& Cancel) override;

 private:
  void OK_Click();
  void cancel_Click();
  void list_Click();
  void CMD_THES_Click();
  void ShowRestrictionStage(int32_t estimate);

  forms::Label* Label13;
  forms::Frame* Frame1;
  forms::TextBox *Text1, *Text2;
  JoinOptions join_;
  forms::CommandButton *ok, *cancel, *CMD_THES, *list;
  forms::Frame *Frame2, *Frame3;
  forms::Label *Label5, *Label6, *Label17, *Label18, *Label19, *Label20, *Label21, *Label22, *Label23;
  forms::TextBox *txtRecordCategory, *txtRCname, *txtRCdesc;
  forms::CommandButton* cmdRecordCategory;
  forms::ComboBox* cboOperator[2];
  std::unique_ptr<RecordCategoryBox> category_;
  forms::TextBox* keyword_target_;
  PairStages stages_{};
};

}  // namespace brev::wordsearch
