/*
 * Runs a phrase search over file folders in one window that has two stages. The phrase stage takes
 * the text, and OK_Click searches the folder field group with it and asks for an estimate. A
 * nonzero estimate swaps in the restriction stage, where list_Click hands the search on to the
 * results form and cancel2 leads back to the phrase. ShowPhraseStage and ShowRestrictionStage
 * hide, enable and give the default and cancel roles to the same controls in opposite ways, so a
 * change to one needs its counterpart in the other.
 */
#include "wordsearch/file_phrase_search.h"

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "app/search_menu.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/form_helpers.h"
#include "core/pick_values.h"
#include "core/record_layer.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/colour.h"
#include "forms/forms_collection.h"
#include "forms/ui_services.h"
#include "wordsearch/keyword_insertion.h"
#include "wordsearch/phrase_query.h"
#include "wordsearch/record_category_box.h"
#include "field_groups.h"
#include "message_box.h"

namespace brev::wordsearch {

namespace {

constexpr int kFolderPhraseWidth = 8740, kFolderPhraseStageHeight = 1990, kFolderPhraseRestrictionHeight = 5745;
constexpr int16_t kFolderPhraseFormNumber = 778;

}  // namespace

FilePhraseSearch::FilePhraseSearch() : PhraseSearchForm("pdk0", "f_phrase_search", "File phrase search") {
  Move(0, 0, kFolderPhraseWidth, kFolderPhraseStageHeight);
  Label13 = Add<forms::Label>("Label13");
  Label13->Move(120, 60, 8400, 255);
  Label1 = Add<forms::Label>("Label1");
  Label1->SetCaption("Phrase");
  Label1->Move(120, 420, 800, 255);
  Text1 = Add<forms::TextBox>("Text1");
  Text1->Move(960, 380, 7560, 315);
  keyword_target_ = Text1;

  OK = Add<forms::CommandButton>("OK");
  OK->SetCaption("&OK");
  OK->Move(4320, 900, 1250, 375);
  OK->SetDefault(true);
  cancel = Add<forms::CommandButton>("cancel");
  cancel->SetCaption("&Cancel");
  cancel->Move(5720, 900, 1250, 375);
  cancel->SetCancel(true);
  CMD_THES = Add<forms::CommandButton>("CMD_THES");
  CMD_THES->SetCaption("&Keywords");
  CMD_THES->Move(7120, 900, 1400, 375);

  // The frame starts at 780 and so covers the phrase stage's buttons at 900. The two sets must not
  // be visible together, and ShowRestrictionStage hides the buttons before it shows the frame.
  Frame2 = Add<forms::Frame>("Frame2");
  Frame2->Move(120, 780, 8400, 3480);
  Frame3 = Add<forms::Frame>("Frame3", forms::In(*Frame2));
  Frame3->SetCaption("Restrictions");
  Frame3->Move(60, 90, 8280, 3330);
  Label5 = AddCodeRow(*Frame3, 230, "Label5", "Disposition", "disposition_names", CodeTypeSource('D'), "disposition");
  Label5->SetCaption("Disposition");
  Label6 = AddCodeRow(*Frame3, 590, "Label6", "Department", "Department_names", DepartmentSource(), "department");
  Label6->SetCaption("Department");
  AddCodeRow(*Frame3, 950, "Label2", "CurLoc", "CurLoc_names", OfficerSource(), "CurLoc")
      ->SetCaption("Current Location");
  const int error = forms::vbCritical;
  int top = 1340;
  // Each call places one row and steps down 330, so the six rows start at 1340, 1670 and so on to
  // 2990, still inside the frame's height of 3330.
  auto row = [&](DateRowNames names, DatePairSpec spec) {
    AddDateRow(*Frame3, top, names, spec);
    top += 330;
  };
  row({"Label7", "Created_From", "Label3", "Created_To"},
      {12, "Created From", "Created To", "Invalid creation date range.", error, "create_from", "create_to"});
  row({"Label8", "Closed_From", "Label4", "Closed_To"},
      {13, "Closed From", "Closed To", "Invalid closed date range.", error, "closed_from", "closed_to"});
  row({"Label9", "Archive_From", "Label10", "Archive_To"},
      {14, "Archive From", "Archive To", "Invalid archive date range.", error, "archive_from", "archive_to"});
  row({"Label14", "EvDate1_From", "Label11", "EvDate1_To"},
      {21, "Event Date 1 From", "Event Date 1 To", "Invalid Event1 Date range.", error, "evdate1_from", "evdate1_to"});
  row({"Label15", "EvDate2_From", "Label12", "EvDate2_To"},
      {22, "Event Date 2 From", "Event Date 2 To", "Invalid Event2 Date range.", error, "evdate2_from", "evdate2_to"});
  row({"Label16", "ActiveUNT_From", "Label17", "ActiveUNT_To"},
      {24, "Active Until From", "Active Until To", "Invalid Active Until Date range.", forms::vbInformation,
       "activeunt_from", "activeunt_to"});
  FinishDateRows();
  AddRecordChoices(*Frame3, 5200, 1340, "OptVitalNO");
  AddSortFrame(120, 4320, kFolderPhraseFormNumber);

  list = Add<forms::CommandButton>("list");
  list->SetCaption("&OK");
  list->Move(5800, 4560, 1250, 375);
  cancel2 = Add<forms::CommandButton>("cancel2");
  cancel2->SetCaption("&Cancel");
  cancel2->Move(7220, 4560, 1250, 375);

  OK->Click.Connect([this] { OK_Click(); });
  cancel->Click.Connect([this] { cancel_Click(); });
  cancel2->Click.Connect([this] { cancel2_Click(); });
  list->Click.Connect([this] { list_Click(); });
  CMD_THES->Click.Connect([this] { CMD_THES_Click(); });
  for (forms::Control* control : std::initializer_list<forms::Control*>{Frame2, Frame3, cancel2, list})
    ShowsFormName(*control);
}

void FilePhraseSearch::Form_Load() {
  app::FocusHooks().HookForm(*this);
  SetMenuEntry("global", false);
  app::CascadeChildForm(*this, 0);
  AdoptConnection();
  // The keyword picker is another subsystem's: without it there is nothing to pick from.
  CMD_THES->SetEnabled(app::FormAvailable(kTermPicker));
  // A false return ends loading here. Work that Form_Unload undoes, such as hooking the form and
  // switching off the menu entry, therefore has to stay above this line.
  if (!OpenWordIndex()) return;
  dates_->SetMasks();
  const auto& captions = core::FileCaptions;
  core::SizeControlToCaption(captions.at(16), *Label5, *this);
  core::SizeControlToCaption(captions.at(18), *Label6, *this);
  dates_->SetCaptions(captions, *this);
  if (app::SearchMenu* main = app::MainWindow()) core::ShowHourglass(*main);
  Label13->SetForeColor(forms::kColourWindowText);
  Frame2->SetVisible(false);
  list->SetVisible(false);
  cancel2->SetVisible(false);
  ResetCodeLists();
  // The sort choices are filled before the remembered one is restored, so that there are entries
  // to choose from. Form_Unload saves the choice again.
  sort_->Fill(captions, {0, 3, 12, 24, 14, 21, 22});
  sort_->Restore();
  if (app::SearchMenu* main = app::MainWindow()) core::ShowDefaultPointer(*main);
}

void FilePhraseSearch::Form_Activate() {
  ApplyConnection();
  // Text1 is disabled during the restriction stage, so coming back to the form then does not try
  // to pull the focus out of the restrictions.
  if (Text1->Enabled()) Text1->SetFocus();
}

void FilePhraseSearch::Form_QueryUnload(int&, int) { CloseTermPicker(); }

void FilePhraseSearch::Form_Unload(int&) {
  app::FocusHooks().UnHookForm(*this);
  sort_->Save();
  GiveBackMenuEntries();
}

// Goes back from the restrictions without clearing the phrase, so the user can amend it and search
// again. The default and cancel roles move back to OK and cancel, because Enter and Escape must
// act on the pair of buttons that is visible.
void FilePhraseSearch::ShowPhraseStage() {
  Frame2->SetVisible(false);
  Frame4->SetVisible(false);
  list->SetVisible(false);
  cancel2->SetVisible(false);
  list->SetDefault(false);
  cancel2->SetCancel(false);
  Text1->SetEnabled(true);
  for (forms::CommandButton* button : {OK, cancel, CMD_THES}) button->SetVisible(true);
  OK->SetEnabled(true);
  cancel->SetEnabled(true);
  // The loop above only makes the button visible; whether it can be used depends on the picker
  // form, as in Form_Load.
  CMD_THES->SetEnabled(app::FormAvailable(kTermPicker));
  OK->SetDefault(true);
  cancel->SetCancel(true);
  SetStageSize(kFolderPhraseStageHeight, kFolderPhraseWidth);
  Label13->SetForeColor(forms::kColourWindowText);
  Label13->SetCaption("Enter phrase to be searched for in the file's " + core::FileCaptions.at(7) + " and " +
                      core::FileCaptions.at(3));
  Text1->SetFocus();
}

void FilePhraseSearch::ShowRestrictionStage(int32_t estimate) {
  // The phrase is frozen from here on, because list_Click reads Text1 again for the results form
  // and must pass the phrase that the estimate was made for.
  Text1->SetEnabled(false);
  OK->SetDefault(false);
  cancel->SetCancel(false);
  for (forms::CommandButton* button : {OK, cancel, CMD_THES}) {
    button->SetEnabled(false);
    button->SetVisible(false);
  }
  Frame2->SetVisible(true);
  Frame3->SetEnabled(true);
  Frame4->SetVisible(true);
  for (forms::CommandButton* button : {list, cancel2}) {
    button->SetVisible(true);
    button->SetEnabled(true);
  }
  list->SetDefault(true);
  cancel2->SetCancel(true);
  SetStageSize(kFolderPhraseRestrictionHeight);
  Label13->SetForeColor(forms::kColourWindowText);
  Label13->SetCaption("Estimate of  " + std::to_string(estimate) + "  records matched the search criteria");
  FindControl("Disposition")->SetFocus();
}

// Ends the hourglass before the message appears, so the user does not answer it under a busy
// pointer. It does not end the caller, which has to return by itself.
void FilePhraseSearch::StopSearch(const std::string& message, int icon) {
  core::ShowDefaultPointer(*this);
  Message(message, icon);
}

// Takes the phrase through blank check, options, query, search and estimate in that order, and
// each step depends on the one before. Failed options close the form; the later failures leave it
// in the phrase stage for another try.
void FilePhraseSearch::OK_Click() {
  if (core::IsBlank(Text1->Text())) {
    Message("Enter the phrase to be searched for.", forms::vbCritical);
    Text1->SetFocus();
    return;
  }
  core::ShowHourglass(*this);
  SearchOptions options;
  if (const int16_t erc = ReadSearchOptions(core::CONF_file_index_size, options); erc != 0) {
    StopSearch(SearchOptionsNotRead(erc), 0);
    cancel_Click();
    return;
  }
  StartQuery(options);
  // The form is locked just for the search call and unlocked before the result is looked at, so
  // none of the returns below can leave it locked.
  app::LockFormDuringSearch(*this, -1);
  int16_t r = SearchPhraseLine(*this, Text1->Text(), kFolderGroup);
  app::LockFormDuringSearch(*this, 0);
  if (r == -3) {
    StopSearch("Indexing engine is not open.", forms::vbCritical);
    return;
  }
  if (r != 0) {
    StopSearch("Index search failure on 1st search line. Erc " + std::to_string(r), 0);
    return;
  }
  int32_t estimate = 0;
  r = EstimateMatches(estimate);
  // A nonzero code here is reported as a phrase without significant words, which is a different
  // case from a search that worked and matched nothing. Both put the user back in the phrase
  // field.
  if (r != 0) {
    StopSearch("No significant words in request.", forms::vbCritical);
    Text1->SetFocus();
  } else if (estimate != 0) {
    ShowRestrictionStage(estimate);
    // The other search forms are closed only once there is something to restrict; a failed or
    // empty search leaves them open. The word search form, sdk0, is among them and names pdk0 in
    // its own list.
    UnloadForms({"PBK0", "pak0", "sboc", "sak0", "sdk0"});
    core::ShowDefaultPointer(*this);
  } else {
    StopSearch("No record was found with matching phrase.", forms::vbCritical);
    Text1->SetFocus();
  }
}

void FilePhraseSearch::cancel_Click() { Unload(); }

void FilePhraseSearch::cancel2_Click() { ShowPhraseStage(); }

void FilePhraseSearch::list_Click() {
  HandOff(*list, "PDK0", "sdl0", "File Folder phrase search results", true, {{"text1", Text1->Text()}});
}

void FilePhraseSearch::CMD_THES_Click() {
  core::ShowHourglass(*this);
  try {
    // Nothing is inserted unless PickTerm reports a choice. Bare leaves no blank behind a term
    // added at the end: with "tax " in the box, picking "law" gives "tax law". The focus returns
    // to the field either way.
    if (PickTerm()) InsertKeyword(*keyword_target_, core::PickedValue, TermAtEnd::Bare);
    keyword_target_->SetFocus();
    core::ShowDefaultPointer(*this);
  } catch (const std::exception& error) {
    core::ShowDefaultPointer(*this);
    core::ReportRunTimeError("PDK0", "CMD_THES", app::ErrorInfo(error));
  }
}

}  // namespace brev::wordsearch
