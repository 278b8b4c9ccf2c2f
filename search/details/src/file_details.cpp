/*
 * Builds the file folder window, fills it from the FILE record buffer and opens the related
 * windows. Loading copies what it needs from the buffer before the lookups, then checks for
 * documents, looks for a freeze reason, writes the audit record and places the window. The first
 * activation reads the configuration, hides fields and closes the gaps, guarded by LayoutDone
 * because those moves are relative. Later activations only select the window's context again and
 * refresh masks and buttons. StoredFileNo and StoredPartNo keep the key of the part shown, since
 * other steps may leave another record in the buffer.
 */
#include "details/file_details.h"

#include <exception>

#include "ado/ado.h"
#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app/failed_reads.h"
#include "app/focus_hooks.h"
#include "app/launcher_link.h"
#include "app/program_state.h"
#include "core/audit_trail.h"
#include "core/configuration.h"
#include "core/dates.h"
#include "core/detail_window_values.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/form_helpers.h"
#include "core/global_listing.h"
#include "core/locations.h"
#include "core/number_entry.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/sql_literals.h"
#include "core/texts.h"
#include "details/code_lookup.h"
#include "details/detail_commands.h"
#include "details/folder_documents.h"
#include "details/freeze_reason.h"
#include "forms/ui_services.h"
#include "core/record_category.h"
#include "core/review_dates.h"
#include "core/unreachable_records.h"
#include "part_number.h"

namespace brev::details {

using core::FieldDescriptor;

namespace {

// Joins the title and description rows. Title_Change searches for the same pair to find the end of
// the first title row, so the two uses must agree.
constexpr const char* kCrLf = "\r\n";

// Pads with zeros to the width of a part number key: 3 becomes "0003", while 12345 stays as it is.
// The size test also keeps the unsigned subtraction from wrapping round.
std::string FourDigits(int32_t number) {
  std::string digits = std::to_string(number);
  return digits.size() < 4 ? std::string(4 - digits.size(), '0') + digits : digits;
}

// A field without a date leaves the box alone, so it keeps the empty mask that Form_Load has set
// before.
void SetDate(forms::MaskEdBox& box, const FieldDescriptor& field) {
  const core::FieldValue value = core::FieldDate(field);
  if (std::holds_alternative<core::Date>(value)) box.SetText(core::DateToMaskText(value));
}
}  // namespace

// Creates all controls in code. The positions given here are the full layout with nothing hidden;
// CascadeFileForm and CascadeOtherTab later move controls relative to them, so a changed Top or
// Left here also changes the result of the gap closing.
FileDetails::FileDetails() : DetailForm("FIC0") {
  SetCaption("File Details");
  SetMdiChild(true);
  SetBorderStyle(forms::vbFixedDialog);
  SetMinButton(false);
  SetMaxButton(false);
  Move(0, 0, 11640, 5760);

  tabFile = Add<forms::SSActiveTabs>("tabFile");
  tabFile->Move(60, 60, 10380, 5640);
  tabFile->AddTab("Profile");
  tabFile->AddTab("Other");
  forms::Container& profile = tabFile->Page(0);
  forms::Container& other = tabFile->Page(1);

  lblIntNo = AddLabel(*this, "lblIntNo", "Internal No", 10500, 120, 1020);
  txtIntNo = AddBox(*this, "txtIntNo", 10500, 390, 1020);
  cancel = Add<forms::CommandButton>("cancel");
  cancel->SetCaption("&Cancel");
  cancel->Move(10500, 840, 1020, 375);
  Docs = Add<forms::CommandButton>("Docs");
  Docs->SetCaption("&Documents");
  Docs->Move(10500, 1320, 1020, 375);
  cmdextend = Add<forms::CommandButton>("cmdextend");
  cmdextend->SetCaption("&Extend");
  cmdextend->SetDefault(true);
  cmdextend->Move(10500, 1800, 1020, 375);

  // Profile: the number rows, then two columns and the description.
  Label4 = AddLabel(profile, "Label4", "Now at", 90, 105, 1800);
  current_location = AddBox(profile, "current_location", 1950, 75, 8200);
  Label1 = AddLabel(profile, "Label1", "File Folder No", 90, 405, 1800);
  file_no = AddBox(profile, "file_no", 1950, 375, 3000);
  Label9 = AddLabel(profile, "Label9", "Part No", 5100, 405, 900);
  part_no = AddBox(profile, "part_no", 6000, 375, 700);
  ForeignFileLabel = AddLabel(profile, "ForeignFileLabel", "Foreign File", 6900, 405, 1100);
  Label28 = AddLabel(profile, "Label28", "Security Code", 90, 705, 1800);
  security = AddBox(profile, "security", 1950, 675, 3000);
  // Four labels stand beside one multi-line box, one for each title row at steps of 230, so the
  // last is at 1695. Only the first has a text now; Form_Load gives each its configured caption.
  for (int i = 0; i < 4; ++i) Label6[i] = AddLabel(profile, "Label6", i == 0 ? "Title" : "", 90, 1005 + 230 * i, 1800, i);
  Title = Add<forms::MultiLineTextBox>("Title", forms::In(profile));
  Title->Move(1950, 975, 5400, 945);
  lblRecordCategoryID = AddLabel(profile, "lblRecordCategoryID", "Record Category ID", 7560, 705, 1650);
  txtRecordCategoryID = AddBox(profile, "txtRecordCategoryID", 9270, 675, 1100);
  cmdRCDetails = Add<forms::CommandButton>("cmdRCDetails", forms::In(profile));
  cmdRCDetails->SetCaption("RC Details");
  cmdRCDetails->Move(9270, 1005, 1100, 315);
  // The rows pass the addresses of the member pointers, which the helper fills with the controls
  // it creates. The members can be used only after the call, as freezeReason is further down.
  AddLabelledRows(profile, {90, 1800, 1950, 4400},
                  {{&Label5, "Label5", "Disposition", &disposition, "disposition", 1935},
                   {&Label14, "Label14", "File type", &file_type, "file_type", 2205},
                   {&Label8, "Label8", "Series", &series, "series", 2490},
                   {&Label12, "Label12", "Department", &Department, "Department", 2760},
                   {&Label26, "Label26", "Disposal", &disposal, "disposal", 3030},
                   {&Label13, "Label13", "Location", &Location, "Location", 3315},
                   {&Label20, "Label20", "Trap", &trap_reason, "trap_reason", 3615},
                   {&Label19, "Label19", "Old Series No", &old_no, "old_no", 3915}});
  AddLabelledRows(profile, {7560, 1650, 9270, 0},
                  {{&Label22, "Label22", "Date created", &Create_D, "Create_D", 1395},
                   {&Label23, "Label23", "Date closed", &Closed_D, "Closed_D", 1665},
                   {&LABEL30, "LABEL30", "Archive/Destroy", &Archive_D, "Archive_D", 1935},
                   {&RetainUntil, "RetainUntil", "Active Until Date", &ActiveUntil, "ActiveUntil", 2490},
                   {&EventDate1L, "EventDate1L", "Event Date 1", &EventDate1, "EventDate1", 2760},
                   {&Label2, "Label2", "Event Date 2", &EventDate2, "EventDate2", 3030}});
  Label21 = AddLabel(profile, "Label21", "Barcode No", 6570, 3345, 1650);
  barcode = AddBox(profile, "barcode", 8310, 3315, 2000);
  Label7 = AddLabel(profile, "Label7", "User Box No", 6570, 3645, 1650);
  Box = AddBox(profile, "Box", 8310, 3615, 2000);
  Label29 = AddLabel(profile, "Label29", "Related Files", 6570, 3945, 1650);
  related = Add<forms::ComboBox>("related", forms::In(profile));
  related->Move(8310, 3915, 2000, 315);
  // Five caption labels for the five description rows, again 230 apart; MoveDescription restacks
  // them with the same step.
  for (int i = 0; i < 5; ++i)
    Label3[i] = AddLabel(profile, "Label3", i == 0 ? "Description" : "", 90, 4245 + 230 * i, 1800, i);
  Description = Add<forms::MultiLineTextBox>("Description", forms::In(profile));
  Description->Move(1950, 4215, 8360, 1095);

  // Other.
  chkPermanent = Add<forms::CheckBox>("chkPermanent", forms::In(other));
  chkPermanent->SetCaption("Permanent Record");
  chkPermanent->Move(90, 90, 2400, 255);
  AddLabelledRows(other, {90, 1700, 1845, 4000},
                  {{&Label25, "Label25", "Vital Record Type", &txtVitalRecordType, "txtVitalRecordType", 450},
                   {&ULabel1, "ULabel1", "User Code 1", &txtfuser1, "txtfuser1", 765},
                   {&ULabel2, "ULabel2", "User Code 2", &txtfuser2, "txtfuser2", 1080},
                   {&ULabel3, "ULabel3", "User Code 3", &txtfuser3, "txtfuser3", 1410},
                   {&Label10, "Label10", "Freeze Reason", &freezeReason, "freezeReason", 1725, 0, 5000}});
  freezeReason->SetMaxLength(255);
  AddLabelledRows(other, {7300, 1750, 9135, 0},
                  {{&Label34, "Label34", "Last Review Date", &dtLastReviewDate, "dtLastReviewDate", 465},
                   {&Label33, "Label33", "Next Review Date", &dtNextReviewDate, "dtNextReviewDate", 810}});
  Label37 = AddLabel(other, "Label37", "FolderSupplemental Markup List", 7300, 1365, 1650);
  cmdSupplemental = Add<forms::CommandButton>("cmdSupplemental", forms::In(other));
  cmdSupplemental->SetCaption("...");
  cmdSupplemental->Move(9000, 1410, 450, 315);

  cancel->Click.Connect([this] { cancel_Click(); });
  Docs->Click.Connect([this] { Docs_Click(); });
  cmdextend->Click.Connect([this] { cmdextend_Click(); });
  cmdRCDetails->Click.Connect([this] { cmdRCDetails_Click(); });
  cmdSupplemental->Click.Connect([this] { cmdSupplemental_Click(); });
  // Title_Change is the one place here that fills txtRecordCategoryID, so it has to be connected
  // before LoadFields sets the title.
  Title->Change.Connect([this] { Title_Change(); });
  // These six boxes are also the ones that get their masks in Form_Load and Form_Activate; the two
  // review dates are guarded with the other setting and get their masks in LoadReviewDates.
  for (forms::MaskEdBox* box : {Create_D, Closed_D, Archive_D, ActiveUntil, EventDate1, EventDate2})
    GuardDateBox(*box, *cancel, true);
  for (forms::MaskEdBox* box : {dtLastReviewDate, dtNextReviewDate}) GuardDateBox(*box, *cancel, false);
  ShowFormNameOn(*Description, "FIC0");
}

// A minimised window has a line break between the parts of its caption, an open one a space.
std::string FileDetails::WindowCaption(const std::string& file_no, const std::string& part, const std::string& database,
                                 bool minimised) {
  return app::FileWindowCaption(file_no, part, database, minimised ? "\n" : " ");
}

// Hooks the window, adopts the database context, then prepares masks, captions and the read-only
// state before any value is loaded. The masks must come first, because SetDate leaves a box
// without a date as it finds it.
void FileDetails::Form_Load() {
  app::FocusHooks().HookForm(*this);
  context_.AdoptAtLoad();
  // Counts the stages for the error message, where it appears as the line. Every failure inside
  // LoadFields that reaches the general handler is therefore told as 6.
  int step = 2;
  try {
    step = 3;
    for (forms::MaskEdBox* box : {Archive_D, Closed_D, Create_D, EventDate1, EventDate2, ActiveUntil}) {
      core::ControlDateBox date_box(*box);
      core::SetDateMask(date_box);
    }
    step = 4;
    struct Caption {
      forms::Label* label;
      int index;
    };
    // The number is the position in FileCaptions, not the order on the window. Positions 0 and 1
    // are used again by Docs_Click for the title of the list. Labels absent from the table, such
    // as Label4 and Label10, keep the text from the constructor.
    const Caption captions[] = {{Label1, 0},    {Label9, 1},       {Label6[0], 3},   {Label6[1], 4},  {Label6[2], 5},
                                {Label6[3], 6}, {Label19, 2},      {Label20, 15},    {Label3[0], 7},  {Label3[1], 8},
                                {Label3[2], 9}, {Label3[3], 10},   {Label3[4], 11},  {Label22, 12},   {Label23, 13},
                                {LABEL30, 14},  {Label5, 16},      {Label14, 17},    {Label12, 18},   {Label26, 19},
                                {Label13, 20},  {EventDate1L, 21}, {Label2, 22},     {RetainUntil, 24},
                                {Label21, 23},  {Label8, 25},      {ULabel1, 26},    {ULabel2, 27},   {ULabel3, 28},
                                {Label28, 29},  {lblRecordCategoryID, 30}, {Label29, 31}, {Label25, 33}, {Label37, 34},
                                {Label34, 35},  {Label33, 36},     {Label7, 37}};
    for (const Caption& c : captions)
      core::SizeControlToCaption(core::FileCaptions.at(static_cast<size_t>(c.index)), *c.label, *this);
    step = 5;
    core::SetFormReadOnly(*this, -1);
    // Enabled again after the read-only pass, so that the user can still change tabs and open the
    // list of related files. LoadFields disables the list once more when it is empty.
    tabFile->SetEnabled(true);
    related->SetEnabled(true);
    tabFile->SetSelectedTab(0);
    step = 6;
    // Comes last, since it needs the masks, and its closing step places the finished window.
    LoadFields();
  } catch (const core::RecordReadError& error) {
    // A window that could not read what it shows is not left showing part of it.
    app::TellFailedRead(error);
    Unload();
    return;
  } catch (const std::exception& error) {
    // Any other failure is shown and recorded, but the window stays open with what has been filled
    // so far.
    core::ShowMessage("FIC0 FORM -" + app::ErrorInfo(error).description + "\nLine = " + std::to_string(step),
                      forms::vbCritical, "");
    core::ReportRunTimeError("FIC0", "FORMLOAD", app::ErrorInfo(error));
  }
}

// The order is fixed by the record buffer: key and box first, then all FILE values, then the
// lookups, and the documents check only after everything else has been taken from the buffer.
void FileDetails::LoadFields() {
  // The key is kept as stored text for later searches and the audit record; the part box shows it
  // as a plain number, so the box's text is not the key.
  StoredFileNo = core::FieldText(core::FILE_no);
  StoredPartNo = core::FieldText(core::FILE_part_no);
  file_no->SetText(StoredFileNo);
  part_no->SetText(std::to_string(PartNumber(StoredPartNo)));
  // Reads the two boxes just filled, so it cannot stand earlier.
  RefreshCaption();
  std::string box;
  core::FindBoxOfFilePart(StoredFileNo, StoredPartNo, box, context_.DatabaseName());
  Box->SetText(core::TrimRight(box));
  // Needs file_no, part_no and Box filled, because it hands over their texts.
  HandCurrentFolder();
  LoadDates();
  // The FILE buffer is the window's until the lookups below, which read
  // other files only; keep what the later steps take from it.
  const std::string old_series = core::FieldText(core::FILE_old_series_no);
  const std::string trap = core::FieldText(core::FILE_trap_reason), bar = core::FieldText(core::FILE_barcode);
  const bool foreign = core::FieldText(core::FILE_foreign) == "F";
  // Run on the spot so that the result can be const; the number starts at zero before GetField
  // fills it.
  const int32_t internal_no = [] {
    int32_t number = 0;
    core::GetField(core::FILE_internal_no, number);
    return number;
  }();
  std::array<std::string, 4> titles;
  for (int i = 0; i < 4; ++i) titles[i] = core::FieldText(*core::FILE_title_rows[i]);
  std::array<std::string, 5> lines;
  for (int i = 0; i < 5; ++i) lines[i] = core::FieldText(core::FieldElement(core::FILE_description, i));
  for (int i = 0; i < 10; ++i) SupplementalMarkingCodes[i] = core::FieldText(*core::FILE_supplemental_rows[i]);
  std::array<std::string, 10> related_files;
  for (int i = 0; i < 10; ++i) related_files[i] = core::FieldText(core::FieldElement(core::FILE_related_no, i));
  const std::string permanent = core::FieldText(core::FILE_permanent);

  // Still reads its codes from the FILE buffer, as LoadReviewDates does below, so nothing that
  // reads FILE may be put between the copying above and these two.
  LoadCodedFields();
  old_no->SetText(old_series);
  LoadSecurity();
  trap_reason->SetText(trap);
  barcode->SetText(bar);
  ForeignFileLabel->SetVisible(foreign);
  LoadReviewDates();
  chkPermanent->SetValue(core::SameText(permanent, "Y") ? 1 : 0);
  txtIntNo->SetText(std::to_string(internal_no));
  // Sets ShowInternalNo, which Place uses below to choose the window's height.
  SetInternalNumberVisibility();
  // All four rows are joined even when blank, so the text has three line breaks in every case. A
  // title "Leases" with empty rows still ends its first line, which Title_Change needs to find the
  // category.
  std::string title = titles[0];
  for (int i = 1; i < 4; ++i) title += kCrLf + titles[i];
  Title->SetText(title);
  std::string description = lines[0];
  for (int i = 1; i < 5; ++i) description += kCrLf + lines[i];
  Description->SetText(description);
  related->Clear();
  // Blank entries are left out, so the list can hold from none to ten files; the first is selected
  // to be visible without opening the list.
  for (const std::string& file : related_files)
    if (!core::IsBlank(file)) related->AddItem(file);
  if (related->ListCount() > 0)
    related->SetListIndex(0);
  else
    related->SetEnabled(false);

  // Hidden while the folder's documents are looked through, and shown again only if the check
  // finds one the user may see.
  Docs->SetVisible(false);
  std::string location;
  core::GetBoxLocationText(context_.DatabaseName(), location);
  current_location->SetText(location);
  Docs->SetVisible(HasFolderDocuments(file_no->Text(), StoredPartNo));
  Docs->SetEnabled(app::FormAvailable("FileDocList"));
  // A failure of the SQL part is reported; the audit record and the
  // placement still follow.
  LoadFreezeReason();
  WriteAudit();
  Place();
}

// Must run while the FILE buffer still holds the record shown.
void FileDetails::LoadDates() {
  SetDate(*Archive_D, core::FILE_date_archived);
  SetDate(*Closed_D, core::FILE_date_closed);
  SetDate(*Create_D, core::FILE_date_created);
  SetDate(*EventDate1, core::FILE_event_date1);
  SetDate(*EventDate2, core::FILE_event_date2);
  SetDate(*ActiveUntil, core::FILE_active_until);
}

// Copies every code out of the buffer before the first lookup, then shows the text found for each.
// Department, series and location have tables of their own; the others share the Code table and
// are told apart by the type letter, so the same code can stand for different texts under 'S' and
// 'D'.
void FileDetails::LoadCodedFields() {
  const std::string department = core::FieldText(core::FILE_department),
                    series_code = core::FieldText(core::FILE_series),
                    disposal_code = core::FieldText(core::FILE_retention),
                    disposition_code = core::FieldText(core::FILE_disposition),
                    type_code = core::FieldText(core::FILE_file_type), location = core::FieldText(core::FILE_location),
                    vital = core::FieldText(core::FILE_vital_record_type);
  std::array<std::string, 3> users;
  for (int i = 0; i < 3; ++i) users[i] = core::FieldText(*core::FILE_user_code_rows[i]);
  auto show = [](forms::TextBox& box, CodeTable table, const std::string& code, char type = ' ') {
    box.SetText(CodedFieldText(table, code, NotOnFile::Emptied, type).text);
  };
  show(*Department, CodeTable::Department, department);
  show(*series, CodeTable::Series, series_code);
  show(*disposal, CodeTable::Code, disposal_code, 'S');
  show(*disposition, CodeTable::Code, disposition_code, 'D');
  show(*file_type, CodeTable::Code, type_code, 'F');
  show(*Location, CodeTable::Location, location);
  show(*txtVitalRecordType, CodeTable::Code, vital, 'V');
  // Types and boxes are matched by position: the first user code is looked up under type '1' and
  // shown in txtfuser1.
  const char user_types[] = {'1', '2', '3'};
  forms::TextBox* user_boxes[] = {txtfuser1, txtfuser2, txtfuser3};
  for (int i = 0; i < 3; ++i) show(*user_boxes[i], CodeTable::Code, users[i], user_types[i]);
}

// The record holds only a reference number, which is read from SEC to get the code to show.
void FileDetails::LoadSecurity() {
  int32_t reference = 0;
  core::GetField(core::FILE_sec, reference);
  // SEC belongs to the standard database, reached on the session's connection.
  core::db_io_set_connection(core::MainConnection);
  core::db_io_readrec(kSec, reference, 0);
  // The window's own connection is put back directly after the read; the lookups that follow would
  // otherwise search the standard database.
  core::db_io_set_connection(context_.Connection());
  // Without a matching record the box stays empty.
  if (core::RecordFound(kSec)) security->SetText(core::FieldText(core::SEC_code));
}

// The next review date is not stored: it is worked out from the last one and the cycle of the
// vital record type. Without a last review date there is nothing to count from.
void FileDetails::LoadReviewDates() {
  const core::FieldValue last = core::FieldDate(core::FILE_last_review);
  const std::string vital = core::FieldText(core::FILE_vital_record_type);
  core::ControlDateBox last_box(*dtLastReviewDate), next_box(*dtNextReviewDate);
  // Both masks are set before the early return, so that the boxes have them even when they stay
  // empty.
  core::SetDateMask(last_box);
  core::SetDateMask(next_box);
  if (!std::holds_alternative<core::Date>(last)) return;  // both stay empty
  dtLastReviewDate->SetText(core::DateToMaskText(last));
  dtNextReviewDate->SetText(
      core::DateToMaskText(core::AddDaysSkippingWeekend(last, core::GetVitalRecordCycle(vital))));
}

// Looks in the SQL tables for a freeze reason for this folder part. The visibility left here
// counts later too: CascadeOtherTab treats the left column as empty only when freezeReason is
// hidden.
void FileDetails::LoadFreezeReason() {
  // Hidden first, so that no reason, a missing data source and a failed query all end with the
  // pair out of sight.
  freezeReason->SetVisible(false);
  Label10->SetVisible(false);
  try {
    const std::string connection_string = core::BuildConnectionString();
    // Thrown here so that a missing set-up takes the same path as a failed connection and is
    // reported by the handler below.
    if (connection_string.empty()) throw ado::Error("no SQL data source is set up");
    ado::Connection connection;
    connection.Open(connection_string);
    // The tables of the window's own database.
    const auto reason = HoldingFreezeReason(connection, core::GetDbEngine(), core::TrimRight(context_.Prefix()),
                                            StoredFileNo, StoredPartNo);
    if (reason) {
      freezeReason->SetText(*reason);
      freezeReason->SetVisible(true);
      Label10->SetVisible(true);
    }
  } catch (const std::exception& error) {
    core::ShowMessage("FIC0 FORM -" + app::ErrorInfo(error).description + "\nLine = 24", forms::vbCritical, "");
    core::ReportRunTimeError("FIC0", "FORMLOAD", app::ErrorInfo(error));
  }
}

// Puts back only the number and the part; the other FILE fields stay as the last read left them.
void FileDetails::WriteAudit() {
  // The audit subject is the part shown: the documents check may have left
  // another part of the folder in the buffer.
  core::SetField(core::FILE_no, StoredFileNo);
  core::SetField(core::FILE_part_no, StoredPartNo);
  core::AuditTrail("4F", "");
}

// Takes the next instance number and lets CascadeChildForm set the position from it. Width and
// height are noted before that call and set again after it, so the cascade decides only where the
// window stands.
void FileDetails::Place() {
  cancel->SetCancel(true);
  InstanceNo = app::NextFormInstance();
  const int width = Width();
  kept_height_ = Height();
  app::CascadeChildForm(*this, InstanceNo);
  SetWidth(width);
  // The taller size applies when the internal number is shown, so SetInternalNumberVisibility must
  // have run before.
  SetHeight(ShowInternalNo == "Y" ? 6375 : kept_height_);
}

void FileDetails::SetInternalNumberVisibility() {
  const std::optional<std::string> value = InternalNumberSwitch();
  // Without a setting, ShowInternalNo and both controls stay as they are.
  if (!value) return;
  ShowInternalNo = *value;
  lblIntNo->SetVisible(ShowInternalNo == "Y");
  txtIntNo->SetVisible(ShowInternalNo == "Y");
}

// Tells the launcher which folder and box are current, at load and again on focus. It does nothing
// during a global search or when the window shows another database than the session's, where the
// numbers would belong to other records. A blank box number is not handed over.
void FileDetails::HandCurrentFolder() {
  if (core::GlobalSearchOpen != 0 || !context_.IsSessionDatabase()) return;
  app::HandFileToLauncher(file_no->Text(), part_no->Text());
  if (!core::IsBlank(Box->Text())) app::HandBoxToLauncher(Box->Text());
}

void FileDetails::RefreshCaption() {
  // The name kept at load: after a global search FindDbName can name
  // another database.
  SetCaption(WindowCaption(file_no->Text(), part_no->Text(), context_.DatabaseName(), WindowState() == forms::vbMinimized));
}

// Minimising and restoring change the separator in the caption, so it is built again on each
// resize.
void FileDetails::Form_Resize() { RefreshCaption(); }

void FileDetails::Form_GotFocus() {
  // Focus is given only to a button that can take it.
  if (cancel->Visible() && cancel->Enabled()) cancel->SetFocus();
  if (core::GlobalSearchOpen == 0) HandCurrentFolder();
}

// Undoes the HookForm call made in Form_Load.
void FileDetails::Form_Unload(int& /*Cancel*/) { app::FocusHooks().UnHookForm(*this); }

// Runs each time the window comes to the front. The context is selected first, because another
// window may have worked with a different database in the meantime.
void FileDetails::Form_Activate() {
  context_.Select();
  core::SkipDateValidation = -1;
  for (forms::MaskEdBox* box : {Archive_D, Closed_D, Create_D, EventDate1, EventDate2, ActiveUntil}) {
    // The text is saved before the mask is set and written back afterwards, so that setting the
    // mask cannot lose the date.
    const std::string text = box->Text();
    core::ControlDateBox date_box(*box);
    core::SetDateMask(date_box);
    box->SetText(text);
  }
  EnableByRegistration();
  // The steps below move controls relative to where they stand; a second pass would shift them
  // again.
  if (LayoutDone) return;
  // Disabled until the definitions have been read and it is known whether there are extended
  // fields at all.
  cmdextend->SetEnabled(false);
  core::LoadExtendedFieldDefs("C10", 0);
  bool any_extended = false;
  // One caption that is not empty is enough to count as having extended fields.
  for (const std::string& caption : core::ExtendedFieldLayout.captions) any_extended |= !caption.empty();
  extended_defined_ = any_extended;
  // Sets the full height first, since CascadeFileForm takes the freed rows off the current height.
  SetHeight(ShowInternalNo == "Y" ? 6375 : 6120);
  core::ReadConfFields();
  // Hiding comes before the two cascades: CascadeOtherTab looks at what is visible to decide
  // whether to drop the second tab.
  HideConfiguredFields();
  CascadeFileForm();
  CascadeOtherTab();
  LayoutDone = true;
  // Called again because extended_defined_ has only now been worked out; the call above used its
  // earlier value.
  EnableByRegistration();
}

// A button is enabled only if the window it opens is available. Extend also needs defined fields,
// and RC Details a known category: when the category is missing, the button is left disabled as
// Title_Change set it.
void FileDetails::EnableByRegistration() {
  cmdextend->SetEnabled(extended_defined_ && app::FormAvailable("frmExtend"));
  Docs->SetEnabled(app::FormAvailable("FileDocList"));
  cmdSupplemental->SetEnabled(app::FormAvailable("SupplementalForm"));
  if (!app::FormAvailable("KwdDetail")) cmdRCDetails->SetEnabled(false);
  else if (!category_missing_) cmdRCDetails->SetEnabled(true);
}

// Tells whether the folder part has at least one document the user may see. If the first two are
// restricted and the third is not, the search stops at the third and the answer is true; if all
// are restricted it is false.
bool FileDetails::HasFolderDocuments(const std::string& file_number, const std::string& part_number) {
  bool found = false;
  try {
    ForEachFolderDocument(file_number, part_number, [&found] {
      found = !core::IsDocumentRestricted();
      // The result tells the loop whether to go on, so it stops at the first document that is not
      // restricted.
      return !found;
    });
  } catch (const std::exception& error) {
    core::ShowMessage(app::ErrorInfo(error).description, forms::vbInformation, forms::AppTitle());
    // After a failure the answer is no, which leaves the Documents button hidden.
    return false;
  }
  return found;
}

// Opens the document list for this part. To word its title it searches for the next part: for a
// stored "0002" it looks for "0003", and if there is none this is the last part and the title says
// "related to" instead of "attached to".
void FileDetails::Docs_Click() {
  // Is this the folder's last part?
  core::SetField(core::FILE_no, StoredFileNo);
  core::SetField(core::FILE_part_no, FourDigits(PartNumber(StoredPartNo) + 1));
  core::db_io_find(kFile, 0);
  const bool last_part = !core::RecordFound(kFile);
  // The search key was the next part, so the part shown is put back before the list opens.
  core::SetField(core::FILE_part_no, StoredPartNo);
  // An open list is closed first, so that the new one does not stand beside a list for another
  // folder.
  if (forms::Form* open = app::LoadedForm("FileDocList")) open->Unload();
  // The list reads through this window's database.
  app::ConnectionHandOver hand_over(context_.Connection());
  forms::Form& list = app::NewForm("FileDocList");
  list.SetCaption(std::string(last_part ? "Documents related to " : "Documents attached to ") +
                  core::FileCaptions.at(0) + " " + core::TrimRight(file_no->Text()) + " " + core::FileCaptions.at(1) +
                  " " + part_no->Text());
  // The location is passed on only if the list has a box of that name.
  if (forms::Control* location = list.FindControl("current_location")) location->SetText(current_location->Text());
  list.Show();
  list.BringToFront();
}

// The extended window gets its task through the shared values in core, so mode, key and number are
// set before it is loaded. The number comes from txtIntNo, which is filled at load even when it is
// hidden.
void FileDetails::cmdextend_Click() {
  core::ExtendedFormMode = 2;
  core::ExtendedFormKey = "C10";
  core::ExtendedFormIntNo = txtIntNo->Text();
  if (forms::Form* open = app::LoadedForm("frmExtend")) open->Unload();
  // The context is selected before the configuration file is opened, so that the open goes to this
  // window's database.
  context_.Select();
  core::db_io_open(kConf, "");
  app::LoadForm("frmExtend").Show();
}

void FileDetails::cmdRCDetails_Click() { ShowRecordCategory(txtRecordCategoryID->Text()); }

void FileDetails::cmdSupplemental_Click() {
  // Uses the codes copied at load, as the buffer may hold another record by now.
  ShowSupplementalMarkings(SupplementalMarkingCodes, "FolderSupplemental Markings - '" + file_no->Text() + "'");
}

// Takes the category from the first title row alone: "Leases\r\nNorth" asks for the category of
// "Leases". A text without a line break is ignored and leaves the former ID in place.
void FileDetails::Title_Change() {
  const std::string text = Title->Text();
  const size_t line_end = text.find(kCrLf);
  if (line_end == std::string::npos) return;
  txtRecordCategoryID->SetText(core::GetRecordCategoryId(text.substr(0, line_end)));
  if (core::Trim(txtRecordCategoryID->Text()).empty()) {
    // Remembered so that EnableByRegistration, which runs on every activation, does not enable the
    // button again.
    category_missing_ = true;
    cmdRCDetails->SetEnabled(false);
  }
}

}  // namespace brev::details
