// Viewing a version from the Version List: archived components are offered
// for reload, anything else is opened through a private copy with the
// desktop's application for its type, and else shown in the internal viewer.
// Programs and launchers are never handed to the opener; the opener only
// ever gets the private copy, never the stored file.
#include <algorithm>
#include <array>
#include <string_view>

#include "app/available_forms.h"
#include "attachments/attachment_context.h"
#include "attachments/component_files.h"
#include "attachments/document_opener.h"
#include "attachments/reload_requests.h"
#include "attachments/secure_store.h"
#include "attachments/version_list.h"
#include "attachments/viewer_files.h"
#include "codepage/codepage.h"
#include "core/audit_trail.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/network_paths.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "files/files.h"
#include "forms/ui_services.h"
#include "layouts/record_file.h"

namespace brev::attachments {

namespace {

// The types that go to the outside viewer when no application took the file
// (compared in the case the name has).
bool GoesToExternalViewer(const std::string& extension) {
  // The match is exact: "PDF" is found, while "pdf" is not and leads to the internal viewer.
  static constexpr std::array<std::string_view, 7> kTypes = {"WPD", "PDF", "WAV", "PPT", "WRI", "DOC", "XLS"};
  return std::find(kTypes.begin(), kTypes.end(), extension) != kTypes.end();
}

}  // namespace

// Returns true if an application took the file. Runnable types are refused before the opener is
// reached.
bool VersionList::OpenViewer(const std::string& full_path) {
  std::string extension;
  GetFileExtension(full_path, extension);
  if (IsRunnableType(extension)) return false;
  int32_t result = 0;
  FileOpener().ShellOpen(1, full_path, result);
  // Follows the ShellExecute convention, where values up to 32 are errors; 31, no application for
  // the type, therefore gives false. The starting 0 also counts as failure.
  return result > 32;
}

// Returns 1 if no file could be had, -1 if an application opened it, and 0 if none took it; View
// goes on to another viewer only for 0.
int16_t VersionList::ViewThroughTempCopy(ComponentEntry& component) {
  std::string file;
  if (component.own_copy || component.state == kNew) {
    file = component.local_copy;
  } else {
    file = StoredViewCopy(component);
    if (file.empty()) {
      forms::Ui().MsgBox("File not found " + StoredFilePath(component.stored_name), forms::vbExclamation,
                         "ViewUsingExternalViewer");
      return 1;
    }
  }
  // The same component can be viewed repeatedly, so a path already on the list is not added again.
  if (std::find(temporary_files_.begin(), temporary_files_.end(), file) == temporary_files_.end())
    AddTemporaryFile(file);
  // Set before the opening attempt, because View passes it to the outside viewer when that attempt
  // fails.
  view_file_ = file;
  return OpenViewer(file) ? -1 : 0;
}

// Finds the component of the selected version and acts on its reload status: "U" offers a reload,
// "R" reports the outstanding request, and anything else is viewed. The list selection and the
// buttons are restored on each of these paths.
void VersionList::View() {
  core::GetNetConnections();
  SetEnabled(false);
  core::db_io_startClock();
  const int16_t version_no = SelectedVersionNo();
  // Without a selected version the search is skipped, and only the closing steps run.
  const int16_t c = version_no >= 0 ? versions_.FindComponentEntry(component_area_, attachment_no_, version_no) : -1;
  if (c >= 0) {
    ComponentEntry component;
    versions_.GetComponentEntry(component_area_, c, component);
    const std::string status = codepage::ToUpper1252(component.reload_status);
    if (status == "U") {
      const int answer = forms::Ui().MsgBox(
          "The Component has been moved to Archive Storage " + component.archive_location +
              ". Do you wish to have the Component for this Document reloaded?",
          forms::vbOKCancel + forms::vbQuestion + forms::vbDefaultButton2, "Reload?");
      // Cancel is the default button, so pressing Enter by habit requests nothing.
      if (answer == forms::vbOK) versions_.RequestComponentReload(component, component_area_);
    } else if (status == "R") {
      ReloadRequest request;
      request.database_name = core::DatabaseName;
      request.document_no = versions_.CurrentDocumentNo();
      request.attachment_no = component.attachment_no;
      request.version_no = component.version_no;
      request.component_no = component.component_no;
      // The fields set above identify the component; the user, date and time shown are read from
      // the request after the search. If none is found, nothing is shown and the component is not
      // opened.
      if (FindReloadRequest(kReld, request)) {
        const std::string& time = request.request_time;
        // A time of "140509" is shown as 14:05; the length test keeps substr from starting beyond
        // the end of a shorter text.
        forms::Ui().MsgBox("There is an outstanding reload request for this Component from User " +
                               request.requested_by + " on " + request.request_date + " at " + time.substr(0, 2) +
                               ":" + (time.size() > 2 ? time.substr(2, 2) : ""),
                           forms::vbInformation, "");
      }
    } else {
      // The viewer window is shown without arguments, so the component is put into this shared
      // variable first and written back to the work area after the window closes.
      CurrentComponent = component;
      if (SecureComponentsEnabled()) SecureComponentTransfer(CurrentComponent.stored_name, -1);
      if (ViewThroughTempCopy(CurrentComponent) == 0) {
        std::string extension;
        GetFileExtension(CurrentComponent.stored_name, extension);
        // A stored name without an extension leaves the type to be taken from the original name.
        if (extension.empty()) GetFileExtension(CurrentComponent.original_name, extension);
        if (!GoesToExternalViewer(extension)) {
          // A viewer still loaded for an earlier component is unloaded so that it starts afresh
          // with this one.
          if (forms::Form* viewer = app::LoadedForm("frmViewer")) viewer->Unload();
          if (app::FormAvailable("frmViewer")) app::LoadForm("frmViewer").Show(forms::vbModal);
          versions_.UpdateComponentEntry(component_area_, CurrentComponent, false);
        } else {
          int32_t result = 0;
          FileOpener().ExternalOpen(1, view_file_, result);
        }
      }
    }
  }
  if (lstVerList->ListCount() > 0) {
    // Clamped to the list: an index of -1 becomes 0, and 5 in a list of three becomes 2.
    const int line = std::min(std::max(lstVerList->ListIndex(), 0), lstVerList->ListCount() - 1);
    lstVerList->SetListIndex(line);
    lstVerList->SetSelected(line, true);
  }
  UpdateButtons();
  core::db_io_stopClock();
  SetEnabled(true);
  // Written even when no component was found or the user declined the reload.
  core::AuditTrail("4I", "");
}

void VersionList::FindImagingViewer() {
  if (!image_attachment_) return;
  const std::string folder = GetWindowsFolder();
  UseKodakViewer = false;
  // The file name is appended directly, so the folder text has to end with its separator.
  if (!files::Exists(folder + "wangimg.exe")) return;
  if (forms::Form* viewer = app::LoadedForm("frmViewer")) viewer->SetLeft(1200);
}

}  // namespace brev::attachments
