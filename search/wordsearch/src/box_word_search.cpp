/*
 * Searches the boxes' contents for one or two lines of words and lists the matches after a
 * restriction stage. The form supplies its controls, captions and callbacks, while the shared pair
 * search does the checking, the run and the swap of stages. The stages_ record ties the two
 * together: the run, the cancel, the echo and both stage changes all read the controls from it.
 * Loading moves the word index to the standard database before anything is read there, and
 * unloading gives it back.
 */
#include "wordsearch/box_word_search.h"

#include "app/child_forms.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "app/search_menu.h"
#include "core/configuration.h"
#include "core/form_helpers.h"
#include "core/list_fillers.h"
#include "core/record_layer.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/colour.h"
#include "forms/ui_services.h"
#include "field_groups.h"

namespace brev::wordsearch {

namespace {

constexpr int kBoxWordWidth = 8340, kBoxWordSearchHeight = 3300, kBoxWordRestrictionHeight = 5895;
constexpr int16_t kBoxWordFormNumber = 781;

// The true makes the officer list read in the standard database through the guarded switch, which
// the box phrase search does without. The contents dates also carry longer captions here.
BoxCriteria BoxWordCriteria() {
  CodeSource disposition = CodeTypeSource('T', Withheld::Codes);
  disposition.entry = EntryText::BareCode;
  return {disposition,
          OfficerSource(),
          true,
          {"Date Contents From from", "Date Contents From to"},
          {"Date Contents To from", "Date Contents To to"},
          "Bt_Label"};
}

}  // namespace

BoxWordSearch::BoxWordSearch() : BoxSearchForm("sboc", "b_text_search", "Search by Box Additional Contents") {
  Move(0, 0, kBoxWordWidth, kBoxWordSearchHeight);
  Label13 = Add<forms::Label>("Label13");
  Label13->Move(120, 60, 8000, 255);
  Frame1 = Add<forms::Frame>("Frame1");
  Frame1->SetCaption("Words to search for");
  Frame1->Move(120, 330, 8000, 1250);
  Text1 = Add<forms::TextBox>("Text1", forms::In(*Frame1));
  Text1->Move(120, 240, 7760, 300);
  join_ = AddJoinOptions(*Frame1, 120, 580, {"Option1", "Option2", "Option3"});
  AddSynonymQuestion(3150, 900, "Label4", "Use synonym dictionary?", "Option4", "Option5");
  Text2 = Add<forms::TextBox>("Text2", forms::In(*Frame1));
  Text2->Move(120, 880, 7760, 300);
  for (forms::TextBox* line : {Text1, Text2}) line->SetMaxLength(kLineLength);

  ok = Add<forms::CommandButton>("ok");
  ok->SetCaption("&OK");
  ok->Move(5500, 1650, 1250, 375);
  cancel = Add<forms::CommandButton>("cancel");
  cancel->SetCaption("&Cancel");
  cancel->Move(6870, 1650, 1250, 375);
  list = Add<forms::CommandButton>("list");
  list->SetCaption("&OK");
  // Lies exactly on top of the ok button; only one of the two is meant to show, ok while searching
  // and list while restricting.
  list->Move(5500, 1650, 1250, 375);
  AddBoxRestrictions(2100, BoxWordCriteria(), kBoxWordFormNumber);
  // Filled only now because it copies the pointers: Frame2 is made by AddBoxRestrictions, and a
  // copy taken earlier would not hold it. The empty last member gives no search width, so the
  // stages set heights only.
  stages_ = {Label13, Frame2, Text1, Text2, join_, ok, cancel, list, kBoxWordSearchHeight, kBoxWordRestrictionHeight,
             {}};

  ok->Click.Connect([this] { OK_Click(); });
  cancel->Click.Connect([this] { cancel_Click(); });
  list->Click.Connect([this] { list_Click(); });
  for (forms::TextBox* box : {Text1, Text2})
    box->DragDrop.Connect([box](forms::Control& Source, int, int) { core::CleanTabbedText(*box, Source); });
  ShowsFormName(*Frame2);
}

// Built from the configured captions at entries 2 and 16. A caption list too short makes at()
// throw, which Form_Load catches and reports.
std::string BoxWordSearch::Heading() const {
  return "Enter the words to search in the box's " + core::BoxCaptions.at(2) + " and " + core::BoxCaptions.at(16);
}

void BoxWordSearch::Form_Load() {
  try {
    app::FocusHooks().HookForm(*this);
    SetMenuEntry("global", false);
    // The connection has to be adopted first, since moving the index selects databases on it.
    AdoptConnection();
    if (!MoveIndexToStandard()) return;
    Move(Left(), Top(), kBoxWordWidth, kBoxWordSearchHeight);
    app::CascadeChildForm(*this, 0);
    dates_->SetMasks();
    core::SizeControlToCaption(Heading(), *Label13, *this);
    SetCaption("Search by Box " + core::BoxCaptions.at(2) + " and " + core::BoxCaptions.at(16));
    SetBoxCaptions();
    join_[0]->SetValue(true);
    ok->SetDefault(true);
    core::TraceMsg("SBOC test1");
    // The synonym default of the standard database, where the boxes are.
    InStandardConf([this] { ApplySynonymDefault(); });
    if (app::SearchMenu* main = app::MainWindow()) core::ShowHourglass(*main);
    Label13->SetForeColor(forms::kColourWindowText);
    Frame2->SetVisible(false);
    Frame4->SetVisible(false);
    // The list button starts hidden and without the default, so Enter runs the search until the
    // restriction stage swaps the buttons.
    list->SetVisible(false);
    list->SetDefault(false);
    ok->SetDefault(true);
    core::TraceMsg("SBOC test2");
    ResetCodeLists();
    // The same entries in the same order as in the box phrase search: both forms hand a sort
    // position to the same result list, so the two orders must stay alike.
    sort_->Fill(core::BoxCaptions, {0, 2, 1, 8, 11, 9, 10});
    sort_->Restore();
    core::TraceMsg("SBOC test3");
    if (app::SearchMenu* main = app::MainWindow()) core::ShowDefaultPointer(*main);
  } catch (const std::exception& error) {
    core::ReportRunTimeError("SBOC", "FORMLOAD", app::ErrorInfo(error));
  }
}

void BoxWordSearch::Form_Activate() {
  ApplyConnection();
  // The search lines are closed in the restriction stage, and a disabled box is not given the
  // focus.
  if (Text1->Enabled()) Text1->SetFocus();
  core::TraceMsg("SBOC test4");
}

void BoxWordSearch::Form_QueryUnload(int&, int) { CloseTermPicker(); }

void BoxWordSearch::Form_Unload(int&) {
  app::FocusHooks().UnHookForm(*this);
  sort_->Save();
  GiveBackIndex();
}

void BoxWordSearch::ReturnToSearchStage() { ShowPairSearchStage(stages_, Heading()); }

// Frame2 serves both as the restriction frame and as the one opened for input; the focus goes to
// its first row only after it has been enabled.
void BoxWordSearch::ShowRestrictionStage(int32_t estimate) {
  ShowPairRestrictionStage(stages_, estimate, *Frame2);
  FindControl("Disposition")->SetFocus();
}

// Hands the shared run what is particular to this form. Options come from the standard database,
// where the index is. If they cannot be read, cancel_Click runs while the search stage still
// shows, so it closes the form. The named forms are unloaded in this order, and only after a
// success.
void BoxWordSearch::OK_Click() {
  RunPairSearch(
      stages_, kBoxGroup, [this](SearchOptions& options) { return ReadStandardSearchOptions(options); },
      [this] { cancel_Click(); }, [this](int32_t count) { ShowRestrictionStage(count); },
      {"PBK0", "pak0", "pdk0", "sak0", "sdk0"});
}

// The callback runs only on the way back from the restriction stage; in the search stage the form
// closes instead.
void BoxWordSearch::cancel_Click() {
  CancelPairStage(stages_, [this] { ReturnToSearchStage(); });
}

void BoxWordSearch::list_Click() {
  // "W" goes to the result list as the search mode, where the phrase search sends "P". The echo is
  // read from the controls now, which still hold the searched lines because they were closed after
  // the search.
  HandOffBoxes(*list, "SBOC", "W", "Box keywords search results", PairEcho(stages_));
}

}  // namespace brev::wordsearch
