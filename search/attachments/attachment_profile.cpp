/*
 * Shows the details of the attachment in CurrentAttachment in a window that cannot be edited. The
 * constructor lays out label and field rows; loading fills the code lists, selects the entry's
 * codes, sets texts and dates, and then makes the form read-only. The addressees are kept in the
 * form and handed to a separate dialog, which the Addressee button opens in read-only mode.
 * CurrentAttachment must therefore be filled before this window is loaded.
 */
#include "attachments/attachment_profile.h"

#include <cstdio>

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "attachments/addressee_windows.h"
#include "attachments/current_attachment.h"
#include "core/dates.h"
#include "core/form_helpers.h"
#include "core/help_contexts.h"
#include "core/list_fillers.h"
#include "core/rights.h"
#include "core/texts.h"
#include "details/detail_form.h"
#include "forms/button_controls.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "forms/ui_services.h"
#include "core/record_category.h"

namespace brev::attachments {

namespace {

// Width of the blank list entry and the length handed to the code list loaders and the search by
// code.
constexpr int kCodeLength = 10;
constexpr int kLabelLeft = 240, kBoxLeft = 2700, kRowStep = 390, kFirstRow = 240;

// Rows count from 0: row 0 is at 240 and row 2 at 240 + 2 * 390 = 1020.
int RowTop(int row) { return kFirstRow + row * kRowStep; }

// The text of the masked date box; a date not set leaves the empty mask.
void ShowDateText(forms::MaskEdBox& box, const std::string& text) {
  core::ControlDateBox date_box(box);
  core::SetDateMask(date_box);
  if (!core::IsBlank(text)) box.SetText(text);
}

// A blank entry first, selected; then the entry that begins with the text.
void SelectCode(forms::ComboBox& list, const std::string& code) {
  // The list must already be loaded, since the search below runs over its entries. Each call
  // inserts another blank entry, so one call per filled list is enough.
  list.AddItem(std::string(kCodeLength, ' '), 0);
  list.SetListIndex(0);
  list.SetText(code);
  core::SelectComboByText(list, kCodeLength);
}

}  // namespace

frmAttachment::frmAttachment() : Form("frmAttachment") {
  SetHelpContextID(core::help::kAttachments);
  SetCaption("View Attachment Details");
  SetBorderStyle(3);
  Move(0, 0, 7600, 6400);
  int row = 0;
  // Places the label on the current row without moving on, so it has to be called before the place
  // call for the same row. The extra 30 sets the caption slightly lower than the top of its box.
  const auto label = [&](const char* name, const char* caption) {
    forms::Label* made = Add<forms::Label>(name);
    made->SetCaption(caption);
    made->Move(kLabelLeft, RowTop(row) + 30, kBoxLeft - kLabelLeft - 60, 255);
    return made;
  };
  const auto place = [&](forms::Control* control, int width) {
    control->Move(kBoxLeft, RowTop(row), width, 315);
    // Moving on here keeps the rows in step: a field added between two others shifts everything
    // below it, buttons included.
    ++row;
  };
  label("lblDescription", "Description");
  place(txtDescription = Add<forms::TextBox>("txtDescription"), 4600);
  label("lblAuthor", "Author");
  place(txtAuthor = Add<forms::TextBox>("txtAuthor"), 4600);
  label("lblCreated", "Created Date");
  place(dtCreated = Add<forms::MaskEdBox>("dtCreated"), 1400);
  label("lblPublication", "Publication Date");
  place(dtPublication = Add<forms::MaskEdBox>("dtPublication"), 1400);
  label("lblReceived", "Received Date");
  place(dtReceived = Add<forms::MaskEdBox>("dtReceived"), 1400);
  label("lblSecurity", "Security Code");
  place(cmbseccodes = Add<forms::ComboBox>("cmbseccodes"), 3000);
  label("lblDisposal", "Disposal Code");
  place(cboDisposal = Add<forms::ComboBox>("cboDisposal"), 3000);
  label("lblRecordCategoryID", "Record Category ID");
  place(txtRecordCategoryID = Add<forms::TextBox>("txtRecordCategoryID"), 3000);
  label("lblRecordCategoryCaption", "Record Category");
  place(lblRecordCategory = Add<forms::Label>("lblRecordCategory"), 4600);
  label("lblMediaType", "Media Type");
  place(cboMediaType = Add<forms::ComboBox>("cboMediaType"), 3000);
  label("lblFormat", "Format");
  place(cboFormat = Add<forms::ComboBox>("cboFormat"), 3000);
  label("lblOriginatingOrganisation", "Originating Organisation");
  place(cboOriginatingOrganisation = Add<forms::ComboBox>("cboOriginatingOrganisation"), 3000);
  lblIntID = label("lblIntID", "Internal ID");
  place(txtIntID = Add<forms::TextBox>("txtIntID"), 1800);
  txtIntID->SetText("00000000/0000");
  // The row keeps its space while hidden; LoadProfile shows it when the internal number switch is
  // on.
  lblIntID->SetVisible(false);
  txtIntID->SetVisible(false);

  cmdAddressee = Add<forms::CommandButton>("cmdAddressee");
  cmdAddressee->SetCaption("&Addressee");
  // After thirteen rows, row is 13, so the buttons stand at 240 + 13 * 390 + 120 = 5430.
  cmdAddressee->Move(2200, RowTop(row) + 120, 1215, 375);
  cmdClose = Add<forms::CommandButton>("cmdClose");
  cmdClose->SetCaption("&Close");
  cmdClose->Move(3700, RowTop(row) + 120, 1215, 375);
  cmdClose->SetDefault(true);
  cmdClose->SetCancel(true);
  cmdClose->Click.Connect([this] { Unload(); });
  cmdAddressee->Click.Connect([this] { cmdAddressee_Click(); });
  // The dates are shown, never entered: the focus passes on to Close.
  for (forms::MaskEdBox* date : {dtCreated, dtPublication, dtReceived})
    date->GotFocus.Connect([this] { cmdClose->SetFocus(); });
}

void frmAttachment::Form_Load() {
  app::FocusHooks().HookForm(*this);
  app::CentreForm(*this);
  // A failure while filling the fields ends in a message instead of leaving the load event, and
  // the window stays open.
  try {
    LoadProfile();
  } catch (const std::exception& error) {
    forms::MsgBox(app::ErrorInfo(error).description, forms::vbInformation);
  }
}

// Lists are loaded before codes are selected in them, and the read-only switch comes after the
// fields have received their values.
void frmAttachment::LoadProfile() {
  const AttachmentEntry& entry = CurrentAttachment;
  // The unrestricted setting chooses the general security list, otherwise the one for the user is
  // loaded.
  if (core::SecurityUnrestricted) core::LoadSecurityList(*cmbseccodes);
  else core::LoadUserSecurityList(*cmbseccodes);
  core::LoadRetentionList(*cboDisposal);
  core::LoadCodeList(*cboMediaType, "M", kCodeLength);
  core::LoadCodeList(*cboFormat, "E", kCodeLength);
  core::LoadCodeList(*cboOriginatingOrganisation, "O", kCodeLength);

  txtDescription->SetText(entry.description);
  txtAuthor->SetText(entry.author);
  SelectCode(*cboDisposal, entry.disposal_code);
  // This list gets no blank entry from SelectCode, so a blank code leaves it as the loader filled
  // it.
  if (!core::IsBlank(entry.security_code)) cmbseccodes->SetText(entry.security_code);
  SelectCode(*cboFormat, entry.format);
  SelectCode(*cboMediaType, entry.media_type);
  SelectCode(*cboOriginatingOrganisation, entry.originating_org);

  lblRecordCategory->SetCaption(entry.record_category);
  // The entry holds just the category; its code is looked up from that each time.
  txtRecordCategoryID->SetText(core::GetRecordCategoryCode(entry.record_category));

  // Kept in the form so that cmdAddressee_Click can fill the dialog again without going back to
  // the shared CurrentAttachment.
  addressees_ = entry.addressees;
  other_addressees_ = entry.other_addresses;
  // The cast gives null if the loaded form is of another type, and the texts are then left out.
  if (auto* addressee = dynamic_cast<frmAddressee*>(&app::LoadForm("frmAddressee")))
    addressee->SetTexts(addressees_, other_addressees_);

  ShowDateText(*dtCreated, entry.date_created);
  ShowDateText(*dtPublication, entry.publication_date);
  ShowDateText(*dtReceived, entry.date_received);
  core::SetFormReadOnly(*this, -1);

  // A switch that is not set counts as off, the same as a value other than "Y".
  if (details::InternalNumberSwitch().value_or("") == "Y") {
    char text[32];
    // Pads with zeros to eight and four digits: document 1234 with attachment 5 gives
    // "00001234/0005".
    std::snprintf(text, sizeof text, "%08d/%04d", static_cast<int>(entry.document_no),
                  static_cast<int>(entry.attachment_no));
    txtIntID->SetText(text);
    lblIntID->SetVisible(true);
    txtIntID->SetVisible(true);
  }
}

void frmAttachment::Form_Unload(int&) { app::FocusHooks().UnHookForm(*this); }

void frmAttachment::cmdAddressee_Click() {
  auto* addressee = dynamic_cast<frmAddressee*>(&app::LoadForm("frmAddressee"));
  if (addressee == nullptr) return;
  addressee->SetTexts(addressees_, other_addressees_);
  // Set before the modal call, so that the dialog opens with locked boxes and a Close button in
  // place of OK and Cancel.
  addressee->setFormReadOnly(-1);
  addressee->Show(forms::vbModal);
  // The dialog's buttons merely hide it, so the same form can be shown again; mode 0 makes it
  // editable for its next use. The test covers a dialog that was unloaded while open.
  if (addressee->IsLoaded()) addressee->setFormReadOnly(0);
}

}  // namespace brev::attachments
