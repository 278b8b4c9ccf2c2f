/*
 * Provides what the two-stage search forms share: their connection, window size, word index and
 * hold on the main menu. AdoptConnection takes over the connection left for the next form, and
 * ApplyConnection makes it current again later. Menu entries disabled when the index is opened are
 * enabled again by GiveBackMenuEntries, once no other form stands in the way.
 */
#include "wordsearch/two_stage_form.h"

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/program_state.h"
#include "app/search_menu.h"
#include "codepage/codepage.h"
#include "core/dates.h"
#include "core/help_contexts.h"
#include "core/index_query.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/forms_collection.h"
#include "forms/keys.h"
#include "forms/ui_services.h"

namespace brev::wordsearch {

TwoStageForm::TwoStageForm(std::string name, std::string tag, std::string caption) : Form(std::move(name)) {
  SetHelpContextID(core::help::kTextSearches);
  SetTag(std::move(tag));
  SetCaption(caption);
  SetMdiChild(true);
}

void TwoStageForm::AdoptConnection() {
  connection_ = app::NextFormConnection;
  core::db_io_set_connection(connection_);
}

void TwoStageForm::ApplyConnection() {
  core::SkipDateValidation = 0;
  core::db_io_set_connection(connection_);
}

void TwoStageForm::SetStageSize(int height, std::optional<int> width) {
  // A maximised or minimised window keeps its size. Without a width the present one stays.
  if (WindowState() != forms::vbNormal) return;
  Move(Left(), Top(), width.value_or(Width()), height);
}

bool TwoStageForm::OpenWordIndex() {
  if (core::db_io_index_open() != 0) {
    core::ShowMessage("db_io_index_open() error", forms::vbOKOnly, "");
    return false;
  }
  if (OutsideStandard()) {
    // The box searches work on the standard database's index, so they are kept off while a form
    // uses the index of another database.
    SetMenuEntry("boxtext", false);
    SetMenuEntry("boxphrase", false);
  }
  return true;
}

void TwoStageForm::CloseTermPicker() {
  for (forms::Form* form : forms::Forms()) {
    if (core::SameText(form->Tag(), "form_kwl0")) {
      form->Unload();
      // The loop must end here, because unloading the form changes the collection being walked.
      break;
    }
  }
}

bool TwoStageForm::OutsideStandard() { return !core::SameText(core::DatabaseName, "STANDARD"); }

void TwoStageForm::SetMenuEntry(const char* item, bool enabled) {
  if (app::SearchMenu* main = app::MainWindow()) main->SetCommandEnabled(item, enabled);
}

void TwoStageForm::GiveBackMenuEntries() {
  if (OutsideStandard() && !app::FindResultSourceForm(*this)) {
    SetMenuEntry("boxtext", true);
    SetMenuEntry("boxphrase", true);
  }
  // This entry has its own condition and is given back in the standard database too.
  if (!app::FindOpenSearchForm(*this)) SetMenuEntry("global", true);
}

void TwoStageForm::UnloadForms(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (forms::Form* form = app::LoadedForm(name)) form->Unload();
}

void TwoStageForm::ShowsFormName(forms::Control& control) {
  control.MouseDown.Connect([this](int Button, int Shift, int X, int Y) { Form_MouseDown(Button, Shift, X, Y); });
}

void TwoStageForm::Form_MouseDown(int Button, int Shift, int, int) {
  // Shift has to equal the Ctrl mask exactly, so Ctrl held together with Shift or Alt shows
  // nothing.
  if (Button == forms::vbRightButton && Shift == forms::vbCtrlMask)
    core::ShowMessage("Form name: " + codepage::ToUpper1252(Name()), forms::vbOKOnly, "");
}

}  // namespace brev::wordsearch
