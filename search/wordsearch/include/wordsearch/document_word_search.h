// sak0: the word search of documents. Stage 1 searches a pair of lines of
// abstract words and a pair of lines of author words, each pair joined as
// the user chooses and the two pairs by AND, and shows the estimate;
// stage 2 takes the restrictions and hands them to the document result
// list sal0.
#pragma once

#include <memory>

#include "wordsearch/record_category_box.h"
#include "wordsearch/word_search_form.h"

namespace brev::wordsearch {

class DocumentWordSearch : public WordSearchForm {
 public:
  DocumentWordSearch();

  void ReturnToSearchStage();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(int& Cancel) override;

 private:
  void OK_Click();
  void Cancel_Click();
  void goback_Click();
  void List_Click();
  void ShowRestrictionStage();
  void ShowStage(bool restriction_stage);

  forms::Label* status_msg;
  forms::Frame *Frame1, *Frame2;
  forms::TextBox *Text1, *Text2, *Text3, *Text4;
  JoinOptions abstract_join_, author_join_;
  forms::CommandButton *ok, *Cancel, *List, *goback;
  forms::Frame* Frame3;
  forms::Label *Label8, *Label9, *Label31, *Label34, *Label35, *Label36;
  forms::TextBox* txtRecordCategory;
  forms::CommandButton* cmdRecordCategory;
  std::unique_ptr<RecordCategoryBox> category_;
  bool first_activation_ = false;
};

}  // namespace brev::wordsearch
