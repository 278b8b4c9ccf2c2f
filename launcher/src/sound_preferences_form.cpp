/*
 * A modal dialog lets the user switch sounds on or off and pick one sound set, which is a folder
 * under "sounds\". Loading copies the shared Sounds() object into the controls, and OK copies the
 * controls back and saves them. Cancel only unloads, so the shared object stays as it was until OK
 * is pressed.
 */
#include "launcher/sound_preferences_form.h"

#include "core/list_fillers.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/ui_services.h"
#include "forms/forms_collection.h"
#include "launcher/directory_search.h"
#include "launcher/focus_hooks.h"
#include "launcher/launcher_state.h"
#include "launcher/sounds.h"

namespace brev::launcher {

soundPreferences::soundPreferences() : Form("soundPreferences") {
  SetCaption("Sound Preferences");
  SetBorderStyle(1);
  SetControlBox(false);
  Move(0, 0, 3750, 2205);
  Frame1 = Add<forms::Frame>("Frame1");
  Frame1->SetCaption("");
  Frame1->Move(120, 60, 3375, 1335);
  chkActivate = Add<forms::CheckBox>("chkActivate", forms::In(*Frame1));
  chkActivate->SetCaption("Activate Sounds");
  chkActivate->Move(120, 240, 3000, 255);
  chkActivate->Click.Connect([this] { chkActivate_Click(); });
  Label1 = Add<forms::Label>("Label1", forms::In(*Frame1));
  Label1->SetCaption("Sound Directory :");
  Label1->Move(120, 600, 3000, 225);
  cmbSoundDirectory = Add<forms::ComboBox>("cmbSoundDirectory", forms::In(*Frame1));
  cmbSoundDirectory->SetStyle(forms::vbComboDropdownList);
  cmbSoundDirectory->Move(120, 840, 3135, 315);
  cmdOK = Add<forms::CommandButton>("cmdOK");
  cmdOK->SetCaption("&OK");
  cmdOK->SetDefault(true);
  cmdOK->Move(840, 1500, 1215, 375);
  cmdOK->Click.Connect([this] { cmdOK_Click(); });
  cmdCancel = Add<forms::CommandButton>("cmdCancel");
  cmdCancel->SetCaption("&Cancel");
  cmdCancel->SetCancel(true);
  cmdCancel->Move(2160, 1500, 1215, 375);
  cmdCancel->Click.Connect([this] { Unload(); });
}

void soundPreferences::Form_Load() {
  HookForm(*this);
  clsSounds& sounds = Sounds();
  FillDirectoryList(*cmbSoundDirectory, ProgramPath + "sounds\\");
  // The list has to be filled first, as the current set is selected among its entries.
  core::SelectComboEntry(*cmbSoundDirectory, sounds.SoundDirectory);
  chkActivate->SetValue(sounds.IsSoundActivated ? forms::vbChecked : forms::vbUnchecked);
  // Set here as well, so that the list agrees with the box whether or not SetValue raises Click.
  cmbSoundDirectory->SetEnabled(sounds.IsSoundActivated);
}

// OK and Cancel both end in Unload, so the hook set in Form_Load is taken off either way.
void soundPreferences::Form_Unload(int&) { UnHookForm(*this); }

void soundPreferences::chkActivate_Click() {
  cmbSoundDirectory->SetEnabled(chkActivate->Value() == forms::vbChecked);
}

void soundPreferences::cmdOK_Click() {
  const bool ticked = chkActivate->Value() == forms::vbChecked;
  // A ticked box needs a folder. Without one the form stays open, and the message tells an empty
  // list from a missing choice. With the box unticked an empty choice is accepted.
  if (ticked && core::Trim(cmbSoundDirectory->Text()).empty()) {
    core::ShowMessage(cmbSoundDirectory->ListCount() == 0 ? "There are no existing Brevant sound directories."
                                                          : "Please select a Brevant sound directory.",
                      forms::vbExclamation, Caption());
    return;
  }
  clsSounds& sounds = Sounds();
  sounds.IsSoundActivated = ticked;
  sounds.SoundDirectory = cmbSoundDirectory->Text();
  // Not stored is still in force for this run.
  sounds.SaveSettings();
  Unload();
}

void EditSoundPreferences() { forms::Load<soundPreferences>().Show(forms::vbModal); }

}  // namespace brev::launcher
