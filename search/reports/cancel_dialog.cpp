/*
 * Shows that a print is running and records the user's wish to stop it. Loading resets
 * PrintCancelled and raises CancelDialogShown, which keeps a second print from starting; unloading
 * clears the latter. Cancel only sets PrintCancelled, so the dialog stays up until the print ends
 * and unloads it. The record layer's clock runs from load to unload.
 */
#include "reports/cancel_dialog.h"

#include "core/help_contexts.h"
#include "core/record_layer.h"
#include "forms/button_controls.h"
#include "forms/forms_collection.h"
#include "forms/text_controls.h"
#include "reports/report_printer.h"

namespace brev::reports {

CanclDlg::CanclDlg() : Form("CanclDlg") {
  SetHelpContextID(core::help::kResultLists);
  SetCaption("PRINTING IN PROGRESS");
  SetBorderStyle(3);
  Move(0, 0, 4500, 1900);
  Label1 = Add<forms::Label>("Label1");
  Label1->Move(240, 200, 4000, 285);
  Label2 = Add<forms::Label>("Label2");
  Label2->Move(240, 560, 4000, 285);
  Cancel = Add<forms::CommandButton>("Cancel");
  Cancel->SetCaption("Cancel");
  Cancel->Move(1650, 1000, 1200, 375);
  Cancel->SetCancel(true);
  Cancel->Click.Connect([this] { Cancel_Click(); });
}

void CanclDlg::Form_Load() {
  CancelDialogShown = -1;
  PrintCancelled = 0;
  Label1->SetCaption("Click Cancel to cancel printing to printer.");
  if (const forms::Form* main = forms::Forms().MdiMain())
    Move(main->Left() + (main->Width() - Width()) / 2, main->Top() + (main->Height() - Height()) / 2, Width(),
         Height());
  core::db_io_startClock();
}

void CanclDlg::ShowFor(const std::string& caller_caption, bool to_file) {
  // Form_Load writes the printer wording, so it must have run before this line for the file
  // wording to last.
  if (to_file) Label1->SetCaption("Click Cancel to cancel printing to file.");
  Label2->SetCaption(caller_caption);
  Show();
}

void CanclDlg::Cancel_Click() {
  PrintCancelled = -1;
  Label1->SetCaption("Printing cancelled...");
  Cancel->SetEnabled(false);
}

void CanclDlg::Form_Unload(int&) {
  CancelDialogShown = 0;
  core::db_io_stopClock();
}

}  // namespace brev::reports
