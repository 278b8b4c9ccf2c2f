// pak0: the phrase search of documents. Stage 1 searches an abstract phrase
// and an author phrase (joined by AND) and shows the estimate; stage 2
// takes the restrictions and hands them to the document result list sal0.
#pragma once

#include "wordsearch/phrase_search_form.h"

namespace brev::wordsearch {

class DocumentPhraseSearch : public PhraseSearchForm {
 public:
  DocumentPhraseSearch();

  void ShowPhraseStage();
  void ShowRestrictionStage();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(int& Cancel) override;

 private:
  void OK_Click();
  void Cancel_Click();
  void goback_Click();
  void List_Click();
  void Text_DragDrop(forms::TextBox& box, forms::Control& Source);
  // A failed stage-1 step: the form unlocked when it was, the pointer back, the message.
  void StopSearch(const std::string& message, bool locked);

  forms::Label* status_msg;
  forms::Frame* Frame1;
  forms::Label *Label1, *Label2, *Label3;
  forms::TextBox *Text1, *Text2;
  forms::CommandButton *OK, *Cancel, *List, *goback;
  forms::Frame* Frame3;
  forms::Label *Label4, *Label8, *Label9;
  bool first_activation_ = false;
};

}  // namespace brev::wordsearch
