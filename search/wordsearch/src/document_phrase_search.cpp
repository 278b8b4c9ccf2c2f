/*
 * Runs a document phrase search in two stages within one window: first the phrases for the
 * abstract and the author, then the restrictions by code, date and record kind. OK_Click reads the
 * options, starts a query, searches a line for each filled box, joins the two if both are used and
 * asks for an estimate; only a nonzero estimate opens the second stage. List_Click then hands over
 * to the result form. The controls of both stages exist from the constructor on, and the two Show
 * methods switch them, so a control added to one stage needs a line in both.
 */
#include "wordsearch/document_phrase_search.h"

#include <algorithm>

#include "app/child_forms.h"
#include "app/focus_hooks.h"
#include "app/search_menu.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/form_helpers.h"
#include "core/list_fillers.h"
#include "core/record_layer.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/colour.h"
#include "forms/ui_services.h"
#include "wordsearch/phrase_query.h"
#include "field_groups.h"
#include "message_box.h"

namespace brev::wordsearch {

namespace {

constexpr int kDocPhraseWidth = 8850, kDocPhraseStageHeight = 2200, kDocPhraseRestrictionHeight = 5655;
constexpr int16_t kDocPhraseFormNumber = 780;

}  // namespace

DocumentPhraseSearch::DocumentPhraseSearch() : PhraseSearchForm("pak0", "d_phrase_search", "Document phrase search") {
  Move(0, 0, kDocPhraseWidth, kDocPhraseStageHeight);
  status_msg = Add<forms::Label>("status_msg");
  status_msg->Move(120, 60, 8500, 255);

  Frame1 = Add<forms::Frame>("Frame1");
  Frame1->Move(120, 330, 8560, 1000);
  Label1 = Add<forms::Label>("Label1", forms::In(*Frame1));
  Label1->SetCaption("Abstract :");
  Label1->Move(120, 210, 1500, 255);
  Text1 = Add<forms::TextBox>("Text1", forms::In(*Frame1));
  Text1->Move(120, 170, 8300, 300);
  Label3 = Add<forms::Label>("Label3", forms::In(*Frame1));
  Label3->SetCaption("And");
  Label3->Move(120, 480, 600, 200);
  Label2 = Add<forms::Label>("Label2", forms::In(*Frame1));
  Label2->SetCaption("Author :");
  Label2->Move(120, 690, 1500, 255);
  Text2 = Add<forms::TextBox>("Text2", forms::In(*Frame1));
  Text2->Move(120, 650, 8300, 300);

  OK = Add<forms::CommandButton>("OK");
  OK->SetCaption("&OK");
  OK->Move(5900, 1360, 1250, 330);
  OK->SetDefault(true);
  Cancel = Add<forms::CommandButton>("Cancel");
  Cancel->SetCaption("&Cancel");
  Cancel->Move(7280, 1360, 1250, 330);
  Cancel->SetCancel(true);

  Frame3 = Add<forms::Frame>("Frame3");
  Frame3->SetCaption("Restrictions");
  // Starts at the same corner as Frame1, because the stages take turns in the same space; the two
  // must not be visible together.
  Frame3->Move(120, 330, 8560, 3880);
  Label8 = AddCodeRow(*Frame3, 230, "Label8", "author_tp", "author_tpnames", CodeTypeSource('A'), "author_type");
  Label8->SetCaption("Author Type");
  Label9 = AddCodeRow(*Frame3, 590, "Label9", "doc_tp", "doc_tpnames", CodeTypeSource('G'), "doc_type");
  Label9->SetCaption("Doc Type");
  Label4 = AddCodeRow(*Frame3, 950, "Label4", "CurLoc", "CurLoc_names", OfficerSource(), "CurLoc");
  Label4->SetCaption("Current Location");
  const int icon = 0;
  int top = 1380;
  // Takes top by reference and moves it on by 350 for each row, so the order of the calls is the
  // order on the form: the seven rows run from 1380 to 3480, within the frame's height of 3880.
  auto row = [&](DateRowNames names, DatePairSpec spec) {
    AddDateRow(*Frame3, top, names, spec);
    top += 350;
  };
  // The leading number is an index into the document captions: SetCaptions puts " from" after
  // entry 17 to label this row. The two texts after it become the labels of the result.
  row({"Label10", "Dated_From", "Label5", "Dated_To"},
      {17, "Dated From", "Dated To", "Invalid document date range", icon, "date_from", "date_to"});
  row({"Label11", "Received_From", "Label6", "Received_To"},
      {18, "Recieved From", "Received To", "Invalid received date range", icon, "received_from", "received_to"});
  row({"Label12", "Sent_From", "Label13", "Sent_To"},
      {20, "Date sent From", "Date sent To", "Invalid sent date range", icon, "sent_from", "sent_to"});
  row({"Label20", "EvDate1_From", "Label14", "EvDate1_To"},
      {25, "Event Date 1 From", "Event Date 1 To", "Invalid Event1 Date range", icon, "evdate1_from", "evdate1_to"});
  row({"Label19", "EvDate2_From", "Label15", "EvDate2_To"},
      {26, "Event Date 2 From", "Event Date 2 To", "Invalid Event2 Date range.", icon, "evdate2_from", "evdate2_to"});
  row({"Label7", "ActiveUNT_From", "Label16", "ActiveUNT_To"},
      {29, "Active Until From", "Active Until To", "Invalid Active Until Date range", icon, "activeunt_from",
       "activeunt_to"});
  row({"Label22", "Archive_From", "Label21", "Archive_To"},
      {27, "Archive From", "Archive To", "Invalid archive date range", icon, "archive_from", "archive_to"});
  FinishDateRows();
  AddRecordChoices(*Frame3, 5300, 1380, "OptVitalNo");
  AddSortFrame(120, 4260, kDocPhraseFormNumber);

  List = Add<forms::CommandButton>("List");
  List->SetCaption("&OK");
  List->Move(5900, 4460, 1250, 375);
  goback = Add<forms::CommandButton>("goback");
  goback->SetCaption("&Cancel");
  goback->Move(7280, 4460, 1250, 375);

  OK->Click.Connect([this] { OK_Click(); });
  Cancel->Click.Connect([this] { Cancel_Click(); });
  goback->Click.Connect([this] { goback_Click(); });
  List->Click.Connect([this] { List_Click(); });
  // Both boxes share one handler method, so each connection carries its own box pointer.
  for (forms::TextBox* box : {Text1, Text2})
    box->DragDrop.Connect([this, box](forms::Control& Source, int, int) { Text_DragDrop(*box, Source); });
  ShowsFormName(*Frame3);
}

void DocumentPhraseSearch::Form_Load() {
  app::FocusHooks().HookForm(*this);
  app::CascadeChildForm(*this, 0);
  dates_->SetMasks();
  SetMenuEntry("global", false);
  AdoptConnection();
  // The captions, code lists and sort choices below are set up only when the word index could be
  // opened.
  if (!OpenWordIndex()) return;
  const auto& captions = core::DocumentCaptions;
  // A missing caption throws here, through at(), whereas SetCaptions makes do with an empty one
  // for a date row.
  core::SizeControlToCaption(captions.at(15), *Label8, *this);
  core::SizeControlToCaption(captions.at(7), *Label1, *this);
  core::SizeControlToCaption(captions.at(5), *Label2, *this);
  core::SizeControlToCaption(captions.at(14), *Label9, *this);
  dates_->SetCaptions(captions, *this);
  // The phrase boxes keep their right edge and start after the longer caption.
  const int shift = std::max(TextWidth(Label1->Caption()), TextWidth(Label2->Caption()));
  for (forms::TextBox* box : {Text1, Text2}) box->Move(box->Left() + shift, box->Top(), box->Width() - shift, box->Height());

  if (app::SearchMenu* main = app::MainWindow()) core::ShowHourglass(*main);
  Frame3->SetVisible(false);
  List->SetVisible(false);
  goback->SetVisible(false);
  List->SetDefault(false);
  goback->SetCancel(false);
  ResetCodeLists();
  sort_->Fill(captions, {1, 0, 5, 17, 18, 29, 27, 25, 26});
  sort_->Restore();
  // Leaves the first ShowPhraseStage, which sets the focus, to Form_Activate. Later activations
  // skip it, so coming back from another window keeps the stage the user was in.
  first_activation_ = true;
  if (app::SearchMenu* main = app::MainWindow()) core::ShowDefaultPointer(*main);
}

void DocumentPhraseSearch::Form_Activate() {
  ApplyConnection();
  if (first_activation_) {
    first_activation_ = false;
    ShowPhraseStage();
  }
  // Setting a mask empties the box: only a changed date order renews them.
  dates_->RenewMasksIfOrderChanged();
}

// Mirrors Form_Load: the focus hooks come off, the sort choice that Restore brings back is saved,
// and the menu entries are given back.
void DocumentPhraseSearch::Form_Unload(int&) {
  app::FocusHooks().UnHookForm(*this);
  sort_->Save();
  GiveBackMenuEntries();
}

// Serves both the first activation and the way back from the restrictions. It clears no text box,
// so the user returns to the phrases as typed and can change them for a new search.
void DocumentPhraseSearch::ShowPhraseStage() {
  for (forms::Control* control : {static_cast<forms::Control*>(Frame1), static_cast<forms::Control*>(Text1),
                                  static_cast<forms::Control*>(Text2)}) {
    control->SetVisible(true);
    control->SetEnabled(true);
  }
  Text1->SetTabStop(true);
  Text2->SetTabStop(true);
  for (forms::CommandButton* button : {OK, Cancel}) {
    button->SetVisible(true);
    button->SetEnabled(true);
    button->SetTabStop(true);
  }
  // Enter and Esc belong to one pair of buttons at a time: OK and Cancel here, List and goback in
  // the other stage. Both pairs are switched in both methods so that a hidden button does not keep
  // either key.
  OK->SetDefault(true);
  Cancel->SetCancel(true);
  Frame3->SetVisible(false);
  Frame3->SetEnabled(false);
  Frame4->SetVisible(false);
  ShowCodeListsForStage(false);
  dates_->ShowForStage(false);
  fraPermanent->SetVisible(false);
  fraPermanent->SetEnabled(false);
  for (forms::OptionButton* option : {optPermAll, optPermYes, optPermNo}) option->SetEnabled(false);
  for (forms::CommandButton* button : {List, goback}) {
    button->SetVisible(false);
    button->SetEnabled(false);
  }
  List->SetDefault(false);
  goback->SetCancel(false);
  SetStageSize(kDocPhraseStageHeight);
  status_msg->SetCaption("Enter the phrase(s) to be searched for in the document");
  // Comes last, when the box has been made visible and enabled again.
  Text1->SetFocus();
}

void DocumentPhraseSearch::ShowRestrictionStage() {
  for (forms::Control* control : {static_cast<forms::Control*>(Frame1), static_cast<forms::Control*>(Text1),
                                  static_cast<forms::Control*>(Text2)}) {
    control->SetVisible(false);
    control->SetEnabled(false);
  }
  Text1->SetTabStop(false);
  Text2->SetTabStop(false);
  OK->SetDefault(false);
  Cancel->SetCancel(false);
  for (forms::CommandButton* button : {OK, Cancel}) {
    button->SetVisible(false);
    button->SetEnabled(false);
    button->SetTabStop(false);
  }
  Frame3->SetVisible(true);
  Frame3->SetEnabled(true);
  Frame4->SetVisible(true);
  ShowCodeListsForStage(true);
  dates_->ShowForStage(true);
  fraPermanent->SetVisible(true);
  fraPermanent->SetEnabled(true);
  for (forms::OptionButton* option : {optPermAll, optPermYes, optPermNo}) option->SetEnabled(true);
  frmVital->SetEnabled(true);
  for (forms::OptionButton* option : {OptVitalAll, OptVitalYes, OptVitalNo}) option->SetEnabled(true);
  for (forms::CommandButton* button : {List, goback}) {
    button->SetVisible(true);
    button->SetEnabled(true);
  }
  List->SetDefault(true);
  goback->SetCancel(true);
  SetStageSize(kDocPhraseRestrictionHeight);
  status_msg->SetForeColor(forms::kColourWindowText);
  // AddCodeRow returned only the label of its row, so the combo box is looked up by the name given
  // in the constructor. Renaming it there means renaming it here.
  FindControl("author_tp")->SetFocus();
}

// The locked flag says whether OK_Click has already locked the form. The lock and the hourglass
// are lifted before the message, so the user gets a usable form back.
void DocumentPhraseSearch::StopSearch(const std::string& message, bool locked) {
  if (locked) app::LockFormDuringSearch(*this, 0);
  core::ShowDefaultPointer(*this);
  Message(message);
}

void DocumentPhraseSearch::OK_Click() {
  core::ShowHourglass(*this);
  const bool abstract = !core::IsBlank(Text1->Text()), author = !core::IsBlank(Text2->Text());
  if (!abstract && !author) {
    StopSearch("Enter the phrase to search for", false);
    Text1->SetFocus();
    return;
  }
  SearchOptions options;
  if (const int16_t erc = ReadSearchOptions(core::CONF_doc_index_size, options); erc != 0) {
    StopSearch(SearchOptionsNotRead(erc), false);
    Cancel_Click();
    // Cancel_Click unloads the form, so the method must end here, before a query is started for
    // it.
    return;
  }
  StartQuery(options);
  // From here to the unlocking after the estimate, each way out has to release the form; that is
  // why the failures below pass true to StopSearch.
  app::LockFormDuringSearch(*this, -1);
  // Gives true only for result 0, so a caller stops on false with the user already told. Result -3
  // has its own text; another number is put after the failure text, as in "Erc 5" for 5.
  auto search = [&](const std::string& line, int16_t group, const char* failure) {
    const int16_t r = SearchPhraseLine(*this, line, group);
    if (r == -3)
      StopSearch("Indexing engine is not open", true);
    else if (r != 0)
      StopSearch(failure + std::to_string(r), true);
    return r == 0;
  };
  if (abstract && !search(Text1->Text(), kAbstractGroup, "Index search failure on 1st search line. Erc ")) return;
  if (author) {
    if (!search(Text2->Text(), kAuthorGroup, "Index search failure on author search line. Erc ")) return;
    // A join needs two searched lines. With one box filled, its line alone is what the estimate is
    // made from.
    if (abstract) {
      if (const int16_t r = JoinLines(); r != 0) {
        StopSearch("Index 'AND' failure #" + std::to_string(r), true);
        return;
      }
    }
  }
  int32_t estimate = 0;
  const int16_t r = EstimateMatches(estimate);
  app::LockFormDuringSearch(*this, 0);
  core::ShowDefaultPointer(*this);
  // Tested before the estimate, which starts at 0: a failed call would otherwise be told as a
  // search without matches.
  if (r != 0) {
    Message("No significant words in request");
    Text1->SetFocus();
  } else if (estimate != 0) {
    ShowRestrictionStage();
    status_msg->SetCaption("An estimate of  " + std::to_string(estimate) + "  documents matched the search criteria");
    // Closes the other search forms, the word search "sak0" among them, once this one has matches.
    // Its own "pak0" is left out of the list.
    UnloadForms({"PBK0", "pdk0", "sboc", "sak0", "sdk0"});
  } else {
    Message("No record was found to match the search criteria");
    Text1->SetFocus();
  }
}

void DocumentPhraseSearch::Cancel_Click() { Unload(); }

void DocumentPhraseSearch::goback_Click() { ShowPhraseStage(); }

// The phrases go along as text1 and text2, read from boxes that are hidden in this stage but still
// hold their text.
void DocumentPhraseSearch::List_Click() {
  HandOff(*List, "PAK0", "sal0", "Document phrase search result", false,
          {{"text1", Text1->Text()}, {"text2", Text2->Text()}});
}

void DocumentPhraseSearch::Text_DragDrop(forms::TextBox& box, forms::Control& Source) { core::CleanTabbedText(box, Source); }

}  // namespace brev::wordsearch
