/*
 * Builds two small forms and keeps the list of selected folders. KeepSelectedFolder stores each
 * folder's text in a list box of frmFilesSelected, which it loads on first use, and shows
 * frmMsgNbMax when the list is full. The list box itself is the store; no second copy is kept
 * here.
 */
#include "app/small_forms.h"

#include <string>

#include "app/available_forms.h"
#include "app/focus_hooks.h"
#include "core/help_contexts.h"
#include "forms/forms_collection.h"
#include "forms/run_time_error.h"

namespace brev::app {

frmMsgNbMax::frmMsgNbMax() : Form("frmMsgNbMax") {
  SetHelpContextID(core::help::kResultLists);
  SetCaption("Brevant for Windows");
  SetBorderStyle(forms::vbFixedDialog);
  SetControlBox(false);
  SetMinButton(false);
  SetMaxButton(false);
  Move(3180, 2325, 5325, 1890);
  Picture1 = Add<forms::PictureBox>("Picture1");
  Picture1->SetBorderStyle(0);
  Picture1->SetAutoSize(true);
  Picture1->Move(360, 360, 615, 615);
  Label1 = Add<forms::Label>("Label1");
  Label1->Move(1200, 240, 3855, 375);
  Label2 = Add<forms::Label>("Label2");
  Label2->Move(1200, 720, 3855, 375);
  for (forms::Label* label : {Label1, Label2}) {
    label->SetFontName("MS Sans Serif");
    label->SetFontSize(9.75);
  }
  cmdOK = Add<forms::CommandButton>("cmdOK");
  cmdOK->SetCaption("OK");
  cmdOK->Move(2280, 1320, 855, 375);
  cmdOK->Click.Connect([this] { cmdOK_Click(); });
}

void frmMsgNbMax::Form_Load() {
  FocusHooks().HookForm(*this);
  // A positive number is written with its sign's place as a blank.
  Label1->SetCaption("Only up to  " + std::to_string(kMaxSelected) + " files or documents  can be selected.");
  Label2->SetCaption("No more files will be selected.");
  Picture1->SetPicture("EXCLMTN.ICO");
}

void frmMsgNbMax::Form_Unload(int& /*Cancel*/) { FocusHooks().UnHookForm(*this); }

void frmMsgNbMax::cmdOK_Click() { Unload(); }

frmFilesSelected::frmFilesSelected() : Form("frmFilesSelected") {
  SetHelpContextID(core::help::kResultLists);
  SetCaption("Selected Files");
  SetBorderStyle(forms::vbFixedSingle);
  SetMinButton(false);
  SetMaxButton(false);
  Move(4035, 6255, 3210, 3210);
  SetFontName("MS Sans Serif");
  SetFontSize(9.75);
  SetFontBold(true);
  lstFilesSelected = Add<forms::ListBox>("lstFilesSelected");
  // Sorting means that an entry's index does not tell when it was added.
  lstFilesSelected->SetSorted(true);
  lstFilesSelected->Move(0, 0, 7575, 1260);
  lstFilesSelected->SetFontName("Courier New");
  lstFilesSelected->SetFontSize(9.75);
  // The list stays hidden at first, yet KeepSelectedFolder searches and fills it all the same.
  lstFilesSelected->SetVisible(false);
  lstDocsSelected = Add<forms::ListBox>("lstDocsSelected");
  lstDocsSelected->Move(0, 1800, 7575, 840);
  lstDocsSelected->SetFontName("MS Sans Serif");
  lstDocsSelected->SetFontSize(8.25);
  lstDocsSelected->SetFontBold(true);
  lstDocsSelected->SetVisible(false);
}

void frmFilesSelected::Form_Load() { FocusHooks().HookForm(*this); }
void frmFilesSelected::Form_Unload(int& /*Cancel*/) { FocusHooks().UnHookForm(*this); }

namespace {

template <class T>
T& LoadedOnFirstUse(std::string_view name) {
  // A form that is found but no longer loaded is not used; a load follows instead.
  if (auto* loaded = dynamic_cast<T*>(LoadedForm(name)); loaded != nullptr && loaded->IsLoaded()) return *loaded;
  return forms::Load<T>();
}

void ShowLimitReached() {
  frmMsgNbMax* message = nullptr;
  try {
    message = &forms::Load<frmMsgNbMax>();
  } catch (const forms::RunTimeError&) {
    // A load that failed leaves its half-made form behind.
    if (forms::Form* left = LoadedForm("frmMsgNbMax")) left->Unload();
    throw;
  }
  // Being modal, the box holds up KeepSelectedFolder until the user closes it.
  message->Show(forms::vbModal);
}

}  // namespace

bool KeepSelectedFolder(const std::string& text) {
  forms::ListBox& selected = *LoadedOnFirstUse<frmFilesSelected>("frmFilesSelected").lstFilesSelected;
  // A folder already in the list counts as kept, with no second entry and no message, even when
  // the list is full.
  for (int i = 0; i < selected.ListCount(); ++i)
    if (selected.List(i) == text) return true;
  const bool kept = selected.ListCount() < kMaxSelected;
  if (kept) selected.AddItem(text);
  // Counted again after the add, so the message comes with the folder that fills the list as well
  // as with each one refused later. With one place left, a new folder is added, the message shows
  // and the result is true; the next new one gets the message and false.
  if (selected.ListCount() == kMaxSelected) ShowLimitReached();
  return kept;
}

}  // namespace brev::app
