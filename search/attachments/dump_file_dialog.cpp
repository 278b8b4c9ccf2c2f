/*
 * Asks for the dump file of a recovery, typed or picked through an open-file dialog. Loading the
 * window reads core::RecoveryDumpFile for the prompt, so that value must be set before then.
 * Browse only fills the text box; OK stores the text and closes when it names an existing file,
 * and Cancel closes after a confirmation. The outcome is left in core::DialogOkFlag, 1 for an
 * accepted file and 0 otherwise.
 */
#include "attachments/dump_file_dialog.h"

#include "app/child_forms.h"
#include "app/focus_hooks.h"
#include "core/detail_window_values.h"
#include "core/help_contexts.h"
#include "core/pick_values.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "files/files.h"
#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/run_time_error.h"
#include "forms/text_controls.h"
#include "forms/ui_services.h"
#include "paths/paths.h"

namespace brev::attachments {

namespace {

constexpr int kHideReadOnly = 4;

// The desktop's dialog answers with a path of this machine; the programs
// keep Windows-form paths.
std::string ProgramFormOf(const std::string& chosen) {
  // Text without a leading slash, empty included, passes unchanged. A path that ToWindows answers
  // with an empty string is kept as chosen, since "" would look like a cancelled dialog.
  if (chosen.empty() || chosen[0] != '/') return chosen;
  const std::string windows = paths::ToWindows(chosen);
  return windows.empty() ? chosen : windows;
}

}  // namespace

std::string ShowDumpFileDialog(forms::CommonDialog& dialog, const std::string& extension) {
  try {
    dialog.DialogTitle = "Select file";
    dialog.InitDir = "C:\\";
    // The window passes the same dialog object on every Browse, so the name left by the last
    // choice is cleared.
    dialog.FileName = "";
    // For "zip" this gives "(*.zip)|*.zip|(*.*)|*.*": pairs of label and pattern.
    dialog.Filter = "(*." + extension + ")|*." + extension + "|(*.*)|*.*";
    dialog.FilterIndex = 0;
    dialog.Flags = kHideReadOnly;
    // Makes a cancel arrive as a run-time error, which the first handler tells apart by its number
    // and passes over without a message.
    dialog.CancelError = true;
    dialog.ShowOpen();
    return ProgramFormOf(dialog.FileName);
  } catch (const forms::RunTimeError& error) {
    if (error.Number() != forms::kErrCancelled) core::ShowMessage("Error in open excel file.", forms::vbOKOnly, "");
  } catch (const std::exception&) {
    core::ShowMessage("Error in open excel file.", forms::vbOKOnly, "");
  }
  return {};
}

frmConvert::frmConvert() : Form("frmConvert") {
  SetHelpContextID(core::help::kAttachments);
  SetCaption("Select Dump File");
  SetBorderStyle(3);
  SetControlBox(false);
  Move(0, 0, 6000, 2400);
  prompt = Add<forms::Label>("prompt");
  prompt->Move(240, 180, 5400, 255);
  Label2 = Add<forms::Label>("Label2");
  Label2->SetCaption("Please type or select it.");
  Label2->Move(240, 480, 5400, 255);
  txtPath = Add<forms::TextBox>("txtPath");
  txtPath->Move(240, 840, 4200, 315);
  cmdBrowse = Add<forms::CommandButton>("cmdBrowse");
  cmdBrowse->SetCaption("&Browse");
  cmdBrowse->Move(4560, 810, 1200, 375);
  cmdOK = Add<forms::CommandButton>("cmdOK");
  cmdOK->SetCaption("&OK");
  cmdOK->Move(1560, 1440, 1200, 375);
  cmdCancel = Add<forms::CommandButton>("cmdCancel");
  cmdCancel->SetCaption("&Cancel");
  cmdCancel->Move(3240, 1440, 1200, 375);
  for (forms::CommandButton* button : {cmdBrowse, cmdOK, cmdCancel}) {
    button->SetFontName("MS Sans Serif");
    button->SetFontSize(8.25);
    button->SetFontBold(true);
  }
  dlgFile = Add<forms::CommonDialog>("dlgFile");
  cmdBrowse->Click.Connect([this] { cmdBrowse_Click(); });
  cmdOK->Click.Connect([this] { cmdOK_Click(); });
  cmdCancel->Click.Connect([this] { cmdCancel_Click(); });
}

void frmConvert::Form_Load() {
  app::FocusHooks().HookForm(*this);
  app::CentreForm(*this);
  prompt->SetCaption("Dumped file " + core::RecoveryDumpFile + " is not available.");
  // Starts as not accepted; in this window only cmdOK_Click raises it, once the file is found.
  core::DialogOkFlag = 0;
}

void frmConvert::Form_Unload(int&) { app::FocusHooks().UnHookForm(*this); }

void frmConvert::cmdBrowse_Click() { txtPath->SetText(ShowDumpFileDialog(*dlgFile, "zip")); }

void frmConvert::cmdOK_Click() {
  if (txtPath->Text().empty()) {
    core::ShowMessage("Dumped file is not typed or selected.", forms::vbOKOnly, "");
    txtPath->SetFocus();
    return;
  }
  core::RecoveryDumpFile = txtPath->Text();
  if (files::IsFile(core::RecoveryDumpFile)) {
    core::DialogOkFlag = 1;
    Unload();
    return;
  }
  core::ShowMessage("Invalid typing.", forms::vbOKOnly, "");
  // The window stays open for another try; the flag is still 0, though RecoveryDumpFile already
  // holds the refused text.
  txtPath->SetText("");
  txtPath->SetFocus();
}

void frmConvert::cmdCancel_Click() {
  if (core::ShowMessageAnswer("Are you sure you want to cancel the Recovery Process?", forms::vbOKCancel, "") !=
      forms::vbOK)
    return;
  core::DialogOkFlag = 0;
  Unload();
}

}  // namespace brev::attachments
