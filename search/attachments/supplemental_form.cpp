/*
 * Builds a fixed dialog of ten numbered, locked text boxes that show supplemental markings. The
 * constructor lays out the controls and wires the Close button. Loading then hooks the form for
 * focus handling and fills the boxes from core::SupplementalMarkings, and unloading removes the
 * hook.
 */
#include "attachments/supplemental_form.h"

#include <string>

#include "app/child_forms.h"
#include "app/focus_hooks.h"
#include "core/detail_window_values.h"
#include "core/help_contexts.h"
#include "core/pick_values.h"
#include "forms/button_controls.h"
#include "forms/text_controls.h"

namespace brev::attachments {

SupplementalForm::SupplementalForm() : Form("SupplementalForm") {
  SetHelpContextID(core::help::kAttachments);
  SetCaption("Supplemental Markups");
  SetBorderStyle(3);
  Move(0, 0, 5400, 5100);
  for (int i = 0; i < 10; ++i) {
    lblNumber[i] = Add<forms::Label>("lblNumber", forms::Member(i));
    lblNumber[i]->SetCaption(std::to_string(i + 1) + ".");
    // Rows are 390 apart, so the tenth box starts at 150 + 9 * 390 = 3660 and ends at 3975, above
    // the button at 4140.
    lblNumber[i]->Move(120, 180 + i * 390, 400, 255);
    txtSupplemental[i] = Add<forms::TextBox>("txtSupplemental", forms::Member(i));
    txtSupplemental[i]->Move(600, 150 + i * 390, 4500, 315);
    txtSupplemental[i]->SetLocked(true);
  }
  cmdClose = Add<forms::CommandButton>("cmdClose");
  cmdClose->SetCaption("&Close");
  cmdClose->Move(2040, 4140, 1215, 375);
  cmdClose->SetDefault(true);
  cmdClose->SetCancel(true);
  cmdClose->Click.Connect([this] {
    // Enter and Escape press this button too, so they also leave the flag at 0.
    core::DialogOkFlag = 0;
    Unload();
  });
}

void SupplementalForm::Form_Load() {
  app::FocusHooks().HookForm(*this);
  // A dialog over the window that opened it, not at the screen's corner.
  app::CentreForm(*this);
  for (size_t i = 0; i < 10; ++i) txtSupplemental[i]->SetText(core::SupplementalMarkings[i]);
}

void SupplementalForm::Form_Unload(int&) { app::FocusHooks().UnHookForm(*this); }

}  // namespace brev::attachments
