/*
 * Searches the boxes for one phrase in two stages and hands the matches, narrowed by restrictions,
 * to a result list. The first OK runs the phrase as a new query over the word index; when records
 * match, the same form swaps the phrase frame for the restriction rows, and the next OK passes
 * everything on. Whether Frame2 is visible marks the stage, and both OK and Cancel go by it.
 * Loading adopts the connection before it moves the index to the standard database, and unloading
 * stores the sort choice and gives the index back.
 */
#include "wordsearch/box_phrase_search.h"

#include "app/child_forms.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "app/search_menu.h"
#include "core/configuration.h"
#include "core/form_helpers.h"
#include "core/list_fillers.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/colour.h"
#include "forms/ui_services.h"
#include "field_groups.h"
#include "message_box.h"

namespace brev::wordsearch {

namespace {

constexpr int kBoxPhraseWidth = 8535, kBoxPhraseSearchHeight = 2010, kBoxPhraseRestrictionHeight = 6105;
// The buttons move with the stage: 1180 lies below the phrase frame, which ends at 300 + 800 =
// 1100, and 3060 is level with the sort frame, which starts at 300 + 2610 = 2910.
constexpr int kSearchButtonsTop = 1180, kRestrictionButtonsTop = 3060;
constexpr int16_t kBoxPhraseFormNumber = 782;

// Dispositions are entered as padded codes here, as bare codes in the box word search. The false
// leaves the officer list without a switch to the standard database.
BoxCriteria BoxPhraseCriteria() {
  // The lists withhold what the box word search withholds.
  CodeSource disposition = CodeTypeSource('T', Withheld::Codes);
  disposition.entry = EntryText::PaddedCode;
  return {disposition, OfficerSource(), false, {"Cont From", "Cont To"}, {"Cont From", "Cont To"}, "Label2"};
}

}  // namespace

BoxPhraseSearch::BoxPhraseSearch() : BoxSearchForm("PBK0", "b_phrase_search", "Box phrase search") {
  Move(0, 0, kBoxPhraseWidth, kBoxPhraseSearchHeight);
  Label13 = Add<forms::Label>("Label13");
  Label13->Move(120, 60, 8200, 255);
  Frame1 = Add<forms::Frame>("Frame1");
  Frame1->SetCaption("Enter the words to be searched for in the box's description and other content");
  Frame1->Move(120, 300, 8200, 800);
  Label1 = Add<forms::Label>("Label1", forms::In(*Frame1));
  Label1->SetCaption("Phrase:");
  Label1->Move(120, 340, 800, 255);
  Text1 = Add<forms::TextBox>("Text1", forms::In(*Frame1));
  Text1->Move(960, 300, 7100, 300);
  Text1->SetMaxLength(kLineLength);
  cmdOk = Add<forms::CommandButton>("cmdOk");
  cmdOk->SetCaption("&OK");
  cmdCancel = Add<forms::CommandButton>("cmdCancel");
  cmdCancel->SetCaption("&Cancel");
  PlaceButtons(kSearchButtonsTop);
  // The restriction frame gets the same top as Frame1, 300, so the two occupy one place and the
  // stages have to show them in turn.
  AddBoxRestrictions(300, BoxPhraseCriteria(), kBoxPhraseFormNumber);

  cmdOk->Click.Connect([this] { cmdOK_Click(); });
  cmdCancel->Click.Connect([this] { cmdCancel_Click(); });
  Text1->DragDrop.Connect([this](forms::Control& Source, int, int) { core::CleanTabbedText(*Text1, Source); });
  ShowsFormName(*Frame2);
}

void BoxPhraseSearch::PlaceButtons(int top) {
  cmdOk->Move(5700, top, 1250, 375);
  cmdCancel->Move(7070, top, 1250, 375);
}

void BoxPhraseSearch::Form_Load() {
  try {
    app::FocusHooks().HookForm(*this);
    Move(Left(), Top(), kBoxPhraseWidth, kBoxPhraseSearchHeight);
    app::CascadeChildForm(*this, 0);
    dates_->SetMasks();
    SetMenuEntry("global", false);
    AdoptConnection();
    // After a failed move the message has been shown and the index files are reopened in the
    // current database; loading stops before the lists are filled.
    if (!MoveIndexToStandard()) return;
    SetBoxCaptions();
    if (app::SearchMenu* main = app::MainWindow()) core::ShowHourglass(*main);
    Frame2->SetVisible(false);
    Frame4->SetVisible(false);
    cmdOk->SetDefault(true);
    cmdCancel->SetCancel(true);
    ResetCodeLists();
    // The order of these entries matters: the position, not the caption, is stored and sent to the
    // result list, so reordering changes what a saved choice means. Restore comes after Fill
    // because Fill selects a position of its own.
    sort_->Fill(core::BoxCaptions, {0, 2, 1, 8, 11, 9, 10});
    sort_->Restore();
    if (app::SearchMenu* main = app::MainWindow()) core::ShowDefaultPointer(*main);
  } catch (const std::exception& error) {
    // The error may have struck while the hourglass was showing, so the pointer is put back before
    // the report.
    if (app::SearchMenu* main = app::MainWindow()) core::ShowDefaultPointer(*main);
    core::ReportRunTimeError("PBK0", "FORMLOAD", app::ErrorInfo(error));
  }
}

void BoxPhraseSearch::Form_Activate() {
  core::SkipDateValidation = 0;
  // Text1 is disabled during the restriction stage, so an activation then does not try to focus
  // it.
  if (Text1->Enabled() && Text1->Visible()) Text1->SetFocus();
  ApplyConnection();
  // Setting a mask empties the box: only a changed date order renews them.
  dates_->RenewMasksIfOrderChanged();
}

void BoxPhraseSearch::Form_QueryUnload(int&, int) { CloseTermPicker(); }

void BoxPhraseSearch::Form_Unload(int&) {
  app::FocusHooks().UnHookForm(*this);
  sort_->Save();
  GiveBackIndex();
}

// Leaves Frame1 to the caller, which shows it first, since Text1 lies inside it and takes the
// focus here. Text1 must also be enabled before that.
void BoxPhraseSearch::ReturnToSearchStage() {
  Label13->SetCaption("");
  Frame2->SetVisible(false);
  Frame4->SetVisible(false);
  SetStageSize(kBoxPhraseSearchHeight);
  PlaceButtons(kSearchButtonsTop);
  Text1->SetEnabled(true);
  Text1->SetFocus();
}

void BoxPhraseSearch::cmdOK_Click() {
  // The phrase frame stays hidden: a refused check leaves the restriction rows in its place.
  if (Frame2->Visible()) return ListMatchedBoxes();
  Frame1->SetVisible(false);
  RunPhraseSearch();
}

void BoxPhraseSearch::RunPhraseSearch() {
  // Every refusal before the restriction stage, except unreadable options, ends here, because
  // cmdOK_Click has already hidden the phrase frame.
  auto back_to_phrase = [this] {
    Frame1->SetVisible(true);
    Text1->SetFocus();
  };
  auto stop = [&](const std::string& message) {
    core::ShowDefaultPointer(*this);
    if (!message.empty()) Message(message);
    back_to_phrase();
  };
  if (core::Trim(Text1->Text()).empty()) {
    Message("Enter the phrase to be searched for");
    return back_to_phrase();
  }
  core::ShowHourglass(*this);
  SearchOptions options;
  if (const int16_t erc = ReadStandardSearchOptions(options); erc != 0) {
    core::ShowDefaultPointer(*this);
    Message(SearchOptionsNotRead(erc));
    // Frame2 is still hidden at this point, so Cancel unloads the form instead of stepping back;
    // nothing may follow but the return.
    cmdCancel_Click();
    return;
  }
  StartQuery(options);
  app::LockFormDuringSearch(*this, -1);
  const int16_t r = SearchPhraseLine(*this, Text1->Text(), kBoxGroup);
  app::LockFormDuringSearch(*this, 0);
  // A result of -2 ends the run without a message. Other failures are named, so a result of 7 ends
  // the text with "Erc 7".
  if (r == -2) return stop("");
  if (r == -3) return stop("Indexing engine is not open");
  if (r != 0) return stop("Index search failure on 1st search line. Erc " + std::to_string(r));
  int32_t count = 0;
  // A count of -1 means the request held no words to search by, which is kept apart from 0, a
  // valid request that matched nothing.
  if (EstimateMatches(count) == -1) return stop("No significant words in request");
  if (count == 0) return stop("No record was found with matching phrase");
  Label13->SetForeColor(forms::kColourWindowText);
  Frame2->SetVisible(true);
  Frame4->SetVisible(true);
  SetStageSize(kBoxPhraseRestrictionHeight);
  PlaceButtons(kRestrictionButtonsTop);
  Label13->SetCaption("Estimate of  " + std::to_string(count) + "  records matched the search criteria");
  Frame2->SetEnabled(true);
  // The phrase stays closed while restrictions are entered, so the text handed to the result list
  // is still the one that was searched.
  Text1->SetEnabled(false);
  FindControl("Disposition")->SetFocus();
  cmdOk->SetDefault(true);
  // Other search forms go only after a success; a failed search leaves them open.
  UnloadForms({"pdk0", "pak0", "sboc", "sak0", "sdk0"});
  core::ShowDefaultPointer(*this);
}

void BoxPhraseSearch::cmdCancel_Click() {
  if (Frame2->Visible()) {
    Frame1->SetVisible(true);
    ReturnToSearchStage();
  } else {
    Unload();
  }
}

void BoxPhraseSearch::ListMatchedBoxes() {
  HandOffBoxes(*cmdOk, "PBK0", "P", "Box phrase search results", {{"text1", Text1->Text(), {}}, {"text2", "", {}}});
}

}  // namespace brev::wordsearch
