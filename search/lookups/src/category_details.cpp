/*
 * Shows one thesaurus term, read-only, in a modal dialog with its notes and its relations to other
 * terms. ReadTermDetails takes no argument, so the term has to be read by the caller before
 * ShowCategoryDetails. Form_Load then fills the fields and arranges the labels, lists and window
 * height by the term's type. A restricted term, an unknown type or a failed read closes the window
 * from within the load.
 */
#include "lookups/category_details.h"

#include "app/available_forms.h"
#include "app/failed_reads.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "core/form_helpers.h"
#include "core/help_contexts.h"
#include "core/rights.h"
#include "core/texts.h"
#include "lookups/category_pages.h"

namespace brev::lookups {

namespace {

constexpr int kDetailsWidth = 7600;
constexpr int kKeywordHeight = 4710, kDescriptorHeight = 4995, kForbiddenHeight = 4410;
constexpr int kRelatedTop = 2700;

// A relation list: one empty line when there is none; its first line shown.
void FillRelations(forms::ComboBox& combo, const std::vector<std::string>& lines) {
  combo.Clear();
  for (const std::string& line : lines) combo.AddItem(line);
  // The empty line gives SetListIndex(0) an entry to choose. The combos are sorted, so with
  // several lines the one shown is the first in sort order, not the first one read.
  if (combo.ListCount() == 0) combo.AddItem("");
  combo.SetListIndex(0);
}

}  // namespace

KwdDetail::KwdDetail() : Form("KwdDetail") {
  SetHelpContextID(core::help::kNumberLists);
  SetCaption("Record Category Details");
  SetBorderStyle(forms::vbFixedDialog);
  SetControlBox(false);
  SetMinButton(false);
  SetMaxButton(false);
  Move(0, 0, kDetailsWidth, kDescriptorHeight);
  auto caption = [&](const char* name, const char* text, int left, int top, int width) {
    auto* l = Add<forms::Label>(name);
    l->SetText(text);
    l->Move(left, top, width, 255);
  };
  auto value = [&](const char* name, int left, int top, int width) {
    auto* l = Add<forms::Label>(name);
    l->Move(left, top, width, 255);
    return l;
  };
  TermType = value("TermType", 120, 120, 1500);
  Term = value("Term", 1700, 120, 5600);
  caption("Label1", "Source:", 120, 480, 800);
  Source = value("Source", 960, 480, 1300);
  caption("Label2", "Record Category ID:", 2400, 480, 1700);
  Code = value("Code", 4140, 480, 1300);
  caption("Label3", "Series:", 120, 800, 800);
  Series = value("Series", 960, 800, 1300);
  caption("Label4", "Retention:", 2400, 800, 1700);
  disposal = value("disposal", 4140, 800, 1300);
  ScopeNotes = Add<forms::MultiLineTextBox>("ScopeNotes");
  ScopeNotes->Move(120, 1140, 7200, 1400);
  // The label and combo go back through references into the members, because Form_Load later
  // changes their text and visibility.
  auto relation = [&](const char* label_name, const char* label, forms::Label*& l, const char* combo_name,
                      forms::ComboBox*& combo, int top) {
    l = Add<forms::Label>(label_name);
    l->SetText(label);
    l->Move(120, top + 30, 1000, 255);
    combo = Add<forms::ComboBox>(combo_name);
    combo->SetStyle(2);  // a locked list
    combo->SetSorted(true);
    combo->SetFontName("Andale Mono");
    combo->SetFontSize(8.25);
    combo->Move(1200, top, 6100, 315);
  };
  // The rows stand 400 apart, which puts the four combos at 2700, 3100, 3500 and 3900, each label
  // 30 lower than its combo.
  relation("Label5", "Related:", Label5, "Related", Related, kRelatedTop);
  relation("LabelV1", "Broader:", LabelV1, "Combo1", Combo1, kRelatedTop + 400);
  relation("LabelV2", "Narrower:", LabelV2, "Combo2", Combo2, kRelatedTop + 800);
  relation("LabelV3", "Desc3:", LabelV3, "Combo3", Combo3, kRelatedTop + 1200);
  // Lies in the same place as the Related combo. Form_Load shows one of the two, by whether the
  // term is forbidden.
  Use = value("Use", 1200, kRelatedTop + 30, 6100);
  Cancel = Add<forms::CommandButton>("Cancel");
  Cancel->SetText("&Cancel");
  Cancel->SetCancel(true);
  // Being both the default and the cancel button, it lets Enter and Escape alike close the window.
  Cancel->SetDefault(true);
  Cancel->Move(6000, kRelatedTop + 1150, 1300, 375);
  Cancel->Click.Connect([this] { Unload(); });
}

void KwdDetail::Form_Load() {
  app::FocusHooks().HookForm(*this);
  core::ShowHourglass(*this);
  try {
    if (core::IsTermRestricted()) {  // opened by record category ID on a term the user may not see
      core::ShowDefaultPointer(*this);
      Unload();
      return;
    }
    const TermDetails d = ReadTermDetails();
    Series->SetText(d.series);
    disposal->SetText(d.retention);
    Term->SetText(d.term);
    Source->SetText(d.source);
    Code->SetText(d.id);
    ScopeNotes->SetText(d.scope_notes);
    ScopeNotes->SetLocked(true);
    const bool forbidden = d.type == "F";
    if (!forbidden) FillRelations(*Related, d.related);
    Related->SetVisible(!forbidden);
    Label5->SetText(forbidden ? "Use" : "Related");
    int height = 0;
    // Hidden for every type first; the descriptor branch below shows LabelV2 and Combo2 again,
    // while LabelV3 and Combo3 stay hidden.
    for (forms::Control* c : std::initializer_list<forms::Control*>{LabelV2, Combo2, LabelV3, Combo3}) c->SetVisible(false);
    Use->SetVisible(forbidden);
    if (d.type == "K") {
      TermType->SetText("Keyword");
      LabelV1->SetText("Desc");
      // The first list changes its meaning with the type: narrower terms for a keyword, broader
      // ones for a descriptor.
      FillRelations(*Combo1, d.narrower);
      height = kKeywordHeight;
    } else if (d.type == "D") {
      TermType->SetText("Descriptor");
      LabelV1->SetText("Broader");
      LabelV2->SetText("Narrower");
      LabelV2->SetVisible(true);
      Combo2->SetVisible(true);
      FillRelations(*Combo1, d.broader);
      FillRelations(*Combo2, d.narrower);
      height = kDescriptorHeight;
    } else if (forbidden) {
      TermType->SetText("Forbidden");
      LabelV1->SetVisible(false);
      Combo1->SetVisible(false);
      Use->SetText(d.use_line);
      height = kForbiddenHeight;
    } else {
      // A term of no known type has nothing to show.
      core::ShowDefaultPointer(*this);
      Unload();
      return;
    }
    if (WindowState() == forms::vbNormal) Move(Left(), Top(), Width(), height);
    // Placed from the new height: 3710 for a keyword, 3995 for a descriptor and 3410 for a
    // forbidden term. Each lies below the lowest list shown; for a descriptor that is Combo2,
    // which ends at 3500 + 315 = 3815.
    Cancel->Move(Cancel->Left(), height - 1000, Cancel->Width(), Cancel->Height());
  } catch (const core::RecordReadError& error) {
    // Relations or notes that could not be read are not shown as none.
    core::ShowDefaultPointer(*this);
    app::TellFailedRead(error);
    Unload();
    return;
  } catch (const std::exception& error) {
    core::ReportRunTimeError("KWDETAIL", "Form_Load", app::ErrorInfo(error));
  }
  core::ShowDefaultPointer(*this);
}

void KwdDetail::Form_Unload(int& /*Cancel*/) {
  app::FocusHooks().UnHookForm(*this);
  // Form_Load hides LabelV1 and Combo1 for a forbidden term and never shows them itself. Without
  // this they would stay hidden if the same form object were loaded again for another type.
  for (forms::Control* c : std::initializer_list<forms::Control*>{LabelV1, Combo1, LabelV2, Combo2, LabelV3, Combo3})
    c->SetVisible(true);
}

void ShowCategoryDetails() {
  forms::Form& window = app::LoadForm("KwdDetail");
  // A modal Show returns once the window has closed, so the caller goes on only then.
  window.Show(forms::vbModal);
}

}  // namespace brev::lookups
