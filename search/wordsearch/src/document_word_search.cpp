/*
 * Runs a document keyword search in two stages within one window: up to two lines of words each
 * for the abstract and the author, then the restrictions by code, record category, date and record
 * kind. OK_Click refuses lines filled in the wrong order, packs the rest into line pairs and gives
 * them to the shared RunWordSearch, which calls back with the estimated count to open the second
 * stage. List_Click collects the words, join choices and category for the result form. ShowStage
 * switches both sets of controls from a single flag, so just one stage is usable at a time.
 */
#include "wordsearch/document_word_search.h"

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
#include "field_groups.h"
#include "message_box.h"

namespace brev::wordsearch {

namespace {

// The load height holds only until the first activation, when ReturnToSearchStage sets the search
// height. Each stage has its own height, as the restrictions need about twice the room.
constexpr int kDocWordWidth = 8760, kDocWordLoadHeight = 4000, kDocWordSearchHeight = 3800,
              kDocWordRestrictionHeight = 7900;
constexpr int16_t kDocWordFormNumber = 779;
// Position in the document hide flags that ShowRestrictionStage looks up.
constexpr int kDocWordRecordCategoryFlag = 27;
constexpr int kDocWordRowStep = 340, kDocWordFirstRow = 240;
// The restriction rows' captions, as wide as their longest ("Supplemental
// Markings"), and the boxes right of them.
constexpr int kDocWordCaptionWidth = 1740, kDocWordFieldLeft = 1920;

}  // namespace

DocumentWordSearch::DocumentWordSearch() : WordSearchForm("sak0", "d_text_search", "Document search by keywords") {
  Move(0, 0, kDocWordWidth, kDocWordLoadHeight);
  status_msg = Add<forms::Label>("status_msg");
  status_msg->Move(120, 60, 8400, 255);

  // Builds one frame with a line of words, the join choices and a second line, and fills the
  // form's members through the reference parameters. The first frame ends at 330 + 1250 = 1580,
  // just above the second at 1650.
  auto line_pair = [&](const char* frame, const char* caption, int top, const char* first, const char* second,
                       std::array<const char*, 3> options, forms::TextBox*& first_box, forms::TextBox*& second_box,
                       JoinOptions& join) {
    auto* box = Add<forms::Frame>(frame);
    box->SetCaption(caption);
    box->Move(120, top, 8400, 1250);
    first_box = Add<forms::TextBox>(first, forms::In(*box));
    first_box->Move(120, 240, 8160, 300);
    join = AddJoinOptions(*box, 120, 580, options);
    second_box = Add<forms::TextBox>(second, forms::In(*box));
    second_box->Move(120, 880, 8160, 300);
    return box;
  };
  Frame1 = line_pair("Frame1", "Words to be searched for in the document abstract", 330, "Text1", "Text2",
                     {"Option1", "Option2", "Option3"}, Text1, Text2, abstract_join_);
  Frame2 = line_pair("Frame2", "Words to be searched for in the author name", 1650, "Text3", "Text4",
                     {"Option4", "Option5", "Option6"}, Text3, Text4, author_join_);
  AddSynonymQuestion(120, 2990, "Label7", "Use the synonym dictionary?", "Option7", "Option8");

  ok = Add<forms::CommandButton>("ok");
  ok->SetCaption("&OK");
  ok->Move(5900, 2940, 1250, 375);
  Cancel = Add<forms::CommandButton>("Cancel");
  Cancel->SetCaption("&Cancel");
  Cancel->Move(7270, 2940, 1250, 375);

  Frame3 = Add<forms::Frame>("Frame3");
  Frame3->SetCaption("Additional restriction criteria");
  Frame3->Move(120, 330, 8400, 4500);
  int row = 0;
  // AddCodeRow gets a top of 0 because the label and the box are moved straight after. The row
  // counter places them: the first row is at 240, the third at 240 + 2 * 340 = 920. A row added
  // between others therefore pushes the later ones down by itself.
  auto code_row = [&](const char* label, const char* caption, const char* shown, const char* codes,
                      CodeSource source, const char* result) {
    forms::Label* added = AddCodeRow(*Frame3, 0, label, shown, codes, std::move(source), result);
    added->SetCaption(caption);
    const int top = kDocWordFirstRow + row++ * kDocWordRowStep;
    added->Move(120, top + 30, kDocWordCaptionWidth, 255);
    FindControl(shown)->Move(kDocWordFieldLeft, top, 4400 - kDocWordFieldLeft, 300);
    return added;
  };
  Label8 = code_row("Label8", "Author type", "author_tp", "author_tpnames", CodeTypeSource('A', Withheld::Codes),
                    "author_type");
  Label9 = code_row("Label9", "Document type", "doc_tp", "doc_tpnames", CodeTypeSource('G', Withheld::Codes),
                    "doc_type");
  code_row("Label17", "Current Location", "CurLoc", "CurLoc_names", OfficerSource(), "CurLoc");
  // For this row and the next three, the loader is given only the shown box, so no list of bare
  // codes is named and the code is cut from the text of the box.
  code_row("Label23", "Media Type", "cboMediaType", nullptr, LoadedCodeSource('M'), "MediaType");
  code_row("Label24", "Format", "cboFormat", nullptr, LoadedCodeSource('E'), "lblFormat");
  code_row("Label25", "Orig. Organisation", "cboOrigOrg", nullptr, LoadedCodeSource('O'), "OrigOrg");
  code_row("Label26", "Supplemental Markings", "cboSupplemental", nullptr, LoadedCodeSource('8'), "supplemental");
  // The one list that takes typing: its first 11 characters travel as they stand.
  static_cast<forms::ComboBox*>(FindControl("cboSupplemental"))->SetStyle(forms::vbComboDropdown);
  Label34 = code_row("Label34", "User Code 1", "UserCode1", "UserCode1_names", CodeTypeSource('4', Withheld::Codes),
                     "UserCode1");
  Label35 = code_row("Label35", "User Code 2", "UserCode2", "UserCode2_names", CodeTypeSource('5', Withheld::Codes),
                     "UserCode2");
  Label36 = code_row("Label36", "User Code 3", "UserCode3", "UserCode3_names", CodeTypeSource('6', Withheld::Codes),
                     "UserCode3");
  // Follows the ten code rows: 240 + 10 * 340 = 3640. One more code row moves the category down
  // too, and the frame's height of 4500 sets the limit.
  const int category_top = kDocWordFirstRow + row * kDocWordRowStep;
  Label31 = Add<forms::Label>("Label31", forms::In(*Frame3));
  Label31->SetCaption("Record Category ID");
  Label31->Move(120, category_top + 30, kDocWordCaptionWidth, 255);
  txtRecordCategory = Add<forms::TextBox>("txtRecordCategory", forms::In(*Frame3));
  txtRecordCategory->SetFontName(kListFont);
  txtRecordCategory->SetFontSize(kListFontSize);
  txtRecordCategory->Move(kDocWordFieldLeft, category_top, 3960 - kDocWordFieldLeft, 288);
  cmdRecordCategory = Add<forms::CommandButton>("cmdRecordCategory", forms::In(*Frame3));
  cmdRecordCategory->SetCaption("...");
  cmdRecordCategory->Move(3990, category_top, 400, 288);
  // Works on the text box and the button made just above, so it can only be created after them.
  category_ = std::make_unique<RecordCategoryBox>(*txtRecordCategory, *cmdRecordCategory);

  int date_row = 0;
  auto dates = [&](DateRowNames names, DatePairSpec spec) {
    // All the "to" labels share the name lblTo and are told apart by this index, 0 to 7 for the
    // eight rows.
    names.to_index = date_row;
    AddDateRow(*Frame3, 0, names, spec);
    ++date_row;
  };
  const int plain = 0;
  dates({"Label10", "Dated_From", "lblTo", "Dated_To"},
        {17, "Dated From", "Dated To", "Invalid document date range", plain, "date_from", "date_to"});
  dates({"Label11", "Received_From", "lblTo", "Received_To"},
        {18, "Received From", "Received To", "Invalid received date range", plain, "received_from", "received_to"});
  dates({"Label12", "Sent_From", "lblTo", "Sent_To"},
        {20, "Date Sent From", "Date Sent To", "Invalid sent date range", plain, "sent_from", "sent_to"});
  dates({"Label20", "EvDate1_From", "lblTo", "EvDate1_To"},
        {25, "Event Date 1 From", "Event Date 1 To", "Invalid Event1 Date range", plain, "evdate1_from",
         "evdate1_to"});
  dates({"Label19", "EvDate2_From", "lblTo", "EvDate2_To"},
        {26, "Event Date 2 From", "Event Date 2 To", "Invalid Event2 Date range.", plain, "evdate2_from",
         "evdate2_to"});
  dates({"Label16", "ActiveUNT_From", "lblTo", "ActiveUNT_To"},
        {29, "Active Until Date From", "Active Until Date To", "Invalid Active Until Date range", plain,
         "activeunt_from", "activeunt_to"});
  dates({"Label22", "Archive_From", "lblTo", "Archive_To"},
        {27, "Archive From", "Archive To", "Invalid archive date range", plain, "archive_from", "archive_to"});
  // The publication dates are checked by the stage only, not on leaving a box.
  dates({"Label37", "Publication_From", "lblTo", "Publication_To"},
        {-1, "Published From", "Published To", "Invalid publication date range", plain, "Publication_From",
         "Publication_To", false});
  FinishDateRows();
  int top = kDocWordFirstRow;
  // The rows were added with a top of 0 and get their places here, in the order they were added,
  // level with the code rows on the left because both use the same first row and step.
  for (const DatePair& pair : dates_->Pairs()) {
    pair.caption->Move(4500, top + 30, 1620, 255);
    pair.from->Move(6150, top, 1000, 255);
    pair.to_caption->Move(7170, top + 30, 200, 255);
    pair.to->Move(7380, top, 960, 255);
    top += kDocWordRowStep;
  }
  // The publication row has caption entry -1, which SetCaptions skips, so the text set here stays.
  // It is reached as the last pair: a date row added after it would get this caption instead.
  dates_->Pairs().back().caption->SetCaption("Publication Date");
  // After eight rows top is 240 + 8 * 340 = 2960, so the choices start at 3020 and the permanent
  // frame at 3660. Both move down with a further date row.
  AddRecordChoices(*Frame3, 4500, top + 60, "OptVitalNO");
  fraPermanent->Move(4500, top + 700, fraPermanent->Width(), fraPermanent->Height());
  AddSortFrame(120, 4900, kDocWordFormNumber);

  List = Add<forms::CommandButton>("List");
  List->SetCaption("&OK");
  List->Move(5900, 5000, 1250, 375);
  goback = Add<forms::CommandButton>("goback");
  goback->SetCaption("&Cancel");
  goback->Move(7270, 5000, 1250, 375);

  ok->Click.Connect([this] { OK_Click(); });
  Cancel->Click.Connect([this] { Cancel_Click(); });
  goback->Click.Connect([this] { goback_Click(); });
  List->Click.Connect([this] { List_Click(); });
  for (forms::TextBox* box : {Text1, Text2, Text3, Text4})
    box->DragDrop.Connect([box](forms::Control& Source, int, int) { core::CleanTabbedText(*box, Source); });
  for (forms::Control* control :
       std::initializer_list<forms::Control*>{Frame3, Cancel, goback, List, ok, Text1, Text2})
    ShowsFormName(*control);
}

void DocumentWordSearch::Form_Load() {
  app::FocusHooks().HookForm(*this);
  SetMenuEntry("global", false);
  AdoptConnection();
  // Stops before the captions, lists and sort choices are set up if the word index cannot be
  // opened.
  if (!OpenWordIndex()) return;
  Move(Left(), Top(), kDocWordWidth, kDocWordLoadHeight);
  app::CascadeChildForm(*this, 0);
  // The publication boxes too: their order is the one the stage reads them in.
  dates_->SetMasks();
  const auto& captions = core::DocumentCaptions;
  // Pairs each label with its entry in the document captions. Rows not named here, such as the
  // current location, keep the text given in the constructor.
  const std::pair<forms::Label*, int> labels[] = {{Label8, 15}, {Label9, 14}, {Label34, 32}, {Label35, 33},
                                                 {Label36, 34}};
  for (const auto& [label, entry] : labels) core::SizeControlToCaption(captions.at(entry), *label, *this);
  dates_->SetCaptions(captions, *this);
  // The caption is put in as it stands: an entry "Title" gives "Words to be searched for in the
  // Title".
  Frame1->SetCaption("Words to be searched for in the " + captions.at(7));
  Frame2->SetCaption("Words to be searched for in the " + captions.at(5) + " name");
  ApplySynonymDefault();
  if (app::SearchMenu* main = app::MainWindow()) core::ShowHourglass(*main);
  abstract_join_[0]->SetValue(true);
  author_join_[0]->SetValue(true);
  Frame3->SetVisible(false);
  Frame4->SetVisible(false);
  List->SetVisible(false);
  goback->SetVisible(false);
  List->SetDefault(false);
  goback->SetCancel(false);
  ResetCodeLists();
  category_->Reset();
  sort_->Fill(captions, {1, 0, 5, 17, 18, 29, 27, 25, 26});
  sort_->Restore();
  if (app::SearchMenu* main = app::MainWindow()) core::ShowDefaultPointer(*main);
  // Makes the next Form_Activate show the search stage and set the focus; further activations
  // leave the stage alone.
  first_activation_ = true;
}

void DocumentWordSearch::Form_Activate() {
  ApplyConnection();
  if (first_activation_) {
    first_activation_ = false;
    ReturnToSearchStage();
  }
}

void DocumentWordSearch::Form_Unload(int&) {
  app::FocusHooks().UnHookForm(*this);
  sort_->Save();
  GiveBackMenuEntries();
}

// Each control of a stage must be in one of the two lists, which get opposite values. Enter and
// Esc follow the same flag, so they go to ok and Cancel or to List and goback.
void DocumentWordSearch::ShowStage(bool restriction_stage) {
  for (forms::Control* control : std::initializer_list<forms::Control*>{Frame1, Frame2, synonym_box_, synonym_question_,
                                                                        synonyms_yes_, synonyms_no_, ok, Cancel}) {
    control->SetVisible(!restriction_stage);
    control->SetEnabled(!restriction_stage);
  }
  for (forms::Control* control : std::initializer_list<forms::Control*>{Frame3, Frame4, List, goback}) {
    control->SetVisible(restriction_stage);
    control->SetEnabled(restriction_stage);
  }
  ok->SetDefault(!restriction_stage);
  Cancel->SetCancel(!restriction_stage);
  List->SetDefault(restriction_stage);
  goback->SetCancel(restriction_stage);
  status_msg->SetForeColor(forms::kColourWindowText);
}

// Used for the first activation and for goback. The lines of words are not cleared, so the user
// can change the last search.
void DocumentWordSearch::ReturnToSearchStage() {
  ShowStage(false);
  SetStageSize(kDocWordSearchHeight);
  status_msg->SetCaption("Enter words to be searched for in the document");
  // Applied anew on each return to this stage, unlike the join choices, which are set only in
  // Form_Load and so stay as the user left them.
  ApplySynonymDefault();
  Text1->SetFocus();
}

void DocumentWordSearch::ShowRestrictionStage() {
  ShowStage(true);
  SetStageSize(kDocWordRestrictionHeight);
  FindControl("author_tp")->SetFocus();
  // The size is tested first, so a table of 27 entries or fewer counts as not hidden instead of
  // being read past its end. The flag is looked up each time the stage opens.
  const bool hidden = core::DocumentHideFlags.size() > kDocWordRecordCategoryFlag &&
                      core::SameText(core::DocumentHideFlags[kDocWordRecordCategoryFlag], "Y");
  for (forms::Control* control : std::initializer_list<forms::Control*>{Label31, txtRecordCategory, cmdRecordCategory})
    control->SetVisible(!hidden);
}

void DocumentWordSearch::OK_Click() {
  core::ShowHourglass(*this);
  // Puts the pointer back before the message, since the hourglass is set before the checks. It
  // returns nothing, so "return refuse" just ends OK_Click.
  auto refuse = [&](const char* message, forms::TextBox& focus) {
    core::ShowDefaultPointer(*this);
    Message(message);
    focus.SetFocus();
  };
  const bool abstract = !core::IsBlank(Text1->Text());
  // The checks build on each other. A blank Text1 with a filled Text2 stops here; if both first
  // lines are blank, the next check answers, even when Text4 is filled. With only Text3 filled,
  // all three pass.
  if (!abstract && !core::IsBlank(Text2->Text()))
    return refuse("Malformed abstract search lines. First line must not be empty.", *Text1);
  if (!abstract && core::IsBlank(Text3->Text()))
    return refuse("First set of words must not be empty", *Text1);
  if (core::IsBlank(Text3->Text()) && !core::IsBlank(Text4->Text()))
    return refuse("Author search lines malformed.  First line must not be empty.", *Text3);
  // Holds one or two pairs, since the checks above rule out both first lines being blank. A pair
  // carries its own join choice and field group, and its second line may be blank.
  std::vector<LinePair> pairs;
  if (abstract) pairs.push_back({Text1, Text2, abstract_join_, kAbstractGroup});
  if (!core::Trim(Text3->Text()).empty()) pairs.push_back({Text3, Text4, author_join_, kAuthorGroup});
  // The box in the fourth place is the first line that was really filled: Text3 in a search by
  // author alone. The callback shows the restriction stage before it writes the count, and the
  // closing list names the other search forms but not this form's own "sak0".
  RunWordSearch({[](SearchOptions& options) { return ReadSearchOptions(core::CONF_doc_index_size, options); },
                 pairs,
                 Text1,
                 abstract ? Text1 : Text3,
                 [this] { Cancel_Click(); },
                 [this](int32_t count) {
                   ShowRestrictionStage();
                   status_msg->SetCaption("An estimate of  " + std::to_string(count) +
                                          "  documents matched the search criteria");
                 },
                 {"PBK0", "pak0", "sboc", "pdk0", "sdk0"}});
}

void DocumentWordSearch::Cancel_Click() { Unload(); }

void DocumentWordSearch::goback_Click() { ReturnToSearchStage(); }

void DocumentWordSearch::List_Click() {
  HandOffSpec spec{"SAK0", "sal0", "Document words search result"};
  spec.parent = "W";
  spec.vital_restricts = false;
  spec.permanent_first = true;
  // Taken from the Tag of the box, not from its text, and without trailing blanks. A change to how
  // the category box keeps its value must keep the Tag up to date.
  spec.criteria = {{"RecordCategory", core::TrimRight(txtRecordCategory->Tag()), {}}};
  spec.echo = {{"text1", Text1->Text(), {}}, {"text2", Text2->Text(), {}}, {"text3", Text3->Text(), {}},
               {"text4", Text4->Text(), {}}};
  // A choice is sent only if there is a number for it, so the receiver must allow for opt1, opt2
  // or opt3 being absent. They stand for the abstract join, the author join and the synonym
  // question.
  if (auto number = SelectedNumber({abstract_join_[0], abstract_join_[1], abstract_join_[2]}))
    spec.echo.push_back({"opt1", *number, {}});
  if (auto number = SelectedNumber({author_join_[0], author_join_[1], author_join_[2]}))
    spec.echo.push_back({"opt2", *number, {}});
  if (auto number = SynonymNumber()) spec.echo.push_back({"opt3", *number, {}});
  HandOff(*List, spec);
}

}  // namespace brev::wordsearch
