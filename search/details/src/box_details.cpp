/*
 * Shows one storage box, read-only, on two tabs. The load adopts the database selected by the
 * opener, puts the configured captions on the controls and copies the record out of the BOX
 * buffer, adding descriptions, whereabouts, review dates and related boxes from other records. It
 * then hands the box number to the launcher and writes an audit entry. Later activations select
 * the window's database again, as other windows may have changed it. The contents command reads
 * the box once more, because the contents window takes it from the same buffer.
 */
#include "details/box_details.h"

#include <cstdlib>
#include <exception>

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/failed_reads.h"
#include "app/focus_hooks.h"
#include "app/launcher_link.h"
#include "app/program_state.h"
#include "core/audit_trail.h"
#include "core/barcodes.h"
#include "core/configuration.h"
#include "core/data_dictionary.h"
#include "core/dates.h"
#include "core/detail_window_values.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/list_fillers.h"
#include "core/pick_values.h"
#include "core/locations.h"
#include "core/raw_date.h"
#include "core/record_layer.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "details/code_lookup.h"
#include "forms/forms_collection.h"
#include "forms/ui_services.h"
#include "core/record_category.h"
#include "core/review_dates.h"
#include "core/unreachable_records.h"

namespace brev::details {

using core::FieldDescriptor;

namespace {
// Rule B: a date, or an empty date box.
void ShowDate(forms::MaskEdBox& box, const FieldDescriptor& field) {
  // The field yields either a date or some other value; whatever is not a date counts as no date.
  const core::FieldValue value = core::FieldDate(field);
  core::ControlDateBox date_box(box);
  if (!std::holds_alternative<core::Date>(value)) {
    // The text is cleared before the mask is set, so that nothing of an earlier value remains in
    // the empty pattern.
    box.SetText("");
    core::SetDateMask(date_box);
    return;
  }
  box.SetText(core::DateToMaskText(value));
}

// Rule A: the code and its description, or the code alone when the record is
// missing or its description is blank.
std::string CodeAndDescription(CodeTable table, const std::string& code, char type = ' ') {
  // A blank code gives an empty text and no lookup. Code "HR  " with description "Personnel" gives
  // "HR - Personnel"; without a description it gives "HR".
  if (core::IsNulString(code)) return "";
  const std::optional<std::string> description = LookupDescription(table, code, type);
  if (!description || core::Trim(*description).empty()) return core::TrimRight(code);
  return core::TrimRight(code) + " - " + *description;
}

}  // namespace

// Builds the line from the first source that applies: holder, destroyed, records centre, storage
// space, archived, none. A box with a holder therefore shows the holder even when its status is
// DESTROYED. Holder "A12" named "Registry" with since "D" gives " A12 - Registry since D ",
// including the outer spaces.
std::string BoxNowAtLine(const BoxWhereabouts& where) {
  std::string location;
  std::string since = where.since;
  if (!core::IsBlank(where.holder)) {
    location = core::TrimRight(where.holder);
    // A holder whose name was not found is shown by number alone.
    if (where.holder_name) location += " - " + core::TrimRight(*where.holder_name);
  } else if (core::Trim(where.disposition) == "DESTROYED") {
    location = "Destroyed";
    // A destroyed box counts from its archive date and not from its last movement.
    since = where.archived_since;
  } else if (!core::IsNulString(where.records_centre)) {
    location = where.centre_caption + " " + where.records_centre;
  } else if (!core::IsNulString(where.space_no)) {
    // With caption "Center", centre "RC1" and space "S04" the text reads "Center RC1(S04)".
    location = where.centre_caption + " " + where.space_centre + "(" + where.space_no + ")";
  } else if (core::Trim(where.disposition) == "ARCHIVED") {
    // Reached only when neither a records centre nor a space is known; an archived box with a
    // known place shows that place and keeps the movement date.
    location = "Archived";
    since = where.archived_since;
  } else {
    location = "Records Center to be nominated";
  }
  std::string line = " " + location;
  // A blank date leaves out the whole "since" part.
  if (!core::IsNulString(since)) line += " since " + core::TrimRight(since);
  return line + " ";
}

// Lays out the controls and connects their events. The captions given here are placeholders for
// design; Form_Load replaces most of them with the configured ones.
BoxDetails::BoxDetails() : DetailForm("BOXVIEW") {
  DesignFixedChild("Box Details", forms::vbFixedDialog, true, 10800, 6360);

  tabBox = Add<forms::SSActiveTabs>("tabBox");
  tabBox->Move(60, 60, 9420, 6180);
  tabBox->AddTab("Profile");
  tabBox->AddTab("Other");
  forms::Container& profile = tabBox->Page(0);
  forms::Container& other = tabBox->Page(1);

  // The internal number and the buttons sit on the form itself and not on a page, so they stay in
  // view whichever tab is selected.
  lblIntNo = AddLabel(*this, "lblIntNo", "Internal No", 9600, 120, 1080);
  txtIntNo = AddBox(*this, "txtIntNo", 9600, 390, 1080);
  cancel = Add<forms::CommandButton>("cancel");
  cancel->SetCaption("&Cancel");
  cancel->SetCancel(true);
  cancel->Move(9600, 840, 1080, 375);
  ContCommand = Add<forms::CommandButton>("ContCommand");
  ContCommand->SetCaption("C&ontents");
  // Enter opens the contents, while Esc closes the window through the cancel button.
  ContCommand->SetDefault(true);
  ContCommand->Move(9600, 1320, 1080, 375);

  LabelNowAt = AddLabel(profile, "LabelNowAt", "Box now at", 90, 105, 1800);
  BoxNowAt = AddBox(profile, "BoxNowAt", 1950, 75, 7300);
  LabelBoxNo = AddLabel(profile, "LabelBoxNo", "User Box No", 90, 405, 1800);
  box_no = AddBox(profile, "box_no", 1950, 375, 2600);
  LabelSecurity = AddLabel(profile, "LabelSecurity", "Security Code", 4700, 405, 1500);
  security = AddBox(profile, "security", 6300, 375, 2950);
  LabelDescr = AddLabel(profile, "LabelDescr", "Description", 90, 705, 1800);
  BoxDescr = Add<forms::MultiLineTextBox>("BoxDescr", forms::In(profile));
  BoxDescr->Move(1950, 675, 7300, 855);
  // The leading numbers place the column of labels and the column of boxes; the number in each row
  // is its vertical position, in steps of 300. The helper stores the new controls through the
  // addresses given, so the members are valid only after this call.
  AddLabelledRows(profile, {90, 1800, 1950, 4300},
                  {{&LabelSeries, "LabelSeries", "Series Code", &series, "series", 1605},
                   {&LabelBoxType, "LabelBoxType", "Box Type", &BoxType, "BoxType", 1905},
                   {&LabelDepartment, "LabelDepartment", "Department", &Department, "Department", 2205},
                   {&LabelKeyContact, "LabelKeyContact", "Key Contact", &KeyContact, "KeyContact", 2505},
                   {&LabelSpaceNo, "LabelSpaceNo", "Space Number", &SpaceNo, "SpaceNo", 2805},
                   {&LabelDisposal, "LabelDisposal", "Retention", &Disposal, "Disposal", 3105},
                   {&LabelDisposition, "LabelDisposition", "Status", &Disposition, "Disposition", 3405},
                   {&LabelBarcode, "LabelBarcode", "Barcode No", &barcode, "barcode", 3705},
                   {&LabelConsign, "LabelConsign", "Consignment No", &consign_no, "consign_no", 4005},
                   {&LabelRecCentBox, "LabelRecCentBox", "Records Center BoxNo", &reccentboxnum, "reccentboxnum",
                    4305}});
  AddLabelledRows(profile, {6400, 1550, 7980, 0},
                  {{&LabelFrom, "LabelFrom", "Contents From Date", &From_D, "From_D", 1605},
                   {&LabelTo, "LabelTo", "Contents To Date", &To_D, "To_D", 1905},
                   {&LabelCreated, "LabelCreated", "Date Created", &Created_D, "Created_D", 2205},
                   {&LabelUser1, "LabelUser1", "Event Date1", &User_D1, "User_D1", 2505},
                   {&LabelUser2, "LabelUser2", "Event Date2", &User_D2, "User_D2", 2805},
                   {&LabelActiveUntil, "LabelActiveUntil", "Active Until", &Active_Until, "Active_Until", 3105},
                   {&LabelArchive, "LabelArchive", "Arch/Des Date", &Archive_D, "Archive_D", 3405}});
  available = AddLabel(profile, "available", "", 6400, 3735, 1700);
  available->SetVisible(false);

  chkPermanent = Add<forms::CheckBox>("chkPermanent", forms::In(other));
  chkPermanent->SetCaption("Permanent Record");
  chkPermanent->Move(90, 90, 2400, 255);
  AddLabelledRows(other, {90, 1800, 1950, 4000},
                  {{&LabelVital, "LabelVital", "Vital Record Type", &txtVitalRecordType, "txtVitalRecordType", 450},
                   {&LabelCategoryID, "LabelCategoryID", "Record Category ID", &txtRecordCategoryID,
                    "txtRecordCategoryID", 765, 0, 1500},
                   {&LabelCategory, "LabelCategory", "Record Category", &txtRecordCategory, "txtRecordCategory",
                    1080}});
  LabelRelated = AddLabel(other, "LabelRelated", "Related Boxes", 90, 1440, 1800);
  cmbRelated = Add<forms::ComboBox>("cmbRelated", forms::In(other));
  cmbRelated->Move(1950, 1410, 4000, 315);
  AddLabelledRows(other, {6300, 1700, 8100, 0},
                  {{&LabelLastReview, "LabelLastReview", "Last Review Date", &dtLastReviewDate, "dtLastReviewDate",
                    450},
                   {&LabelNextReview, "LabelNextReview", "Next Review Date", &dtNextReviewDate, "dtNextReviewDate",
                    765}});

  cancel->Click.Connect([this] { cancel_Click(); });
  ContCommand->Click.Connect([this] { ContCommand_Click(); });
  // Setting the text from the record also raises Change, so the marker is stripped at load as
  // well.
  barcode->Change.Connect([this] { core::StripBarcodeMarker(*barcode); });
  BoxDescr->Change.Connect([this] { core::ShowScrollBarIfNeeded(*BoxDescr, *this); });
  BoxDescr->KeyDown.Connect([this](int&, int) { core::BeepWhenFull(*BoxDescr, core::BOX_description); });
  // The category ID is not taken from the box record. It is derived whenever the category text
  // changes, so DisplayBoxRecord sets the category alone and the ID follows.
  txtRecordCategory->Change.Connect(
      [this] { txtRecordCategoryID->SetText(core::GetRecordCategoryId(txtRecordCategory->Text())); });
  for (forms::MaskEdBox* box : {Active_Until, Archive_D, Created_D, From_D, To_D, User_D1, User_D2})
    GuardDateBox(*box, *cancel, true);
  // The review dates are for display: focus moves straight on to the cancel button, provided that
  // it is visible and enabled and can take it.
  for (forms::MaskEdBox* box : {dtLastReviewDate, dtNextReviewDate})
    box->GotFocus.Connect([this] {
      if (cancel->Visible() && cancel->Enabled()) cancel->SetFocus();
    });
  ShowFormNameOn(*barcode, "BOXVIEW");
  ShowFormNameOn(*cancel, "BOXVIEW");
}

// Loads in a fixed order: database, layout, masks, captions, read-only state, then the record. The
// launcher and the audit trail follow only after the record has been shown.
void BoxDetails::Form_Load() {
  app::FocusHooks().HookForm(*this);
  // Must come before any read: it takes over the database the opener selected, which later calls
  // of Select return to.
  context_.AdoptAtLoad();
  GrowToHold(*tabBox, tabBox->Top());
  try {
    InstanceNo = app::NextFormInstance();
    app::CascadeChildForm(*this, InstanceNo);
    // The boxes get their date masks before DisplayBoxRecord puts dates in them.
    for (forms::MaskEdBox* box : {Active_Until, Archive_D, Created_D, From_D, To_D, User_D1, User_D2}) {
      core::ControlDateBox date_box(*box);
      core::SetDateMask(date_box);
    }
    // Pairs a control with its place in the configured list of box captions. The numbers follow
    // that list and not the order on the form, so a new control needs the index of its own
    // caption.
    struct Caption {
      forms::Control* control;
      int index;
    };
    const Caption captions[] = {{LabelBoxNo, 0},      {LabelSecurity, 20},  {LabelDescr, 2},     {LabelSeries, 14},
                                {LabelBoxType, 4},    {LabelDepartment, 5}, {LabelKeyContact, 7}, {LabelSpaceNo, 21},
                                {LabelDisposal, 6},   {LabelDisposition, 3}, {LabelBarcode, 19}, {LabelConsign, 15},
                                {LabelRecCentBox, 17}, {LabelFrom, 12},     {LabelTo, 13},       {LabelCreated, 1},
                                {LabelUser1, 9},      {LabelUser2, 10},     {LabelActiveUntil, 8}, {LabelArchive, 11},
                                {LabelCategoryID, 23}, {LabelCategory, 24}, {LabelRelated, 27},  {chkPermanent, 22},
                                {LabelLastReview, 25}, {LabelNextReview, 26}};
    for (const Caption& c : captions)
      core::SizeControlToCaption(core::BoxCaptions.at(static_cast<size_t>(c.index)), *c.control, *this);
    core::SetFormReadOnly(*this, -1);
    // The read-only pass covers the tab control too; it is enabled again so that the user can
    // reach the second page.
    tabBox->SetEnabled(true);
    tabBox->SetSelectedTab(0);
    DisplayBoxRecord();
    // This text stands in the number field when no single box is meant, so it is not handed on as
    // a box number.
    if (core::Trim(box_no->Text()) != "MULTIPLE SELECTION") app::HandBoxToLauncher(box_no->Text());
    SetCaption(core::BoxCaptions.at(0) + " " + box_no->Text() + "  (" + context_.DatabaseName() + ")");
    // Written last: a load that ends in an exception before this point leaves no audit entry.
    core::AuditTrail("4H", "");
  } catch (const core::RecordReadError& error) {
    // A window that could not read what it shows is not left showing part of it.
    app::TellFailedRead(error);
    Unload();
    return;
  } catch (const std::exception& error) {
    // Unlike a failed read, other errors leave the window open with the fields filled so far.
    core::ReportRunTimeError("BOXVIEW", "FORMLOAD", app::ErrorInfo(error));
  }
}

// Fills the controls from the BOX buffer. The order matters in places: the location needs the box
// number already on the form, and the related items need the internal number.
void BoxDetails::DisplayBoxRecord() {
  // Everything the window shows of the box, before the lookups move other
  // buffers (the BOX buffer itself stays put until the EXT read).
  int32_t internal_no = 0;
  core::GetField(core::BOX_internal_no, internal_no);
  // Set even when the field is hidden, because LoadRelatedItems reads the number back from this
  // box.
  txtIntNo->SetText(std::to_string(internal_no));
  // Without a configured switch the visibility stays as it is; with one, only "Y" shows the
  // number.
  if (const std::optional<std::string> shown = InternalNumberSwitch()) {
    lblIntNo->SetVisible(*shown == "Y");
    txtIntNo->SetVisible(*shown == "Y");
  }
  ShowDate(*Created_D, core::BOX_date_created);
  ShowDate(*User_D1, core::BOX_event_date1);
  ShowDate(*User_D2, core::BOX_event_date2);
  ShowDate(*From_D, core::BOX_contents_from);
  ShowDate(*To_D, core::BOX_contents_to);
  ShowDate(*Archive_D, core::BOX_date_archived);
  ShowDate(*Active_Until, core::BOX_active_until);
  Disposition->SetText(core::FieldText(core::BOX_disposition));
  BoxType->SetText(CodeAndDescription(CodeTable::BoxType, core::FieldText(core::BOX_box_type)));
  Department->SetText(CodeAndDescription(CodeTable::Department, core::FieldText(core::BOX_department)));
  // The Code table is searched with a type letter as well: 'S' for the retention code here, 'V'
  // for the vital record type below.
  Disposal->SetText(CodeAndDescription(CodeTable::Code, core::FieldText(core::BOX_retention), 'S'));
  KeyContact->SetText(CodeAndDescription(CodeTable::Officer, core::FieldText(core::BOX_key_contact)));
  SpaceNo->SetText(core::FieldText(core::BOX_space_no));
  reccentboxnum->SetText(core::FieldText(core::BOX_rc_box_no));
  // Only "N" counts as unavailable; a blank or any other value counts as available.
  available->SetCaption(core::SameText(core::FieldText(core::BOX_available), "N") ? "Unavailable" : "Available");
  barcode->SetText(core::FieldText(core::BOX_barcode));
  std::string description = core::FieldText(core::BOX_description);
  // Done on a copy, before the text reaches the box, so the record buffer keeps its own
  // characters.
  core::ReplaceNonPrintable(description, " ");
  BoxDescr->SetText(description);
  consign_no->SetText(core::FieldText(core::BOX_consignment));
  box_no->SetText(core::FieldText(core::BOX_no));
  series->SetText(CodeAndDescription(CodeTable::Series, core::FieldText(core::BOX_series)));

  // The box holds the record number of its security entry and not the code. When that record is
  // not found the security field stays blank.
  int32_t reference = 0;
  core::GetField(core::BOX_sec, reference);
  core::db_io_readrec(kSec, reference, 0);
  if (core::RecordFound(kSec)) security->SetText(core::FieldText(core::SEC_code));

  // Uses the text of box_no, so it cannot move above the line that sets it.
  LoadLocation();
  const std::string vital = core::FieldText(core::BOX_vital_record_type);
  if (!core::IsNulString(vital)) {
    // This differs from CodeAndDescription: a type that is not on file leaves the field empty
    // instead of showing the code, and one with an empty description shows the code followed by "
    // - ".
    const std::optional<std::string> description_v = LookupDescription(CodeTable::Code, vital, 'V');
    txtVitalRecordType->SetText(description_v ? core::TrimRight(vital) + " - " + *description_v : "");
  }
  LoadReviewDates();
  // Raises Change, whose handler fills in the category ID.
  txtRecordCategory->SetText(core::FieldText(core::BOX_record_category));
  chkPermanent->SetValue(core::SameText(core::FieldText(core::BOX_permanent), "Y") ? 1 : 0);
  // Kept last, when every BOX field has been copied to the form and the buffer may move.
  LoadRelatedItems();
}

// Finds where the box is now from its latest BXMV movement and leaves the wording to BoxNowAtLine.
// A box without movements falls back on its own space number and its creation date.
void BoxDetails::LoadLocation() {
  BoxWhereabouts where;
  where.disposition = core::FieldText(core::BOX_disposition);
  where.archived_since = core::DateToMaskText(core::FieldDate(core::BOX_date_archived));
  where.centre_caption = core::SpaceCaptions.at(1);
  const std::string box = box_no->Text();
  const std::string own_space = core::FieldText(core::BOX_space_no);
  const core::FieldValue created = core::FieldDate(core::BOX_date_created);

  // The highest date and the time "9999" put the start beyond the latest movement of the box, so
  // the single step that follows lands on the newest one.
  core::SetField(core::BXMV_box_no, box);
  core::SetField(core::BXMV_date, core::MaxKeyDate);
  core::SetField(core::BXMV_time, std::string("9999"));
  core::db_io_start(kBxmv, 0, 0, 1);
  core::db_io_next(kBxmv, 0);
  // The step may land on a movement of another box, or on none, when this box has never moved; the
  // box number is therefore compared too.
  if (core::RecordFound(kBxmv) && core::FieldText(core::BXMV_box_no) == box) {
    where.since = core::DateToMaskText(core::FieldDate(core::BXMV_date));
    where.holder = core::FieldText(core::BXMV_ao_no);
    // The kind tells what the destination is: "S" a storage space, "R" a records centre. With any
    // other kind both stay blank, and the line falls to the holder or the status.
    const std::string type = core::FieldText(core::BXMV_kind);
    if (type == "S") where.space_no = core::FieldText(core::BXMV_to);
    if (type == "R") where.records_centre = core::FieldText(core::BXMV_to);
  } else {
    where.since = std::holds_alternative<core::Date>(created) ? core::FormatShortDate(std::get<core::Date>(created))
                                                              : std::string(" ");
    where.space_no = own_space;
  }
  // Ends the scan on both paths, before the holder or the space is looked up.
  core::db_io_endstart(kBxmv);

  // Only the source that BoxNowAtLine will show is looked up. A holder outranks a space there, so
  // with a holder the centre of the space is not needed.
  if (!core::IsBlank(where.holder)) {
    core::SetField(core::AO_no, where.holder);
    core::db_io_read(kAo, 0, 0);
    if (core::RecordFound(kAo)) where.holder_name = core::FieldText(core::AO_name);
  } else if (!core::IsNulString(where.space_no)) {
    where.space_centre = core::GetRecCenterSpace(where.space_no);
  }
  BoxNowAt->SetText(BoxNowAtLine(where));
}

// The last review date comes from the record; the next one is worked out from it with the cycle of
// the vital record type and is not stored here. A Monday with a cycle of 5 days would fall on
// Saturday, so the result is moved off the weekend.
void BoxDetails::LoadReviewDates() {
  const core::FieldValue last = core::FieldDate(core::BOX_last_review);
  const std::string vital = core::FieldText(core::BOX_vital_record_type);
  core::ControlDateBox last_box(*dtLastReviewDate), next_box(*dtNextReviewDate);
  // Both masks are set before the test for a date, because the early return relies on them for the
  // empty pattern.
  core::SetDateMask(last_box);
  core::SetDateMask(next_box);
  if (!std::holds_alternative<core::Date>(last)) return;  // both show the empty pattern
  dtLastReviewDate->SetText(core::DateToMaskText(last));
  dtNextReviewDate->SetText(
      core::DateToMaskText(core::AddDaysSkippingWeekend(last, core::GetVitalRecordCycle(vital))));
}

void BoxDetails::LoadRelatedItems() {
  // The text was written by DisplayBoxRecord from a whole number, so the conversion gives that
  // number back.
  ShowRelatedItems(*cmbRelated, 'S', static_cast<int32_t>(std::atol(txtIntNo->Text().c_str())));
}

void BoxDetails::Form_Activate() {
  // Another window may have selected a different database since this one was last active.
  context_.Select();
  core::ShowDefaultPointer(*this);
  // -1 is the program's true value. The flag is shared by the whole program and is set again at
  // each activation.
  core::SkipDateValidation = -1;
  for (forms::MaskEdBox* box : {Active_Until, Archive_D, Created_D, From_D, To_D, User_D1, User_D2}) {
    // Setting the mask replaces the content of the box, so the text is kept and put back
    // afterwards.
    const std::string text = box->Text();
    core::ControlDateBox date_box(*box);
    core::SetDateMask(date_box);
    box->SetText(text);
  }
  // The contents window belongs to its own module; the command waits for it.
  ContCommand->SetEnabled(app::FormAvailable("BOXCNT"));
}

void BoxDetails::Form_GotFocus() {
  // SetFocus is called only when the button can take the focus.
  if (cancel->Visible() && cancel->Enabled()) cancel->SetFocus();
}

void BoxDetails::Form_Unload(int& /*Cancel*/) { app::FocusHooks().UnHookForm(*this); }

void BoxDetails::Form_MouseDown(int Button, int Shift, int /*X*/, int /*Y*/) { ShowFormName(Button, Shift, "BOXVIEW"); }

void BoxDetails::cancel_Click() {
  // The flag is shared, so it is cleared before the window goes; whoever reads it afterwards finds
  // 0.
  core::DialogOkFlag = 0;
  Unload();
}

// Brings an open contents window of this box forward, or reads the box again and opens a new one.
void BoxDetails::ContCommand_Click() {
  core::ShowHourglass(*this);
  // Must match the caption that BoxContents::Form_Load sets, trimmed number included; otherwise an
  // open window is not recognised and a second one appears.
  const std::string title = "Contents of " + core::Trim(box_no->Text());
  if (BringForwardWindow(title, true)) {
    core::ShowDefaultPointer(*this);
    return;
  }
  try {
    // The box is read again: other windows may have moved the buffer.
    context_.Select();
    // The number shown on the form is the key, since the buffer may hold another box by now. The
    // contents window then takes the box from the buffer filled here.
    core::SetField(core::BOX_no, box_no->Text());
    core::db_io_read(kBox, 0, 0);
    if (!core::RecordFound(kBox)) {
      core::ShowDefaultPointer(*this);
      core::ShowMessage("Box record was not found: Erc=" + std::to_string(core::db_io_erc), forms::vbOKOnly, "");
      return;
    }
    // The form is disabled while the contents load, so that a second click cannot start another
    // window.
    SetEnabled(false);
    // Enables the form again on every way out of the block. On an exception this happens before
    // the handlers run, so messages appear over a form that is already usable.
    struct Enable {
      forms::Form& form;
      ~Enable() { form.SetEnabled(true); }
    } enable{*this};
    forms::Form& contents = app::NewForm("BOXCNT");
    // The contents window unloads itself when its databases or records cannot be read, so it is
    // shown only if it is still loaded.
    if (contents.IsLoaded() && contents.MdiChild()) contents.Show();
  } catch (const core::RecordReadError& error) {
    core::ShowDefaultPointer(*this);
    app::TellFailedRead(error);
    return;
  } catch (const std::exception& error) {
    core::ShowDefaultPointer(*this);
    const core::RunTimeErrorInfo info = app::ErrorInfo(error);
    // 364 is the run-time error for an object that was unloaded. A contents window that closed
    // during its own load is not reported a second time.
    if (info.number != 364) core::ReportRunTimeError("BOXVIEW", "Contcommand", info);
    return;
  }
  core::ShowDefaultPointer(*this);
}

}  // namespace brev::details
