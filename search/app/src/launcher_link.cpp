/*
 * Answers the launcher's window messages and passes it the user's current file, document, box or
 * space through named shared values. Hiding marks each hidden form by its Tag and keeps the real
 * Tag aside; showing uses that mark to find the forms again and puts the Tags back. The file and
 * document hand-overs borrow the record fields for the rights check and restore them afterwards.
 */
#include "app/launcher_link.h"

#include <map>
#include <optional>
#include <vector>

#include <QPointer>

#include "app/search_menu.h"
#include "app/startup.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_files.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/texts.h"
#include "forms/forms_collection.h"
#include "ipcstore/ipcstore.h"
#include "recordio/recordio.h"

namespace brev::app {

namespace {

constexpr char kMultipleSelection[] = "MULTIPLE SELECTION";
constexpr char kHiddenTag[] = "1";

// The Tags of the forms a hide request hid, kept per form until the show.
std::map<const forms::Form*, std::string>& KeptTags() {
  static std::map<const forms::Form*, std::string> kept;
  return kept;
}

void WriteValue(const char* name, const std::string& text) {
  ipc_write(name, text.data(), static_cast<short>(text.size()));
}

std::optional<std::string> ReadValue(const char* name) {
  std::string value;
  if (core::ipcReadString(name, value) == 0) return std::nullopt;
  return value;
}

// Takes the value out without a buffer for its text, which the callers have already read.
void ExtractValue(const char* name) {
  short length = 0;
  ipc_extract_cap(name, nullptr, 0, &length);
}


// The form's own Visible: a child stays visible while the main window is hidden.
bool Shown(forms::Form& form) { return form.Window() != nullptr && !form.Window()->isHidden(); }

void ShowHiddenForms() {
  for (forms::Form* form : forms::Forms()) {
    if (form->Tag() != kHiddenTag || form->WindowState() == forms::vbMinimized) continue;
    if (QWidget* window = form->Window()) {
      // Set only around show(), so that bringing the windows back does not take the focus from the
      // window the user is in; later shows activate as usual.
      window->setAttribute(Qt::WA_ShowWithoutActivating);
      window->show();
      window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    auto kept = KeptTags().find(form);
    form->SetTag(kept != KeptTags().end() ? kept->second : std::string());
  }
  KeptTags().clear();
}

void HideVisibleForms() {
  const int count = forms::Forms().Count();
  for (int i = count - 1; i >= 0; --i) {
    forms::Form& form = forms::Forms().Item(i);
    // Must come before SetTag below, which overwrites the Tag with the mark.
    KeptTags()[&form] = form.Tag();
    if (Shown(form) && form.WindowState() != forms::vbMinimized) {
      form.SetTag(kHiddenTag);
      if (QWidget* window = form.Window()) window->hide();
    }
  }
}

}  // namespace

// An answered value of -1 tells the caller that the message was handled and result holds the
// reply; 0 marks a message this program does not know.
void HandleLauncherMessage(uint32_t message, intptr_t /*wParam*/, intptr_t /*lParam*/, int16_t& answered,
                           int32_t& result) {
  switch (message) {
    case winmsg::USER_MSG_CLOSE:
      core::TraceMsg("Before USER_MSG_CLOSE");
      answered = -1;
      // The reply is taken before terminate runs. Until StartupComplete is -1 a close request is
      // answered but closes nothing.
      result = core::StartupComplete;
      if (core::StartupComplete == -1) terminate();
      return;
    case winmsg::USER_MSG_SHOW:
      core::TraceMsg("Before USER_MSG_SHOW");
      ShowHiddenForms();
      answered = -1;
      result = -1;
      return;
    case winmsg::USER_MSG_HIDE:
      core::TraceMsg("Before USER_MSG_HIDE");
      HideVisibleForms();
      answered = -1;
      result = -1;
      return;
    case winmsg::USER_MSG_PREPARE_TO_EXIT:
      core::TraceMsg("Before USER_MSG_PREPARE_TO_EXIT");
      answered = -1;
      result = core::StartupComplete;
      return;
    case winmsg::USER_MSG_RELEASE_HANDLE:
      core::TraceMsg("Before USER_MSG_RELEASE_HANDLE");
      // The reply is the record library's own status for giving up the main connection's handle.
      result = io_release_handle(core::MainConnection);
      answered = -1;
      return;
    default:
      answered = 0;
      result = -1;
      return;
  }
}

void NotifyLauncherClosed(int32_t launcher_window, int16_t module_index) {
  // The lParam pointed to a zero value; only the zero crosses here.
  winmsg::SendMessage(launcher_window, winmsg::USER_MSG_CLOSE, module_index, 0);
}

void CloseFormsExcept(const std::string& value_name) {
  // Stays 0 when no value is read, which the loop below takes as the value having gone.
  int32_t keep = 0;
  short length = 0;
  ipc_read_cap(value_name.c_str(), &keep, sizeof keep, &length);
  // Works on a copy, since unloading changes the collection being walked; a form destroyed on the
  // way shows up as null.
  std::vector<QPointer<forms::Form>> loaded;
  for (forms::Form* form : forms::Forms()) loaded.emplace_back(form);
  for (auto& form : loaded) {
    if (form == nullptr || !form->IsLoaded() || form->hWnd() == 0) continue;
    // Only the main window is known to the session by a handle, the one the
    // value holds. Once the value has gone (a second shutdown) the main
    // window is the one being unloaded, so it stays then too.
    SearchMenu* main = MainWindow();
    if (main != nullptr && form == main && (main->SessionHandle() == keep || keep == 0)) continue;
    form->RunUnload(forms::vbFormControlMenu);
  }
}

// The rights check reads the file record's fields, so number and part are placed there for its
// duration. An unrestricted file becomes the launcher's default, while a restricted one is never
// written.
void HandFileToLauncher(const std::string& number, const std::string& part) {
  const std::string kept_number = core::FieldText(core::FILE_no), kept_part = core::FieldText(core::FILE_part_no);
  core::SetField(core::FILE_no, number);
  core::SetField(core::FILE_part_no, part);
  if (core::IsFileRestricted()) {
    auto held_number = ReadValue("DFAULT-FILE-NO"), held_part = ReadValue("DFAULT-PART-NO");
    // The default is withdrawn only if it is this very file: with "A12" part "1" held, a
    // restricted "A12" part "2" leaves it in place.
    if (held_number && held_part && core::SameText(*held_number, number) && core::SameText(*held_part, part)) {
      ExtractValue("DFAULT-FILE-NO");
      ExtractValue("DFAULT-PART-NO");
    }
  } else if (!core::SameText(number, kMultipleSelection)) {
    // Padded to the fixed lengths of 20 and 4 characters; the comparison above still has to match
    // the padded text against the plain one.
    WriteValue("DFAULT-FILE-NO", core::PadToLength(number, 20));
    WriteValue("DFAULT-PART-NO", core::PadToLength(part, 4));
  }
  core::SetField(core::FILE_no, kept_number);
  core::SetField(core::FILE_part_no, kept_part);
}

void HandDocumentToLauncher(const std::string& number) {
  int16_t connection = 0;
  core::db_io_get_connection(connection);
  // Documents on another connection are not handed over; the return comes before any field is
  // touched.
  if (connection != core::MainConnection) return;
  const std::string kept = core::FieldText(core::DOCS_registration);
  core::SetField(core::DOCS_registration, number);
  if (core::IsDocumentRestricted()) {
    auto held = ReadValue("DFAULT-REGNO");
    if (held && core::SameText(*held, number)) ExtractValue("DFAULT-REGNO");
  } else if (!core::SameText(number, kMultipleSelection)) {
    WriteValue("DFAULT-REGNO", core::PadToLength(number, 10));
  }
  core::SetField(core::DOCS_registration, kept);
}

// Unlike files and documents, boxes and spaces are written without a rights check or padding. The
// multiple selection text is no real number and leaves the earlier default standing.
void HandBoxToLauncher(const std::string& number) {
  if (!core::SameText(number, kMultipleSelection)) WriteValue("DFAULT-BOX-NO", number);
}

void HandSpaceToLauncher(const std::string& number) {
  if (!core::SameText(number, kMultipleSelection)) WriteValue("DFAULT-SPACENO", number);
}

}  // namespace brev::app
