/*
 * Builds the restriction controls that phrase search forms share and turns their state into the
 * labels a result list is loaded with. The Add methods create the controls and keep hold of them
 * for later. FinishDateRows has to follow the last AddDateRow, because it moves the collected rows
 * into the DatePairs object that HandOff relies on. HandOff validates the boxes, gathers the
 * labels and passes them on; a refused box or date range stops it before the list is loaded.
 */
#include "wordsearch/phrase_search_form.h"

#include <algorithm>
#include <array>

#include "app/program_state.h"
#include "core/form_helpers.h"
#include "core/texts.h"

namespace brev::wordsearch {

namespace {
constexpr int kRowHeight = 300;
constexpr int kBoxWidth = 1250;

// The captions the date rows' labels carry as designed, until the load puts
// the configured ones in.
struct DesignedCaption {
  std::string_view forms;  // the forms' names, each followed by a blank
  std::string_view label;
  const char* caption;
};
// One label name can mean different things on different forms, so the form's name is part of the
// lookup: Label12 is "Date sent from" on pak0 but "Reply sent from" on sak0.
constexpr DesignedCaption kDesignedCaptions[] = {
    {"pak0 sak0 ", "Label10", "Dated from"},
    {"pak0 sak0 ", "Label11", "Received from"},
    {"pak0 ", "Label12", "Date sent from"},
    {"sak0 ", "Label12", "Reply sent from"},
    {"pak0 sak0 sboc PBK0 ", "Label20", "Event Date1"},
    {"pak0 sak0 sboc PBK0 ", "Label19", "Event Date 2"},
    {"pak0 ", "Label7", "Active Until"},
    {"sak0 pdk0 sdk0 sboc PBK0 ", "Label16", "Active Until"},
    {"pak0 sak0 ", "Label22", "Archived from"},
    {"pdk0 sdk0 sboc PBK0 ", "Label7", "Created from"},
    {"pdk0 sdk0 ", "Label8", "Closed from"},
    {"pdk0 sdk0 sboc PBK0 ", "Label9", "Archived from"},
    {"pdk0 sdk0 ", "Label14", "Event Date1"},
    {"pdk0 sdk0 ", "Label15", "Event Date 2"},
    {"sboc PBK0 ", "Label14", "Date Contents From from"},
    {"sboc PBK0 ", "Label21", "Date Contents To from"},
};

const char* DesignedDateCaption(const std::string& form, std::string_view label) {
  // The added blank stops a name from matching the front part of a longer one: "pak " is not found
  // in "pak0 sak0 ". A form and label without an entry get an empty caption.
  const std::string key = form + " ";
  for (const DesignedCaption& designed : kDesignedCaptions)
    if (designed.label == label && designed.forms.find(key) != std::string_view::npos) return designed.caption;
  return "";
}
}  // namespace

void PhraseSearchForm::AddDateRow(forms::Container& in, int top, DateRowNames names, DatePairSpec spec) {
  auto* caption = Add<forms::Label>(names.caption, forms::In(in));
  caption->SetCaption(DesignedDateCaption(Name(), names.caption));
  caption->Move(120, top + 30, 1800, 255);
  auto* from = Add<forms::MaskEdBox>(names.from, forms::In(in));
  from->Move(1980, top, kBoxWidth, kRowHeight);
  // A row with an index makes its "to" label a member of a control array, so that several rows can
  // use the same name for it.
  auto* to_caption = Add<forms::Label>(names.to_caption, names.to_index ? forms::Member(*names.to_index, &in)
                                                                        : forms::In(in));
  to_caption->SetCaption("to");
  to_caption->Move(3300, top + 30, 300, 255);
  auto* to = Add<forms::MaskEdBox>(names.to, forms::In(in));
  to->Move(3640, top, kBoxWidth, kRowHeight);
  date_rows_.push_back({spec, caption, from, to_caption, to});
}

void PhraseSearchForm::FinishDateRows() {
  dates_ = std::make_unique<DatePairs>(std::move(date_rows_));
  // After the box's own check: notes that leaving a box was refused.
  for (const DatePair& pair : dates_->Pairs())
    for (forms::MaskEdBox* box : {pair.from, pair.to})
      box->Validate.Connect([this](int& Cancel) { box_refused_ = box_refused_ || Cancel != 0; });
}

forms::Label* PhraseSearchForm::AddCodeRow(forms::Container& in, int top, const char* label, const char* shown,
                                           const char* codes, CodeSource source, const char* result_label) {
  auto* caption = Add<forms::Label>(label, forms::In(in));
  caption->Move(120, top + 30, 1800, 255);
  auto* list = Add<forms::ComboBox>(shown, forms::In(in));
  list->SetStyle(forms::vbComboDropdownList);
  list->SetFontName(kListFont);
  list->SetFontSize(kListFontSize);
  list->Move(1980, top, 6000, 315);
  // Stays null when the caller names no list for the codes, and CodeListBox is then built without
  // one.
  forms::ListBox* hidden = nullptr;
  if (codes != nullptr) {
    hidden = Add<forms::ListBox>(codes, forms::In(in));
    hidden->SetVisible(false);
  }
  auto box = std::make_unique<CodeListBox>(*list, hidden, std::move(source));
  code_lists_.push_back({caption, list, std::move(box), result_label});
  return caption;
}

void PhraseSearchForm::AddRecordChoices(forms::Container& in, int left, int top, const char* vital_no) {
  // Builds one frame with All, Yes and No at 120, 1020 and 1920, and starts it on All. The options
  // come as addresses of the form's own pointers, so the new buttons are stored straight into its
  // fields.
  auto group = [&](const char* frame, const char* caption, int at, std::array<const char*, 3> names,
                   std::array<forms::OptionButton**, 3> options) {
    auto* box = Add<forms::Frame>(frame, forms::In(in));
    box->SetCaption(caption);
    box->Move(left, at, 2900, 560);
    const char* captions[] = {"All", "Yes", "No"};
    for (int i = 0; i < 3; ++i) {
      *options[i] = Add<forms::OptionButton>(names[i], forms::In(*box));
      (*options[i])->SetCaption(captions[i]);
      (*options[i])->Move(120 + i * 900, 240, 800, 255);
    }
    (*options[0])->SetValue(true);
    return box;
  };
  // A null vital_no leaves out the whole vital group. HandOff recognises such a form by
  // OptVitalAll being null.
  if (vital_no != nullptr)
    frmVital = group("frmVital", "Vital Record", top, {"OptVitalAll", "OptVitalYes", vital_no},
                     {&OptVitalAll, &OptVitalYes, &OptVitalNo});
  // The offset is 560 for a frame plus a gap of 100, and it is the same when the vital group is
  // left out.
  fraPermanent = group("fraPermanent", "Permanent Record", top + 660, {"optPermAll", "optPermYes", "optPermNo"},
                       {&optPermAll, &optPermYes, &optPermNo});
}

void PhraseSearchForm::AddSortFrame(int left, int top, int16_t form_number) {
  Frame4 = Add<forms::Frame>("Frame4");
  Frame4->SetCaption("Sort Order");
  Frame4->Move(left, top, 5200, 720);
  SortCombo = Add<forms::ComboBox>("SortCombo", forms::In(*Frame4));
  // A list without typing: a typed text would select no position at all.
  SortCombo->SetStyle(forms::vbComboDropdownList);
  SortCombo->SetFontName(kListFont);
  SortCombo->SetFontSize(kListFontSize);
  SortCombo->Move(120, 280, 2900, 315);
  Ascending = Add<forms::OptionButton>("Ascending", forms::In(*Frame4));
  Ascending->SetCaption("Ascending");
  Ascending->Move(3200, 200, 1800, 255);
  Ascending->SetValue(true);
  Descending = Add<forms::OptionButton>("Descending", forms::In(*Frame4));
  Descending->SetCaption("Descending");
  Descending->Move(3200, 440, 1800, 255);
  // Built last, because SortChoice works on these three controls for as long as it lives.
  sort_ = std::make_unique<SortChoice>(form_number, *SortCombo, *Ascending, *Descending);
}

void PhraseSearchForm::ResetCodeLists() {
  for (CodeRow& row : code_lists_) row.box->Reset();
}

void PhraseSearchForm::ShowCodeListsForStage(bool restriction_stage) {
  for (CodeRow& row : code_lists_) {
    for (forms::Control* control : {static_cast<forms::Control*>(row.caption), static_cast<forms::Control*>(row.shown)}) {
      control->SetVisible(restriction_stage);
      control->SetEnabled(restriction_stage);
    }
  }
}

void PhraseSearchForm::HandOff(forms::CommandButton& ok, const char* module, const char* list, const char* caption,
                               bool permanent_first, const std::vector<std::pair<const char*, std::string>>& texts) {
  // This short form serves callers that need only echo texts and the order of the choices; the
  // rest of the spec keeps its defaults.
  HandOffSpec spec{module, list, caption};
  spec.permanent_first = permanent_first;
  for (const auto& [name, text] : texts) spec.echo.push_back({name, text, {}});
  HandOff(ok, spec);
}

void PhraseSearchForm::HandOff(forms::CommandButton& ok, const HandOffSpec& spec) {
  // Moving the focus to OK makes a date box that still holds it run its validation now. A refusal
  // arrives through the handler connected in FinishDateRows, so the flag is cleared first to keep
  // an earlier refusal from counting.
  box_refused_ = false;
  ok.SetFocus();
  if (box_refused_) return;
  if (!dates_->CheckBoxes()) return;
  // Starts false and is only raised by the steps below, so one narrowed code list is enough to
  // send DoRestriction as Y.
  bool restricted = false;
  std::vector<app::ResultLabel> dates;
  if (!dates_->ReadRanges(restricted, dates)) return;
  std::vector<app::ResultLabel> codes;
  for (CodeRow& row : code_lists_) {
    const std::string code = row.box->Code();
    // Every code other than *ALL restricts the list, an empty one included.
    if (!core::SameText(code, "*ALL")) restricted = true;
    codes.push_back({row.result_label, code, {}});
  }
  // The vital choice raises the flag only when the spec asks for it. The permanent choice is sent
  // as a label but does not raise the flag here.
  if (spec.vital_restricts && OptVitalAll != nullptr && !OptVitalAll->Value()) restricted = true;

  std::vector<app::ResultLabel> labels = {{"DoRestriction", restricted ? "Y" : "N", {}},
                                          {"SortField", sort_->SortField(), {}},
                                          {"Ascending", sort_->AscendingFlag(), {}}};
  labels.insert(labels.end(), dates.begin(), dates.end());
  labels.insert(labels.end(), codes.begin(), codes.end());
  labels.insert(labels.end(), spec.criteria.begin(), spec.criteria.end());
  // The two groups spell the same choices differently: All is *ALL for the vital record and empty
  // for the permanent one, while Yes is YES for the first and Y for the second.
  std::vector<app::ResultLabel> choices;
  if (OptVitalAll != nullptr)
    choices.push_back(
        {"VitalRecordType", OptVitalAll->Value() ? "*ALL" : OptVitalYes->Value() ? "YES" : "NO", {}});
  // No permanent choice selected at all: the label keeps what it holds.
  if (optPermAll->Value() || optPermYes->Value() || optPermNo->Value())
    choices.push_back({"PermanentRecord", optPermAll->Value() ? "" : optPermYes->Value() ? "Y" : "N", {}});
  // With both groups present this puts PermanentRecord ahead of VitalRecordType; with one label or
  // none it changes nothing.
  if (spec.permanent_first) std::reverse(choices.begin(), choices.end());
  labels.insert(labels.end(), choices.begin(), choices.end());
  labels.insert(labels.end(), spec.echo.begin(), spec.echo.end());
  labels.push_back({"parent", spec.parent, {}});
  try {
    // Runs inside the try, so that an error in the caller's preparation is reported in the same
    // way as one from loading the list.
    if (spec.before_load) spec.before_load();
    app::HandOffToResultList(*this, spec.list, labels, spec.caption);
  } catch (const std::exception& error) {
    // The pointer goes back to normal before the error is reported, and the exception does not
    // travel beyond this method.
    core::ShowDefaultPointer(*this);
    core::ReportRunTimeError(spec.module, spec.procedure, app::ErrorInfo(error));
  }
}

}  // namespace brev::wordsearch
