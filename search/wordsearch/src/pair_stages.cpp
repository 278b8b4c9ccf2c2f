/*
 * Switches a word search form with one pair of text lines between its two stages: entering the
 * words, then narrowing the estimated result. The methods work on the controls handed over in a
 * PairStages, not on fixed names, apart from Frame4 and the synonym buttons. RunPairSearch packs
 * the controls and callbacks into a single-pair run for RunWordSearch. CancelPairStage tells the
 * stage from the visibility of the restrictions, so these methods must keep that control in step
 * with the stage.
 */
#include <string>
#include <utility>

#include "core/form_helpers.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/colour.h"
#include "forms/ui_services.h"
#include "wordsearch/word_search_form.h"

namespace brev::wordsearch {

void WordSearchForm::ShowPairSearchStage(const PairStages& stages, const std::string& heading) {
  stages.status->SetForeColor(forms::kColourWindowText);
  stages.status->SetCaption(heading);
  stages.restrictions->SetVisible(false);
  Frame4->SetVisible(false);
  SetStageSize(stages.search_height, stages.search_width);
  stages.list->SetVisible(false);
  stages.list->SetDefault(false);
  stages.ok->SetVisible(true);
  stages.ok->SetEnabled(true);
  stages.ok->SetDefault(true);
  for (forms::Control* control :
       std::initializer_list<forms::Control*>{stages.first, stages.second, synonyms_yes_, synonyms_no_})
    control->SetEnabled(true);
  for (forms::OptionButton* option : stages.join) option->SetEnabled(true);
  stages.first->SetFocus();
}

void WordSearchForm::ShowPairRestrictionStage(const PairStages& stages, int32_t estimate, forms::Frame& opened) {
  stages.status->SetForeColor(forms::kColourWindowText);
  stages.restrictions->SetVisible(true);
  Frame4->SetVisible(true);
  SetStageSize(stages.restriction_height);
  stages.ok->SetVisible(false);
  // The list button takes over the OK button's corner but keeps its own size. OK is hidden, not
  // moved, so its position can still be read here.
  stages.list->Move(stages.ok->Left(), stages.ok->Top(), stages.list->Width(), stages.list->Height());
  stages.status->SetCaption("Estimate of  " + std::to_string(estimate) + "  records matched the search criteria");
  opened.SetEnabled(true);
  stages.ok->SetEnabled(false);
  stages.ok->SetDefault(false);
  stages.list->SetVisible(true);
  stages.list->SetEnabled(true);
  stages.list->SetDefault(true);
  // The estimate belongs to these words, so they stay frozen until ShowPairSearchStage enables
  // them again.
  stages.first->SetEnabled(false);
  stages.second->SetEnabled(false);
}

void WordSearchForm::RunPairSearch(const PairStages& stages, int16_t field_group,
                                   std::function<int16_t(SearchOptions&)> read_options,
                                   std::function<void()> close_form, std::function<void(int32_t count)> show_estimate,
                                   std::vector<const char*> other_forms) {
  // Blanks alone count as empty. The test comes before the hourglass, so this return has no
  // pointer to put back.
  if (core::Trim(stages.first->Text()).empty()) {
    core::ShowMessage("First set of words must not be empty", forms::vbOKOnly, "");
    stages.first->SetFocus();
    return;
  }
  core::ShowHourglass(*this);
  RunWordSearch({std::move(read_options), {{stages.first, stages.second, stages.join, field_group}}, stages.first,
                 stages.first, std::move(close_form), std::move(show_estimate), std::move(other_forms)});
}

void WordSearchForm::CancelPairStage(const PairStages& stages, const std::function<void()>& return_to_search) {
  if (stages.restrictions->Visible()) {
    return_to_search();
    stages.cancel->SetCancel(true);
  } else {
    Unload();
  }
}

std::vector<app::ResultLabel> WordSearchForm::PairEcho(const PairStages& stages) const {
  std::vector<app::ResultLabel> echo = {{"text1", stages.first->Text(), {}}, {"text2", stages.second->Text(), {}}};
  // The third join option gives opt1 the value 3; with no option selected the label is left out
  // altogether.
  if (auto number = SelectedNumber({stages.join[0], stages.join[1], stages.join[2]}))
    echo.push_back({"opt1", *number, {}});
  if (auto number = SynonymNumber()) echo.push_back({"opt2", *number, {}});
  return echo;
}

}  // namespace brev::wordsearch
