/*
 * Shows the disposal, box number, status and dates of the document that is in the DOCS buffer when
 * the window loads; nothing can be edited. Form_Load first copies the fields it needs, then makes
 * the lookups that can fail, and fills the other boxes only if those succeed. Two configuration
 * flags can hide the active-until date and the disposal.
 */
#include "details/retention_details.h"

#include "app/failed_reads.h"
#include "app/focus_hooks.h"
#include "core/configuration.h"
#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/locations.h"
#include "core/pick_values.h"
#include "core/texts.h"
#include "details/code_lookup.h"

namespace brev::details {

namespace {
constexpr int kActiveUntilFlag = 16, kDisposalFlag = 17;

// A missing date leaves the box empty.
void ShowDate(forms::MaskEdBox& box, const core::FieldValue& date) {
  const std::string text = core::DateToMaskText(date);
  if (!text.empty() && text != "  /  /    ") box.SetText(text);
}
}  // namespace

RetentionDetails::RetentionDetails() : DetailForm("Retention") {
  DesignFixedChild("Retention", forms::vbFixedSingle, false, 8000, 2148);
  Label26 = AddLabel(*this, "Label26", "Disposal", 120, 150, 1500);
  disposal = AddBox(*this, "disposal", 1680, 120, 4600);
  LABEL31 = AddLabel(*this, "LABEL31", "Box No", 120, 480, 1500);
  box_no = AddBox(*this, "box_no", 1680, 450, 2400);
  Label19 = AddLabel(*this, "Label19", "Status", 120, 810, 1500);
  status = AddBox(*this, "status", 1680, 780, 2400);
  Label20 = AddLabel(*this, "Label20", "Active Until Date", 4300, 480, 1700);
  Active_D = AddDateBox(*this, "Active_D", 6100, 450);
  Label18 = AddLabel(*this, "Label18", "Arch/Des Date", 4300, 810, 1700);
  Archive_D = AddDateBox(*this, "Archive_D", 6100, 780);
  Cancel = Add<forms::CommandButton>("Cancel");
  Cancel->SetCaption("&Cancel");
  Cancel->SetCancel(true);
  Cancel->Move(6500, 1200, 1200, 375);
  Cancel->Click.Connect([this] { cancel_Click(); });
  // The dates are shown, never edited.
  for (forms::MaskEdBox* box : {Active_D, Archive_D})
    box->GotFocus.Connect([this] {
      // The focus is passed on only while Cancel is able to take it.
      if (Cancel->Visible() && Cancel->Enabled()) Cancel->SetFocus();
    });
}

void RetentionDetails::Form_Load() {
  app::FocusHooks().HookForm(*this);
  if (WindowState() == forms::vbNormal) {
    SetWidth(8000);
    SetHeight(2148);
  }
  // The index is the caption's place in DocumentCaptions. The at() call throws if the list is too
  // short, and 49 is the highest index used here.
  const struct {
    forms::Label* label;
    int index;
  } captions[] = {{Label19, 31}, {Label18, 27}, {Label20, 29}, {LABEL31, 49}, {Label26, 30}};
  for (const auto& c : captions)
    core::SizeControlToCaption(core::DocumentCaptions.at(static_cast<size_t>(c.index)), *c.label, *this);
  core::SetFormReadOnly(*this, -1);
  for (forms::MaskEdBox* box : {Active_D, Archive_D}) {
    core::ControlDateBox date_box(*box);
    core::SetDateMask(date_box);
  }
  // Everything of the document first: the box lookups move other buffers.
  const std::string retention_status = core::FieldText(core::DOCS_retention_status),
                    code = core::FieldText(core::DOCS_retention);
  const core::FieldValue active_until = core::FieldDate(core::DOCS_active_until),
                         archived = core::FieldDate(core::DOCS_date_archived);
  // After a failed read the window is unloaded, and the return below keeps the rest from touching
  // its controls.
  const bool read = app::TellingFailedReads(*this, [&] {
    // A loose document, and one whose flag is blank, is found by its number.
    box_no->SetText(
        core::FieldText(core::DOCS_on_file) == "Y"
            ? core::GetFileBoxNo(core::FieldText(core::DOCS_file_no), core::FieldText(core::DOCS_file_part_no))
            : core::GetDocumentBoxNo(core::FieldText(core::DOCS_registration)));
    // Uses the copied code rather than the DOCS buffer, which the box lookup just above may have
    // moved.
    disposal->SetText(CodedFieldText(CodeTable::Code, code, NotOnFile::CodeAlone, 'S').text);
  }, [this] { Unload(); });
  if (!read) return;
  status->SetText(retention_status);
  ShowDate(*Active_D, active_until);
  ShowDate(*Archive_D, archived);
  // A flag hides the box together with its label, so no caption is left beside an empty place. The
  // boxes were filled all the same.
  auto flag_set = [](int index) { return core::SameText(core::DocumentHideFlags.at(static_cast<size_t>(index)), "Y"); };
  if (flag_set(kActiveUntilFlag)) {
    Active_D->SetVisible(false);
    Label20->SetVisible(false);
  }
  if (flag_set(kDisposalFlag)) {
    disposal->SetVisible(false);
    Label26->SetVisible(false);
  }
}

void RetentionDetails::cancel_Click() {
  // In this window only the Cancel button sets the flag; an unload after a failed read leaves it
  // as it was.
  core::DialogOkFlag = 1;
  Unload();
}

void RetentionDetails::Form_Unload(int& /*Cancel*/) { app::FocusHooks().UnHookForm(*this); }

}  // namespace brev::details
