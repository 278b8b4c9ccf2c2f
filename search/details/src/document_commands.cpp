// The document windows' commands: each runs on the window's own document,
// read again by its internal number where the opened window takes its data
// from the record buffer.
#include <exception>
#include <functional>

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app/program_state.h"
#include "attachments/profile_recovery.h"
#include "attachments/version_control.h"
#include "core/configuration.h"
#include "core/detail_window_values.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/form_helpers.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "details/detail_commands.h"
#include "details/document_details.h"
#include "details/file_details.h"
#include "files/files.h"
#include "forms/forms_collection.h"
#include "forms/screen.h"
#include "forms/ui_services.h"

namespace brev::details {

namespace {
bool ArchiveExists(const std::string& path) {
  return !core::IsBlank(path) && files::IsFile(path);
}
}  // namespace

// Returns the window this document opened earlier, or makes a new one. The QPointer becomes null
// when its form is destroyed, and a form that still exists but is no longer loaded is replaced as
// well. The made flag tells the caller which case applied.
forms::Form& DocumentDetails::OwnInstance(QPointer<forms::Form>& instance, const char* form_name, bool& made) {
  made = instance.isNull() || !instance->IsLoaded();
  if (made) instance = &app::NewForm(form_name);
  return *instance;
}

// Frame for the commands whose window depends on the record buffer: show the hourglass, read this
// document again, run open, restore the pointer. A failed read shows the error number and open is
// not run. The read has to come first because other windows share the buffer and may have left
// another document in it.
void DocumentDetails::GuardedOpen(const char* procedure, bool hands_connection, bool read_error_blank,
                                  const std::function<void()>& open) {
  Guarded([&] {
    core::ShowHourglass(*this);
    if (ReadDocumentRecord() != 0) {
      core::ShowDefaultPointer(*this);
      core::ShowMessage(std::string(read_error_blank ? "Document read error: " : "Document read error:") +
                            std::to_string(core::db_io_erc),
                        forms::vbOKOnly, "");
      return;
    }
    {
      // Lives until the end of this block, so the hand-over covers the whole of open, also when it
      // throws, and is over before the pointer is restored.
      std::optional<app::ConnectionHandOver> hand_over;
      if (hands_connection) hand_over.emplace(context_.Connection());
      try {
        open();
      } catch (const std::exception& error) {
        // An exception from open is reported here under the command's own procedure name. The
        // pointer is reset before the message, so the user does not answer it under an hourglass.
        core::ShowDefaultPointer(*this);
        core::ReportRunTimeError(names_.code, procedure, app::ErrorInfo(error));
      }
    }
    core::ShowDefaultPointer(*this);
  });
}

void DocumentDetails::OpenSender() {
  GuardedOpen(attached_ ? "COMMAND4" : "Command2", true, !attached_, [this] {
    bool made = false;
    forms::Form& sender = OwnInstance(sender_, "LDA1", made);
    // The types are copied from this window's boxes on each call, so a sender window that is
    // already open is brought up to date too.
    if (forms::Control* type = sender.FindControl("doc_type")) type->SetText(Doc_type->Text());
    if (forms::Control* type = sender.FindControl("author_type")) type->SetText(author_tp->Text());
    sender.Show();
    sender.BringToFront();
  });
}

void DocumentDetails::OpenStatus() {
  GuardedOpen(attached_ ? "COMMAND1" : "Command5", true, !attached_, [this] {
    bool made = false;
    forms::Form& status = OwnInstance(status_, "WFS0", made);
    status.Show();
    status.BringToFront();
  });
}

void DocumentDetails::OpenWorkflow() {
  GuardedOpen(attached_ ? "COMMAND2" : "Command4", true, !attached_, [this] {
    bool made = false;
    forms::Form& actions = OwnInstance(workflow_, "ACV0", made);
    actions.Show();
    actions.BringToFront();
  });
}

void DocumentDetails::OpenRetention() {
  // Unlike the sender, status and workflow commands, this one hands no connection to the window it
  // opens.
  GuardedOpen("Retention", false, true, [this] {
    bool made = false;
    forms::Form& retention = OwnInstance(retention_, "Retention", made);
    retention.Show();
    retention.BringToFront();
  });
}

// Passes the document on by registration number and internal number, without reading the record
// again. The modal Show returns once the attachment window is closed, so the work areas are
// cleared after their use. The pointer is reset on both the normal and the failing path.
void DocumentDetails::OpenAttachments() {
  Guarded([this] {
    try {
      core::AttachmentRegistrationNo = regno->Text();
      attachments::ProgramVersionControl().InitVersionControl(internal_no_, true);
      core::AttachmentAccessMode = 4;
      app::LoadForm("frmAttMaint").Show(forms::vbModal);
      attachments::ProgramVersionControl().ClearWorkAreas();
    } catch (const std::exception& error) {
      core::SetScreenPointer(0);
      core::ReportRunTimeError(names_.code, attached_ ? "SHOWIMAGE" : "ShowImage", app::ErrorInfo(error));
    }
    core::SetScreenPointer(0);
  });
}

// Locks the window, reads the document, then recovers its attachments in one of two ways: Yes
// reopens the profiles for new attachments and needs the dump archive, while any other answer
// recovers for viewing. On success the recovery button gives way to the attach button, captioned
// to suit the choice.
void DocumentDetails::RunRecovery() {
  cmdRecovery->SetEnabled(false);
  SetEnabled(false);
  core::SetScreenPointer(forms::vbHourglass);
  // The destructor unlocks the window and resets the pointer on each way out, including the early
  // returns below and an exception.
  struct Restore {
    DocumentDetails& window;
    ~Restore() {
      window.SetEnabled(true);
      core::SetScreenPointer(0);
      window.cmdRecovery->SetEnabled(true);
    }
  } restore{*this};
  // The recovery works on the document in the buffer: it must be this one.
  if (ReadDocumentRecord() != 0) {
    core::ShowMessage("Document read error: " + std::to_string(core::db_io_erc), forms::vbOKOnly, "");
    return;
  }
  core::RecoveryViewOnly = 0;
  // With no dumps there is nothing to recover, so the user is not asked.
  if (core::RecoveryDumpCount == 0) return;
  const int answer = core::ShowMessageAnswer("Should the Document profiles be opened again for new attachments.",
                                             forms::vbYesNo, "");
  if (answer == forms::vbYes) {
    // The archive is checked before the selection window and again after it, because closing that
    // window does not prove that a usable file was chosen.
    if (!ArchiveExists(core::RecoveryDumpFile)) {
      forms::Form& select = app::LoadForm("frmConvert");
      select.Show(forms::vbModal);
      // A cancelled selection (its cancel confirmed) leaves no archive to recover from.
      if (!ArchiveExists(core::RecoveryDumpFile)) return;
    }
    attachments::RecoverDocumentProfiles(core::RecoveryDumpCount);
    if (core::RecoveryFailed == 0) {
      cmdRecovery->SetVisible(false);
      Attach->SetVisible(true);
      Attach->SetCaption("&Attach Doc");
    }
  } else {
    // Set before the call so that the recovery runs in view-only mode; the Yes branch keeps the 0
    // set above.
    core::RecoveryViewOnly = -1;
    attachments::RecoverDocumentProfiles(core::RecoveryDumpCount);
    if (core::RecoveryFailed == 0) {
      Attach->SetVisible(true);
      cmdRecovery->SetVisible(false);
      Attach->SetCaption("&View");
    }
  }
  core::AttachmentAccessMode = 4;
  // A recovery that reopened the profiles cleared the stored dump fields: the
  // next activation must not offer it again.
  if (core::RecoveryFailed == 0 && ReadDocumentRecord() == 0) KeepDumpState();
}

void DocumentDetails::OpenAddressees() {
  core::ClearRecordBuffer(kExt);
  core::SetField(core::EXT_internal_no, internal_no_);
  core::SetField(core::EXT_type, std::string("A"));
  core::db_io_read(kExt, 0, 0);
  std::string addressees, others;
  if (core::RecordFound(kExt)) {
    // The two lists lie across the record's text lines, 255 bytes each.
    addressees = core::FieldText(core::FieldAt(kExt, 9, 255));
    // The second list starts where the first ends: 9 + 255 = 264.
    others = core::FieldText(core::FieldAt(kExt, 264, 255));
  }
  bool made = false;
  forms::Form& view = OwnInstance(addressee_, "frmAddresseeView", made);
  view.SetCaption(std::string(attached_ ? "Attached Document Addressee - '" : "Loose Document Addressee - '") +
                  regno->Text() + "'");
  // Without a record both texts are empty, so a window used again loses the addressees it showed
  // before.
  if (forms::Control* box = view.FindControl("txtAddress", 0)) box->SetText(addressees);
  if (forms::Control* box = view.FindControl("txtAddress", 1)) box->SetText(others);
  view.Show();
}

void DocumentDetails::OpenSupplemental() {
  ShowSupplementalMarkings(supplemental_, "Supplemental Markings - '" + core::TrimRight(regno->Text()) + "'");
}

void DocumentDetails::OpenRecordCategory() { ShowRecordCategory(txtRecordCategoryID->Text()); }

void DocumentDetails::OpenExtended() {
  // The extended window is told its mode, key and document through these globals, so they are set
  // before it is made or shown.
  core::ExtendedFormMode = 2;
  core::ExtendedFormKey = "C11";
  core::ExtendedFormIntNo = std::to_string(internal_no_);
  // For an attached document an open extended window is unloaded first, which makes OwnInstance
  // create a fresh one. A loose document's window is used again as it stands.
  if (attached_ && extend_ && extend_->IsLoaded()) extend_->Unload();
  setCurrentDir();
  if (attached_) core::db_io_open(kConf, "");
  bool made = false;
  forms::Form& extended = OwnInstance(extend_, "frmExtend", made);
  extended.Show();
  extended.BringToFront();
}

// Brings forward the file's window if one is open, otherwise reads the holding folder and opens a
// new one. Open windows are recognised by caption, built from file number, part and database, so
// the same number in another database can be told apart.
void DocumentDetails::OpenFileInfo() {
  Guarded([this] {
    std::string database;
    core::FindDbName(context_.Connection(), database);
    const std::string number = core::Trim(file_no->Text());
    const std::string normal = app::FileWindowCaption(number, part_no->Text(), database);
    // A second form of the caption, with a line break passed in, is compared as well, so a
    // minimised window is also found.
    const std::string minimised = app::FileWindowCaption(number, part_no->Text(), database, "\n");
    core::ShowHourglass(*this);
    for (int i = 0; i < forms::Forms().Count(); ++i) {
      forms::Form& form = forms::Forms().Item(i);
      if (core::SameText(form.Tag(), "SearchMenu")) continue;
      if (form.Caption() == normal) {
        form.BringToFront();
        core::ShowDefaultPointer(*this);
        return;
      }
      if (form.Caption() == minimised) {
        // The found window takes this window's normal or maximised state; if this one is
        // minimised, the state is left alone.
        if (WindowState() == forms::vbNormal) form.SetWindowState(forms::vbNormal);
        if (WindowState() == forms::vbMaximized) form.SetWindowState(forms::vbMaximized);
        form.BringToFront();
        core::ShowDefaultPointer(*this);
        return;
      }
    }
    // The folder is read before the restriction check, and a failed read ends here, so a file
    // window opens after both have passed.
    if (ReadHoldingFolder() != 0) {
      core::ShowDefaultPointer(*this);
      core::ShowMessage("Document read error:" + std::to_string(core::db_io_erc), forms::vbOKOnly, "");
      return;
    }
    {
      app::ConnectionHandOver hand_over(context_.Connection());
      try {
        if (core::IsFileRestricted())
          core::ShowMessage("Your security level does not permit you to view this file.", forms::vbInformation, "");
        else
          app::NewForm("FIC0").Show();
      } catch (const std::exception& error) {
        core::ShowDefaultPointer(*this);
        core::ReportRunTimeError("ADV0", "FILEINFO", app::ErrorInfo(error));
      }
    }
    core::ShowDefaultPointer(*this);
  });
}

}  // namespace brev::details
