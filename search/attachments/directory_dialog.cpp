/*
 * Lets the user pick a drive and a folder in a modal dialog. The caller sets StartDir and Title,
 * calls GetDirectory, and reads ReturnPath if the answer is true. The buttons only hide the form,
 * so the chosen path can still be read from the folder list afterwards.
 */
#include "attachments/directory_dialog.h"

#include "app/child_forms.h"
#include "core/help_contexts.h"
#include "forms/button_controls.h"
#include "forms/folder_controls.h"
#include "forms/ui_services.h"

namespace brev::attachments {

frmDirectory::frmDirectory() : Form("frmDirectory") {
  SetHelpContextID(core::help::kAttachments);
  SetCaption("Directory");
  SetBorderStyle(3);
  SetControlBox(false);
  Move(0, 0, 4530, 3135);
  Drive1 = Add<forms::DriveListBox>("Drive1");
  Drive1->Move(120, 120, 2880, 315);
  Dir1 = Add<forms::DirListBox>("Dir1");
  Dir1->Move(120, 540, 2880, 2040);
  cmdOK = Add<forms::CommandButton>("cmdOK");
  cmdOK->SetCaption("&OK");
  cmdOK->Move(3180, 120, 1095, 375);
  cmdOK->SetDefault(true);
  cmdCancel = Add<forms::CommandButton>("cmdCancel");
  cmdCancel->SetCaption("&Cancel");
  cmdCancel->Move(3180, 600, 1095, 375);
  cmdCancel->SetCancel(true);
  cmdOK->Click.Connect([this] {
    result_ = true;
    Hide();
  });
  // Leaves result_ at the false set by GetDirectory.
  cmdCancel->Click.Connect([this] { Hide(); });
  Drive1->Change.Connect([this] {
    try {
      // Setting the path can throw; the message keeps the dialog open for another choice.
      Dir1->SetPath(Drive1->Drive());
    } catch (const std::exception& error) {
      forms::MsgBox(error.what(), forms::vbExclamation);
    }
  });
}

void frmDirectory::Form_Load() { app::CentreForm(*this); }

bool frmDirectory::GetDirectory() {
  result_ = false;
  Drive1->SetDrive(StartDir);
  Dir1->SetPath(Drive1->Drive());
  SetCaption(Title);
  Show(forms::vbModal);
  // ReturnPath changes on OK alone; after Cancel it keeps its earlier value.
  if (result_) ReturnPath = Dir1->Path();
  return result_;
}

}  // namespace brev::attachments
