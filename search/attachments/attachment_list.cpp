/*
 * Runs the modal list of a document's attachments, with commands to add, describe, delete, move
 * and open the versions of one. Loading pushes a work area each for attachments, versions and
 * components; the commands change entries there, and the list lines are kept in step by attachment
 * number. OK commits the three areas, Cancel leaves them uncommitted, and unloading pops them in
 * either case. The selected entry travels to child windows through CurrentAttachment, and their
 * answer comes back in core::DialogOkFlag, which also decides when OK is enabled.
 */
#include "attachments/attachment_list.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "attachments/attachment_context.h"
#include "attachments/attachment_move.h"
#include "attachments/current_attachment.h"
#include "attachments/version_control.h"
#include "attachments/version_maintenance.h"
#include "core/detail_window_values.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/help_contexts.h"
#include "core/list_fillers.h"
#include "core/pick_values.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_windows.h"
#include "core/texts.h"
#include "files/files.h"
#include "forms/button_controls.h"
#include "forms/forms_collection.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "forms/ui_services.h"
#include "lookups/document_number_list.h"
#include "level_texts.h"
#include "layouts/record_file.h"

namespace brev::attachments {

namespace {

constexpr int kListButtonLeft = 8160, kFirstTop = 120, kButtonStep = 360, kListButtonWidth = 1215,
              kListButtonHeight = 330;
// Its width sets the first column's tab stop and is also the limit at which FillList shortens a
// description.
const std::string kDescriptionSample(25, '@');

// The disabled window with the hourglass while a command runs; the button
// states and the default pointer come back with it.
class Busy {
 public:
  // As a scope guard it also restores the form on the early returns of cmdmov_Click. RunVersions
  // leaves the guard to its callers, because an inner one would enable the form again while the
  // outer one still runs.
  explicit Busy(forms::Form& form) : form_(form) {
    form_.SetEnabled(false);
    core::ShowHourglass(form_);
  }
  ~Busy() {
    core::ShowDefaultPointer(form_);
    form_.SetEnabled(true);
  }

 private:
  forms::Form& form_;
};

}  // namespace

frmAttMaint::frmAttMaint() : Form("frmAttMaint"), versions_(ProgramVersionControl()) {
  SetHelpContextID(core::help::kAttachments);
  SetCaption("Attachment List");
  SetBorderStyle(3);
  SetControlBox(false);
  SetMinButton(false);
  SetMaxButton(false);
  Move(0, 0, 9600, 3500);
  txtTitle = Add<forms::MultiLineTextBox>("txtTitle");
  txtTitle->Move(120, 120, 7900, 285);
  lstAttList = Add<forms::ListBox>("lstAttList");
  lstAttList->Move(120, 420, 7900, 2500);
  // The place counts button rows from the top: place 0 sits at 120, place 2 at 840 and place 7 at
  // 2640. FirstActivationLayout later shuffles these tops.
  const auto button = [&](const char* name, const char* caption, int place) {
    forms::CommandButton* made = Add<forms::CommandButton>(name);
    made->SetCaption(caption);
    made->Move(kListButtonLeft, kFirstTop + place * kButtonStep, kListButtonWidth, kListButtonHeight);
    return made;
  };
  cmdOK = button("cmdOK", "&OK", 0);
  cmdCancel = button("cmdCancel", "&Cancel", 1);
  cmdAdd = button("cmdAdd", "&Add", 2);
  cmdModify = button("cmdModify", "&Mod Desc", 3);
  cmdDelete = button("cmdDelete", "&Delete", 4);
  cmdmov = button("cmdmov", "Mo&ve", 5);
  cmdVersions = button("cmdVersions", "&Versions", 6);
  cmdHelp = button("cmdHelp", "&Help", 7);
  cmdOK->SetDefault(true);
  cmdCancel->SetCancel(true);

  cmdOK->Click.Connect([this] { cmdOK_Click(); });
  cmdCancel->Click.Connect([this] { cmdCancel_Click(); });
  cmdAdd->Click.Connect([this] { cmdAdd_Click(); });
  cmdModify->Click.Connect([this] { cmdModify_Click(); });
  cmdDelete->Click.Connect([this] { cmdDelete_Click(); });
  cmdmov->Click.Connect([this] { cmdmov_Click(); });
  cmdVersions->Click.Connect([this] {
    Busy busy(*this);
    RunVersions();
  });
  cmdHelp->Click.Connect([this] { cmdHelp_Click(); });
  lstAttList->Click.Connect([this] { UpdateButtons(); });
  lstAttList->DblClick.Connect([this] {
    // The double-click does not pass through the button, so the button's state has to be tested
    // here.
    if (!cmdVersions->Enabled()) return;
    Busy busy(*this);
    RunVersions();
  });
  txtTitle->GotFocus.Connect([this] { txtTitle_GotFocus(); });
}

// ---- Load, activation, unload ------------------------------------------------

void frmAttMaint::Form_Load() {
  app::FocusHooks().HookForm(*this);
  txtTitle->SetBackColor(BackColor());
  // Together with the pending flag below, this keeps UpdateButtons from enabling OK during load
  // because of a DialogOkFlag left at 1 by an earlier window.
  cmdOK->SetEnabled(false);
  first_activation_pending_ = true;
  // The opener's context reaches the windows this one opens.
  AttachmentContext = core::AttachmentAccessMode;
  SetCaption("Doc Reg No " + core::AttachmentRegistrationNo + ": " + "Attachment List");
  // The returned area numbers are kept for all later access and for the pops in Form_Unload.
  // FillList reads the attachment area, so the pushes have to come first.
  areas_[kAttachmentTable] = versions_.PushWorkArea(kAttachmentTable);
  areas_[kVersionTable] = versions_.PushWorkArea(kVersionTable);
  areas_[kComponentTable] = versions_.PushWorkArea(kComponentTable);
  CurrentAttachment.num_versions = 0;
  // Only noted here; the window is closed at its activation, not in the middle of loading.
  close_on_activation_ = versions_.WorkAreasIncomplete();
  app::PlaceBelowActiveForm(*this);
  FillList();
  UpdateButtons();
}

void frmAttMaint::Form_Activate() {
  if (close_on_activation_) {
    Unload();
    return;
  }
  // The layout must run just once, because it moves buttons relative to where they stand. In
  // context 3, Versions goes to 480 and Cancel to 120; a second run would put both at 120.
  if (first_activation_pending_) {
    first_activation_pending_ = false;
    FirstActivationLayout();
    UpdateButtons();
    return;
  }
  // Later activations can follow a child window that changed versions, so the counts are compared
  // again and a nonzero answer enables OK.
  RecountVersions();
  if (core::DialogOkFlag != 0) cmdOK->SetEnabled(true);
}

void frmAttMaint::RecountVersions() {
  const int16_t area = areas_[kAttachmentTable];
  for (int line = 0; line < lstAttList->ListCount(); ++line) {
    // The line's item data gives the attachment number; the line index would not do, since deleted
    // entries have no line.
    const int16_t attachment = static_cast<int16_t>(lstAttList->ItemData(line));
    const int16_t index = versions_.FindAttachmentEntry(area, attachment);
    // Read again like the Version List (nothing changes where the records
    // cannot be read or the window holds changes not written back).
    if (index < 0 || !versions_.RefreshAttachmentRows(attachment)) continue;
    const int16_t count = versions_.CountVersions(areas_[kVersionTable], attachment);
    if (count == versions_.Attachments(area)[index].num_versions) continue;
    versions_.TakeStoredVersionCount(area, attachment, count);
    std::string text = lstAttList->List(line);
    // The count is the last tab-separated column, so only the text after the last tab is replaced:
    // "Plan, tab, A, tab, 3" becomes the same line ending in 4. The description, possibly
    // shortened, stays as shown.
    text.replace(text.rfind('\t') + 1, std::string::npos, std::to_string(count));
    lstAttList->SetList(line, text);
  }
}

void frmAttMaint::Form_Unload(int&) {
  app::FocusHooks().UnHookForm(*this);
  // Popped in the reverse order of the pushes in Form_Load. Anything to be kept must have been
  // committed before the unload starts.
  versions_.PopWorkArea(kComponentTable, areas_[kComponentTable]);
  versions_.PopWorkArea(kVersionTable, areas_[kVersionTable]);
  versions_.PopWorkArea(kAttachmentTable, areas_[kAttachmentTable]);
}

void frmAttMaint::FirstActivationLayout() {
  const int context = AttachmentContext;
  const bool view_only = versions_.ViewOnlyMode();
  // Copies the top as it is at the time of the call, so the order of the calls below matters: a
  // button must hand over its place before it moves itself.
  const auto to = [](forms::CommandButton* button, const forms::CommandButton* place) { button->SetTop(place->Top()); };
  const auto hide = [](std::initializer_list<forms::CommandButton*> buttons) {
    for (forms::CommandButton* button : buttons) button->SetVisible(false);
  };
  if ((context == 3 || context == 4) && !view_only) {
    hide({cmdOK, cmdAdd, cmdModify, cmdDelete, cmdmov});
    to(cmdVersions, cmdCancel);
    to(cmdCancel, cmdOK);
  }
  // These cases are not exclusive and build on each other's moves. Here Delete goes from 1560 to
  // 840 and Versions from 2280 to 1200.
  if (!versions_.AddAllowed() && !view_only) {
    hide({cmdAdd, cmdModify});
    to(cmdDelete, cmdAdd);
    to(cmdVersions, cmdModify);
  }
  if (!versions_.DeleteAllowed() && !view_only) {
    hide({cmdDelete, cmdmov});
    // Uses Delete's present top: 1560 normally, but 840 when the block above has already moved it,
    // so Versions closes up in both cases.
    to(cmdVersions, cmdDelete);
  }
  // What remains is Cancel at 120, Versions at 480, Help at 840 and the description button, now
  // Details, at its own 1200.
  if (view_only) {
    hide({cmdOK, cmdAdd, cmdDelete, cmdmov});
    cmdModify->SetCaption("&Details");
    to(cmdVersions, cmdCancel);
    to(cmdCancel, cmdOK);
    to(cmdHelp, cmdAdd);
  }
}

// ---- The list ---------------------------------------------------------------------

std::string frmAttMaint::ListLine(const std::string& description, const std::string& security,
                                  int16_t versions) const {
  // RecountVersions relies on the version count being the last column.
  return description + "\t" + core::TrimRight(security) + "\t" + std::to_string(versions);
}

void frmAttMaint::FillList() {
  std::vector<std::string> headings = {"Description", "Security Code", "No. Versions"};
  core::SetListTabStops(*this, *txtTitle, *lstAttList, {kDescriptionSample, std::string(10, '@'), std::string(10, '@')},
                        headings, 3);
  lstAttList->Clear();
  const int16_t area = areas_[kAttachmentTable];
  const int limit = TextWidth(kDescriptionSample);
  for (const AttachmentEntry& entry : versions_.Attachments(area)) {
    // Deleted entries stay in the work area without a line, so list index and entry index can
    // differ; the item data set below links the two.
    if (entry.state == kDeleted) continue;
    std::string description = entry.description;
    if (TextWidth(description) > limit) {
      while (!description.empty() && TextWidth(description) > limit) description.pop_back();
      // Two more characters make room for the dots: if 22 characters fit, 20 are kept and the two
      // dots follow. With fewer than two left, the dots stand alone.
      description.resize(description.size() >= 2 ? description.size() - 2 : 0);
      description += "..";
    }
    lstAttList->AddItem(ListLine(description, entry.security_code, entry.num_versions));
    lstAttList->SetItemData(lstAttList->NewIndex(), entry.attachment_no);
  }
  if (lstAttList->ListCount() > 0) lstAttList->SetListIndex(0);
}

// Returns 0 when no line is selected.
int16_t frmAttMaint::SelectedAttachment() const {
  const int index = lstAttList->ListIndex();
  return index < 0 ? int16_t{0} : static_cast<int16_t>(lstAttList->ItemData(index));
}

// Fills CurrentAttachment for the window about to open. On false, with no selection or no matching
// entry, CurrentAttachment is untouched and the callers open nothing.
bool frmAttMaint::TakeSelectedEntry() {
  if (lstAttList->ListIndex() < 0) return false;
  const int16_t area = areas_[kAttachmentTable];
  const int16_t index = versions_.FindAttachmentEntry(area, SelectedAttachment());
  if (index < 0) return false;
  versions_.GetAttachmentEntry(area, index, CurrentAttachment);
  return true;
}

void frmAttMaint::SelectAfterRemoval(int removed_at, bool previous_line) {
  const int count = lstAttList->ListCount();
  if (count == 0) return;
  const int line = previous_line ? std::max(removed_at - 1, 0) : std::min(removed_at, count - 1);
  lstAttList->SetListIndex(line);
}

// ---- Button states ----------------------------------------------------------

bool frmAttMaint::DeleteRuleAllows() const {
  const std::string level = core::Trim(core::UserLevel);
  // Tested before std::stoi, which throws on text that does not begin with a number; a level that
  // fails the test refuses deletion.
  if (!IsNumber(level)) return false;
  if (std::stoi(level) == 9) return true;
  const int16_t area = areas_[kAttachmentTable];
  const int16_t index = versions_.FindAttachmentEntry(area, SelectedAttachment());
  // Levels other than 9 may delete just an entry whose stored field is 0; an entry that is not
  // found refuses too.
  return index >= 0 && versions_.Attachments(area)[index].stored == 0;
}

void frmAttMaint::UpdateButtons() {
  // This method can enable OK but does not disable it, so a change once noted stays open for
  // saving.
  if (!(first_activation_pending_ && !cmdOK->Enabled()) && core::DialogOkFlag == 1) cmdOK->SetEnabled(true);
  // The windows these buttons open: a button whose window is not there stays off.
  const bool versions_window = app::FormAvailable("frmVer");
  if (lstAttList->ListCount() == 0 || lstAttList->ListIndex() < 0) {
    for (forms::CommandButton* button : {cmdModify, cmdDelete, cmdVersions, cmdmov}) button->SetEnabled(false);
  } else {
    cmdModify->SetEnabled(app::FormAvailable("frmAttachment"));
    cmdVersions->SetEnabled(versions_window);
    const bool allowed = DeleteRuleAllows();
    cmdDelete->SetEnabled(allowed);
    if (versions_.NumberedStoreFlag()) cmdmov->SetEnabled(allowed);
  }
  // These two tests come after the selection rule because they overrule it: they can only switch
  // Move off, whatever DeleteRuleAllows answered.
  if (!app::FormAvailable("DocNumberList")) cmdmov->SetEnabled(false);
  if (AttachmentContext == 5) cmdmov->SetEnabled(false);
  // Add needs no selection, but it goes straight on to the Version List and so depends on that
  // window.
  cmdAdd->SetEnabled(versions_window);
}

// The heading is a text box and would take the focus; it is passed to Versions if that can receive
// it, otherwise to Help.
void frmAttMaint::txtTitle_GotFocus() {
  if (cmdVersions->Enabled() && cmdVersions->Visible()) cmdVersions->SetFocus();
  else cmdHelp->SetFocus();
}

// ---- Commands -----------------------------------------------------------------

void frmAttMaint::cmdModify_Click() {
  if (TakeSelectedEntry()) app::NewForm("frmAttachment").Show(forms::vbModal);
  UpdateButtons();
}

// Opens the Version List for the selected attachment and afterwards brings entry and line up to
// date. Callers hold a Busy guard meanwhile.
void frmAttMaint::RunVersions() {
  core::db_io_startClock();
  const int line = lstAttList->ListIndex();
  if (TakeSelectedEntry()) {
    // Number and count are kept in locals because CurrentAttachment is shared and can change while
    // the child window is open.
    const int16_t attachment = CurrentAttachment.attachment_no;
    const int16_t remembered = CurrentAttachment.num_versions;
    if (app::FormAvailable("frmViewer")) app::LoadForm("frmViewer");
    // Cleared first, so that a 1 after the modal call is the answer of this run and not of an
    // earlier one.
    core::DialogOkFlag = 0;
    app::LoadForm("frmVer").Show(forms::vbModal);
    UpdateButtons();
    const int16_t version_area = areas_[kVersionTable];
    const int16_t count = versions_.CountVersions(version_area, attachment);
    // The Version List read the versions afresh: the line counts them as
    // stored, also when another workstation added some.
    if (core::DialogOkFlag == 1 || VersionsCheckedIn || count != remembered) {
      CurrentAttachment.num_versions = count;
      // Entry and line are rewritten only for a different count, for example 2 remembered and 3
      // found.
      if (count != remembered) {
        versions_.UpdateAttachmentEntry(areas_[kAttachmentTable], CurrentAttachment);
        lstAttList->SetList(line, ListLine(CurrentAttachment.description, CurrentAttachment.security_code, count));
        lstAttList->SetListIndex(line);
      }
    }
    // An attachment without versions is not kept. This also takes back the entry made by
    // cmdAdd_Click when no version was added to it.
    if (count == 0) {
      versions_.DeleteAttachmentEntry(areas_[kAttachmentTable], attachment);
      lstAttList->RemoveItem(line);
      SelectAfterRemoval(line, true);
    }
  }
  UpdateButtons();
  core::db_io_stopClock();
}

void frmAttMaint::cmdHelp_Click() {
  std::string help_file;
  core::DisplayHelp(hWnd(), forms::HELP_CONTEXT, std::to_string(HelpContextID()), help_file);
}

void frmAttMaint::cmdCancel_Click() {
  const int16_t area = areas_[kComponentTable];
  // Deletes the local files of live components marked as own copies. This has to happen before
  // Unload, which gives back the component area being read here.
  for (const ComponentEntry& entry : versions_.Components(area)) {
    if (entry.state == kDeleted || entry.own_copy == 0 || entry.local_copy.empty()) continue;
    files::Kill(entry.local_copy);
  }
  core::DialogOkFlag = 0;
  Unload();
}

void frmAttMaint::cmdOK_Click() {
  // The handler checks the button's state itself, so a call while OK is hidden or disabled commits
  // nothing.
  if (!cmdOK->Visible() || !cmdOK->Enabled()) return;
  versions_.CommitWorkArea(kAttachmentTable, areas_[kAttachmentTable]);
  versions_.CommitWorkArea(kVersionTable, areas_[kVersionTable]);
  versions_.CommitWorkArea(kComponentTable, areas_[kComponentTable]);
  // Set before Unload, after the three commits, so the opener finds 1 once the window is gone.
  core::DialogOkFlag = 1;
  Unload();
}

void frmAttMaint::cmdAdd_Click() {
  Busy busy(*this);
  const int16_t area = areas_[kAttachmentTable];
  AttachmentEntry entry;
  // One above the highest number in the area: with 3 as the highest, the new entry is 4 and is
  // described as "*** Attachment 4".
  entry.attachment_no = static_cast<int16_t>(versions_.MaxAttachmentNo(area) + 1);
  entry.description = "*** Attachment " + std::to_string(entry.attachment_no);
  entry.state = kNew;
  versions_.AddAttachmentEntry(area, entry);
  CurrentAttachment = entry;
  lstAttList->AddItem(ListLine(entry.description, "", 0));
  lstAttList->SetItemData(lstAttList->NewIndex(), entry.attachment_no);
  // RunVersions works on the selected line, so the new one must be selected before the call.
  lstAttList->SetListIndex(lstAttList->NewIndex());
  // Raised just for the duration of RunVersions, so opening the Version List by button or
  // double-click later does not find it set.
  AutomaticAddRequested = true;
  RunVersions();
  AutomaticAddRequested = false;
}

void frmAttMaint::cmdDelete_Click() {
  const int line = lstAttList->ListIndex();
  if (line < 0) return;
  core::Beep();
  if (forms::MsgBox("Are you sure you want to delete the selected attachment?", forms::vbYesNo + forms::vbQuestion) !=
      forms::vbYes)
    return;
  // Must precede RemoveItem, because the attachment number is read from the line's item data.
  versions_.DeleteAttachmentEntry(areas_[kAttachmentTable], SelectedAttachment());
  lstAttList->RemoveItem(line);
  SelectAfterRemoval(line, false);
  UpdateButtons();
  // Set directly, since UpdateButtons enables OK only when DialogOkFlag is 1, and no child window
  // has run here.
  cmdOK->SetEnabled(true);
}

// Moves the selected attachment's records to another document picked in a list. That list shares
// the current document record, so the source position and fields are noted first and the source is
// read again on each way out after the list has closed.
void frmAttMaint::cmdmov_Click() {
  const int line = lstAttList->ListIndex();
  if (line < 0) return;
  Busy busy(*this);
  int32_t source_bookmark = 0;
  core::db_io_get_bookmark(kDocs, source_bookmark);
  const int32_t source_document = core::FieldNumber(core::DOCS_internal_no);
  const std::string source_number = core::TrimRight(core::FieldText(core::DOCS_registration));
  const auto read_source_again = [&] {
    // A local copy is handed over, so source_bookmark keeps its value for the comparison with the
    // target.
    int32_t bookmark = source_bookmark;
    core::db_io_readrec(kDocs, bookmark, 0);
  };

  core::DialogOkFlag = 0;
  // The list reads on the connection that holds this document.
  int16_t connection = 0;
  core::db_io_get_connection(connection);
  app::NextFormConnection = connection;
  forms::Forms().Load<lookups::DocNumberList>(true).Show(forms::vbModal);
  if (core::DialogOkFlag != 1) {
    read_source_again();
    return;
  }
  int32_t target_bookmark = 0;
  core::db_io_get_bookmark(kDocs, target_bookmark);
  const std::string target_number = core::TrimRight(core::FieldText(core::DOCS_registration));
  // Equal bookmarks mean that the same document record was picked.
  if (target_bookmark == source_bookmark) {
    read_source_again();
    forms::MsgBox("You cannot move an attachment to the same document profile", forms::vbOKOnly, "Move Attachment");
    return;
  }
  const int16_t attachment = SelectedAttachment();
  AttachmentEntry entry;
  versions_.GetAttachmentEntry(areas_[kAttachmentTable],
                               versions_.FindAttachmentEntry(areas_[kAttachmentTable], attachment), entry);
  // A version added in this window and not saved yet has no records to move.
  const std::span<const VersionEntry> window_versions = versions_.Versions(areas_[kVersionTable]);
  // The test is not limited to the chosen attachment: one new version anywhere in the version area
  // holds the move back.
  const bool pending_version = std::any_of(window_versions.begin(), window_versions.end(),
                                           [](const VersionEntry& version) { return version.state == kNew; });
  // An empty result stands both for unsaved versions and for a move that failed; both end in the
  // same message and leave the list as it was.
  const std::optional<int16_t> moved =
      pending_version ? std::nullopt : MoveAttachmentRecords(source_document, attachment, target_bookmark);
  read_source_again();
  if (!moved) {
    forms::MsgBox("Cannot move '" + entry.description + "'.\nPlease save your changes and try again.",
                  forms::vbInformation);
    UpdateButtons();
    return;
  }
  // The target's new records name the same stored files: they stay.
  versions_.DeleteAttachmentEntry(areas_[kAttachmentTable], attachment, true);
  lstAttList->RemoveItem(line);
  SelectAfterRemoval(line, false);
  forms::MsgBox("Attachment " + entry.description + " has been moved from " + source_number + " to " + target_number,
                forms::vbOKOnly, "Move Attachment");
  UpdateButtons();
  cmdOK->SetEnabled(true);
}

}  // namespace brev::attachments
