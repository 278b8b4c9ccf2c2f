/*
 * Searches file folders by one or two lines of words, then narrows the result by restrictions in
 * the same window. The search stage runs through the shared pair routines, which learn from
 * stages_ which controls, heights and width belong to this form and call back into it for what is
 * special here. ShowRestrictionStage then has LayoutRestrictionFrame stack the restriction rows,
 * and list_Click passes the criteria and the searched words to the results form. CMD_THES is not
 * part of stages_, so the form switches it itself at each change of stage.
 */
#include "wordsearch/file_word_search.h"

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "app/search_menu.h"
#include "core/cascader.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/form_helpers.h"
#include "core/list_fillers.h"
#include "core/pick_values.h"
#include "core/record_layer.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/colour.h"
#include "forms/forms_collection.h"
#include "forms/ui_services.h"
#include "wordsearch/keyword_insertion.h"
#include "field_groups.h"

namespace brev::wordsearch {

namespace {

// The restriction height has to hold Frame2, which ends at 1580 + 5920 = 7500.
constexpr int kFolderWordWidth = 8600, kFolderWordSearchHeight = 2700, kFolderWordRestrictionHeight = 7900;
constexpr int16_t kFolderWordFormNumber = 777;
// Position in core::FileHideFlags of the entry that, when it is "Y", hides the three record
// category rows.
constexpr int kFolderWordRecordCategoryFlag = 15;
// The captions as wide as their longest configured one ("Active Until Date
// from"), the fields right of them, ending where the frame's rows end.
constexpr int kCaptionLeft = 120, kCaptionWidth = 1620, kFieldLeft = 1770, kFieldsRight = 6760, kListHeight = 300,
              kDateHeight = 255;

}  // namespace

FileWordSearch::FileWordSearch()
    : WordSearchForm("sdk0", "f_text_search", "Search by File Folder  description and title words") {
  Move(0, 0, kFolderWordWidth, kFolderWordSearchHeight);
  Label13 = Add<forms::Label>("Label13");
  Label13->Move(120, 60, 8300, 255);
  Frame1 = Add<forms::Frame>("Frame1");
  Frame1->SetCaption("Enter the words to be searched for in the file's description and title");
  Frame1->Move(120, 330, 6880, 1250);
  Text1 = Add<forms::TextBox>("Text1", forms::In(*Frame1));
  Text1->Move(120, 240, 6640, 300);
  join_ = AddJoinOptions(*Frame1, 120, 580, {"Option1", "Option2", "Option3"});
  AddSynonymQuestion(3150, 900, "Label4", "Use synonym dictionary?", "Option4", "Option5");
  Text2 = Add<forms::TextBox>("Text2", forms::In(*Frame1));
  Text2->Move(120, 880, 6640, 300);
  keyword_target_ = Text1;

  ok = Add<forms::CommandButton>("ok");
  ok->SetCaption("&OK");
  ok->Move(7150, 400, 1300, 375);
  cancel = Add<forms::CommandButton>("cancel");
  cancel->SetCaption("&Cancel");
  cancel->Move(7150, 850, 1300, 375);
  CMD_THES = Add<forms::CommandButton>("CMD_THES");
  CMD_THES->SetCaption("&Keywords");
  CMD_THES->Move(7150, 1300, 1300, 375);
  // This button takes the same place as CMD_THES, at 7150, 1300, so only one of the two may be
  // visible in either stage.
  list = Add<forms::CommandButton>("list");
  list->SetCaption("&OK");
  list->Move(7150, 1300, 1300, 375);

  Frame2 = Add<forms::Frame>("Frame2");
  Frame2->Move(120, 1580, 6880, 5920);
  Frame3 = Add<forms::Frame>("Frame3", forms::In(*Frame2));
  Frame3->Move(0, 0, 6880, 5920);
  // Adds a code row and then overrides its placing so that captions and fields line up in two
  // columns; a field is 6760 - 1770 = 4990 wide. The top of 0 is provisional, as it is for the
  // other restriction rows, because LayoutRestrictionFrame sets the real one.
  auto code_row = [&](const char* label, const char* caption, const char* shown, const char* codes,
                      CodeSource source, const char* result) {
    forms::Label* row = AddCodeRow(*Frame3, 0, label, shown, codes, std::move(source), result);
    row->SetCaption(caption);
    row->Move(kCaptionLeft, 0, kCaptionWidth, 255);
    FindControl(shown)->Move(kFieldLeft, 0, kFieldsRight - kFieldLeft, kListHeight);
    return row;
  };
  Label5 = code_row("Label5", "Disposition", "Disposition", "disposition_names", CodeTypeSource('D', Withheld::Codes),
                    "disposition");
  Label6 = code_row("Label6", "Department", "Department", "Department_names", DepartmentSource(Withheld::Departments),
                    "department");
  Label17 = code_row("Label17", "Current Location", "CurLoc", "CurLoc_names", OfficerSource(), "CurLoc");
  Label18 = Add<forms::Label>("Label18", forms::In(*Frame3));
  Label18->SetCaption("Record Category ID");
  Label18->Move(kCaptionLeft, 0, kCaptionWidth, 255);
  txtRecordCategory = Add<forms::TextBox>("txtRecordCategory", forms::In(*Frame3));
  txtRecordCategory->SetFontName(kListFont);
  txtRecordCategory->SetFontSize(kListFontSize);
  // The box ends at 6260 and the button beside it runs from 6320 to 6740, which is also where the
  // RC Name and RC Description boxes end.
  txtRecordCategory->Move(kFieldLeft, 0, 6260 - kFieldLeft, 288);
  cmdRecordCategory = Add<forms::CommandButton>("cmdRecordCategory", forms::In(*Frame3));
  cmdRecordCategory->SetCaption("...");
  cmdRecordCategory->Move(6320, 0, 420, 288);
  // Holds on to both controls, so they have to be created first.
  category_ = std::make_unique<RecordCategoryBox>(*txtRecordCategory, *cmdRecordCategory);
  // These tables hold the addresses of the member pointers, so the loop sets Label19, Label20,
  // txtRCname and txtRCdesc themselves and not copies of them.
  forms::Label** operator_labels[] = {&Label19, &Label20};
  const char* operator_captions[] = {"RC Name", "RC Description"};
  const char* operator_boxes[] = {"txtRCname", "txtRCdesc"};
  forms::TextBox** boxes[] = {&txtRCname, &txtRCdesc};
  for (int i = 0; i < 2; ++i) {
    *operator_labels[i] = Add<forms::Label>(i == 0 ? "Label19" : "Label20", forms::In(*Frame3));
    (*operator_labels[i])->SetCaption(operator_captions[i]);
    (*operator_labels[i])->Move(kCaptionLeft, 0, kCaptionWidth, 255);
    cboOperator[i] = Add<forms::ComboBox>("cboOperator", forms::Member(i, Frame3));
    cboOperator[i]->SetStyle(forms::vbComboDropdownList);
    cboOperator[i]->Move(kFieldLeft, 0, 1400, kListHeight);
    // The order matters: list_Click goes by the index, with 0 for no condition, 1 for equals and 2
    // for contains.
    for (const char* entry : {" ", "Equals To", "Contains"}) cboOperator[i]->AddItem(entry);
    *boxes[i] = Add<forms::TextBox>(operator_boxes[i], forms::In(*Frame3));
    (*boxes[i])->Move(kFieldLeft + 1480, 0, kFieldsRight - 20 - kFieldLeft - 1480, kListHeight);
  }
  Label21 = code_row("Label21", "User Code 1", "UserCode1", "UserCode1_names", CodeTypeSource('1', Withheld::Codes),
                     "UserCode1");
  Label22 = code_row("Label22", "User Code 2", "UserCode2", "UserCode2_names", CodeTypeSource('2', Withheld::Codes),
                     "UserCode2");
  Label23 = code_row("Label23", "User Code 3", "UserCode3", "UserCode3_names", CodeTypeSource('3', Withheld::Codes),
                     "UserCode3");
  const int error = forms::vbCritical;
  // The first four pairs share the name Label10 for their second caption and are told apart by
  // index 0 to 3. The last two have names of their own and pass no index. Tops are 0 here and are
  // set when the stage is laid out.
  auto date_row = [&](DateRowNames names, std::optional<int> to_index, DatePairSpec spec) {
    names.to_index = to_index;
    AddDateRow(*Frame3, 0, names, spec);
  };
  // The pairs in the order the stage compares them.
  date_row({"Label7", "Created_From", "Label10", "Created_To"}, 0,
           {12, "Created From", "Created To", "Invalid creation date range.", error, "create_from", "create_to"});
  date_row({"Label14", "EvDate1_from", "Label10", "EvDate1_To"}, 1,
           {21, "Event Date 1 From", "Event Date 1 To", "Invalid Event1 Date range.", error, "evdate1_from",
            "evdate1_to"});
  date_row({"Label15", "EvDate2_From", "Label10", "EvDate2_To"}, 2,
           {22, "Event Date 2 From", "Event Date 2 To", "Invalid Event2 Date range.", error, "evdate2_from",
            "evdate2_to"});
  date_row({"Label16", "ActiveUNT_From", "Label10", "ActiveUNT_To"}, 3,
           {24, "Active Until From", "Active Until To", "Invalid Active Until Date range.", error, "activeunt_from",
            "activeunt_to"});
  date_row({"Label8", "Closed_From", "Label11", "Closed_To"}, {},
           {13, "Closed From", "Closed To", "Invalid closed date range.", error, "closed_from", "closed_to"});
  date_row({"Label9", "Archive_From", "Label12", "Archive_to"}, {},
           {14, "Archive From", "Archive To", "Invalid archive date range.", error, "archive_from", "archive_to"});
  // Comes after the sixth row. The check order set below names pairs by their position as added, 4
  // being Closed and 5 Archived, so inserting or moving a row means revising those numbers too.
  FinishDateRows();
  // The boxes are checked Created, Closed, Archived, then the event and active-until dates.
  dates_->SetCheckOrder({0, 4, 5, 1, 2, 3});
  // Replaces the placing that AddDateRow gave, to fit this form's columns: the first date starts
  // at 1770, the second caption at 3110 and the second date at 3470.
  for (const DatePair& pair : dates_->Pairs()) {
    pair.caption->Move(kCaptionLeft, 0, kCaptionWidth, 255);
    pair.from->Move(kFieldLeft, 0, 1250, kDateHeight);
    pair.to_caption->Move(kFieldLeft + 1340, 0, 300, 255);
    pair.to->Move(kFieldLeft + 1700, 0, 1250, kDateHeight);
  }
  AddRecordChoices(*Frame3, 120, 0, "OptVitalNO");
  fraPermanent->Move(3200, 0, fraPermanent->Width(), fraPermanent->Height());
  AddSortFrame(7100, 1800, kFolderWordFormNumber);
  // The sort frame is fitted into the narrow column right of Frame2, which ends at 7000. Its
  // controls are at most 1320 wide to stay within the frame's 1440.
  Frame4->Move(7060, 1820, 1440, 1500);
  SortCombo->Move(60, 260, 1320, 315);
  Ascending->Move(60, 700, 1300, 255);
  Descending->Move(60, 1020, 1300, 255);

  ok->Click.Connect([this] { OK_Click(); });
  cancel->Click.Connect([this] { cancel_Click(); });
  list->Click.Connect([this] { list_Click(); });
  CMD_THES->Click.Connect([this] { CMD_THES_Click(); });
  for (forms::TextBox* box : {Text1, Text2}) {
    box->DragDrop.Connect([box](forms::Control& Source, int, int) { core::CleanTabbedText(*box, Source); });
    // Clicking CMD_THES takes the focus away from the text box, so the box last left is remembered
    // here as the place for the picked term.
    box->LostFocus.Connect([this, box] { keyword_target_ = box; });
  }
  for (forms::Control* control : std::initializer_list<forms::Control*>{Frame2, Frame3}) ShowsFormName(*control);
  // Filled by position, so the order has to follow the members of the structure. It comes last
  // because the controls it refers to must exist by then.
  stages_ = {Label13,
             Frame2,
             Text1,
             Text2,
             join_,
             ok,
             cancel,
             list,
             kFolderWordSearchHeight,
             kFolderWordRestrictionHeight,
             kFolderWordWidth};
}

void FileWordSearch::Form_Load() {
  app::FocusHooks().HookForm(*this);
  SetMenuEntry("global", false);
  keyword_target_ = Text1;
  AdoptConnection();
  if (!OpenWordIndex()) return;
  // Keeps the position but goes back to the search stage's size before the form is cascaded.
  Move(Left(), Top(), kFolderWordWidth, kFolderWordSearchHeight);
  app::CascadeChildForm(*this, 0);
  dates_->SetMasks();
  const auto& captions = core::FileCaptions;
  const std::pair<forms::Label*, int> labels[] = {{Label5, 16}, {Label6, 18}, {Label21, 26}, {Label22, 27},
                                                 {Label23, 28}};
  for (const auto& [label, entry] : labels) core::SizeControlToCaption(captions.at(entry), *label, *this);
  dates_->SetCaptions(captions, *this);
  // These are starting values; ApplySynonymDefault comes after them so that its setting is the one
  // that stands.
  join_[0]->SetValue(true);
  synonyms_yes_->SetValue(true);
  list->SetDefault(false);
  ok->SetDefault(true);
  ApplySynonymDefault();
  if (app::SearchMenu* main = app::MainWindow()) core::ShowHourglass(*main);
  SetCaption("Search by " + captions.at(0) + "'s " + captions.at(7) + " and " + captions.at(3));
  Label13->SetForeColor(forms::kColourWindowText);
  Frame2->SetVisible(false);
  Frame4->SetVisible(false);
  list->SetVisible(false);
  ok->SetDefault(true);
  ResetCodeLists();
  category_->Reset();
  CMD_THES->SetEnabled(app::FormAvailable(kTermPicker));
  sort_->Fill(captions, {0, 3, 12, 24, 14, 21, 22});
  sort_->Restore();
  if (app::SearchMenu* main = app::MainWindow()) core::ShowDefaultPointer(*main);
}

void FileWordSearch::Form_Activate() {
  ApplyConnection();
  core::TraceMsg("SDK0 test4");
  if (Text1->Enabled()) Text1->SetFocus();
}

void FileWordSearch::Form_QueryUnload(int&, int) { CloseTermPicker(); }

void FileWordSearch::Form_Unload(int&) {
  app::FocusHooks().UnHookForm(*this);
  sort_->Save();
  GiveBackMenuEntries();
}

// Brings CMD_THES back after the shared routine has switched the other controls, and enables it
// only if the picker form is available.
void FileWordSearch::ReturnToSearchStage() {
  ShowPairSearchStage(stages_, "");
  CMD_THES->SetVisible(true);
  CMD_THES->SetEnabled(app::FormAvailable(kTermPicker));
}

void FileWordSearch::ShowRestrictionStage(int32_t estimate) {
  CMD_THES->SetVisible(false);
  ShowPairRestrictionStage(stages_, estimate, *Frame3);
  CMD_THES->SetEnabled(false);
  // The size is tested first because the list of flags may be shorter than 16 entries; without an
  // entry 15 the record category rows are shown.
  LayoutRestrictionFrame(core::FileHideFlags.size() > kFolderWordRecordCategoryFlag &&
                         core::SameText(core::FileHideFlags[kFolderWordRecordCategoryFlag], "Y"));
  // The focus is set after the layout, which decides whether the field is visible at all.
  if (forms::Control* disposition = FindControl("Disposition"); disposition->Visible()) disposition->SetFocus();
}

// Stacks nine field rows and the six date rows from top to bottom, leaving no gap where the record
// category rows are hidden, so 12 of the 15 remain in that case. The cascader knows just one
// caption and one field per row; whatever else stands in a row is shown, hidden and moved here by
// hand, after the cascader has placed the rows.
void FileWordSearch::LayoutRestrictionFrame(bool hideRecordCategory) {
  auto field = [this](const char* name) { return FindControl(name); };
  std::vector<core::CascadePair> rows = {
      {Label5, field("Disposition"), false},
      {Label6, field("Department"), false},
      {Label17, field("CurLoc"), false},
      {Label18, txtRecordCategory, hideRecordCategory},
      {Label19, cboOperator[0], hideRecordCategory},
      {Label20, cboOperator[1], hideRecordCategory},
      {Label21, field("UserCode1"), false},
      {Label22, field("UserCode2"), false},
      {Label23, field("UserCode3"), false},
  };
  // The date rows in the order they are shown: Created, Event Date 1 and 2,
  // Active Until, Closed, Archived (the order of the pairs).
  for (const DatePair& pair : dates_->Pairs()) rows.push_back({pair.caption, pair.from, false});
  for (forms::Control* companion : std::initializer_list<forms::Control*>{cmdRecordCategory, txtRCname, txtRCdesc})
    companion->SetVisible(!hideRecordCategory);
  // The record category conditions start afresh each time the stage is shown, so nothing from an
  // earlier search is sent along, even when the rows are hidden. The tag is what list_Click passes
  // as RCid.
  cboOperator[0]->SetListIndex(0);
  cboOperator[1]->SetListIndex(0);
  txtRecordCategory->SetTag("*ALL");
  txtRCdesc->SetText("");
  txtRCname->SetText("");

  core::clsCascader cascader;
  cascader.setForm(*this);
  // With three rows fewer, the stack starts lower in the frame.
  cascader.setTopBoundary(hideRecordCategory ? 600 : 320);
  cascader.setFieldsAndCaptions(rows);
  cascader.hideAllFieldsAndCaptions();
  cascader.placeFieldsAndCaptions();
  const int bottom = static_cast<int>(cascader.getBottomBoundary());
  // Both choice frames sit 60 below the last placed row, so they move up when rows are hidden.
  frmVital->SetTop(bottom + 60);
  fraPermanent->SetTop(bottom + 60);
  cmdRecordCategory->SetTop(txtRecordCategory->Top());
  txtRCname->SetTop(cboOperator[0]->Top());
  txtRCdesc->SetTop(cboOperator[1]->Top());
  for (const DatePair& pair : dates_->Pairs()) {
    // The second caption and date follow the first date of their pair, whose visibility and top
    // are settled only once the cascader has run.
    const bool shown = pair.from->Visible();
    pair.to_caption->SetVisible(shown);
    pair.to->SetVisible(shown);
    if (shown) {
      pair.to_caption->SetTop(pair.from->Top());
      pair.to->SetTop(pair.from->Top());
    }
  }
}

// Hands the shared search routine what differs for folders: the field group, the source of the
// options, the ways to cancel or go on to the restrictions, and the other search forms to close,
// the phrase form pdk0 among them.
void FileWordSearch::OK_Click() {
  RunPairSearch(
      stages_, kFolderGroup,
      [](SearchOptions& options) { return ReadSearchOptions(core::CONF_file_index_size, options); },
      [this] { cancel_Click(); }, [this](int32_t count) { ShowRestrictionStage(count); },
      {"PBK0", "pak0", "sboc", "sak0", "pdk0"});
}

// There is one cancel button for both stages, so the shared routine is given the way back to the
// search stage as a callback.
void FileWordSearch::cancel_Click() {
  CancelPairStage(stages_, [this] { ReturnToSearchStage(); });
}

void FileWordSearch::list_Click() {
  auto operator_label = [](const char* name, forms::ComboBox& op, forms::TextBox& box) -> app::ResultLabel {
    const int index = op.ListIndex();
    // Covers both no selection, -1, and the blank entry, 0: the value is then sent empty even if
    // text was typed. With index 2 and "tax" in the box, the result is the value "tax" with the
    // label "Contains".
    if (index <= 0) return {name, "", std::string()};
    return {name, box.Text(), std::string(index == 1 ? "Equals" : "Contains")};
  };
  HandOffSpec spec{"SDK0", "sdl0", "File keywords search results"};
  spec.procedure = "list click";
  spec.parent = "W";
  spec.vital_restricts = false;
  spec.criteria = {{"RCid", txtRecordCategory->Tag(), {}},
                   operator_label("RCname", *cboOperator[0], *txtRCname),
                   operator_label("RCdesc", *cboOperator[1], *txtRCdesc)};
  spec.echo = PairEcho(stages_);
  HandOff(*list, spec);
}

void FileWordSearch::CMD_THES_Click() {
  core::ShowHourglass(*this);
  try {
    // The term goes to the box that last had the focus. At the end of a line that already ends in
    // a blank, another blank follows the term, ready for the next word: "tax " and "law" give "tax
    // law ".
    if (PickTerm()) InsertKeyword(*keyword_target_, core::PickedValue, TermAtEnd::WithTrailingBlank);
    keyword_target_->SetFocus();
    core::ShowDefaultPointer(*this);
  } catch (const std::exception& error) {
    core::ShowDefaultPointer(*this);
    core::ReportRunTimeError("SDK0", "CMD_THES", app::ErrorInfo(error));
  }
}

}  // namespace brev::wordsearch
