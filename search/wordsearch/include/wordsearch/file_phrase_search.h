// pdk0: the phrase search of file folders. Stage 1 searches one phrase,
// into which keywords can be picked, and shows the estimate; stage 2 takes
// the restrictions and hands them to the file folder result list sdl0.
#pragma once

#include "wordsearch/phrase_search_form.h"

namespace brev::wordsearch {

class FilePhraseSearch : public PhraseSearchForm {
 public:
  FilePhraseSearch();

  void ShowPhraseStage();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;
  void Form_Unload(int& Cancel) override;

 private:
  void OK_Click();
  void cancel_Click();
  void cancel2_Click();
  void list_Click();
  void CMD_THES_Click();
  void ShowRestrictionStage(int32_t estimate);
  void StopSearch(const std::string& message, int icon);

  forms::Label* Label13;
  forms::Label* Label1;
  forms::TextBox* Text1;
  forms::CommandButton *OK, *cancel, *CMD_THES, *list, *cancel2;
  forms::Frame *Frame2, *Frame3;
  forms::Label *Label5, *Label6;
  // The box that receives picked keywords.
  forms::TextBox* keyword_target_;
};

}  // namespace brev::wordsearch
