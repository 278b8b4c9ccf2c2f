/*
 * Builds and fills the window that shows one document record, either loose or attached to a file.
 * One class serves both kinds: the attached flag picks the layout, the extra controls and parts of
 * the load order, and a name table supplies the control names. The constructor makes the controls
 * and connects the clicks, then Form_Load runs LoadCommon, which copies the DOCS fields into the
 * boxes and enables the buttons last. The DOCS and FILE fields are shared, so the document must be
 * in them before the load, and the window keeps its own internal number, page count and dump
 * state. Activation and focus put its values back into shared state and the launcher.
 */
#include "details/document_details.h"

#include <exception>

#include "app/available_forms.h"
#include "app/child_forms.h"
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
#include "core/form_helpers.h"
#include "core/locations.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "details/code_lookup.h"
#include "forms/ui_services.h"
#include "fulltext/retention_info.h"
#include "ipcstore/ipcstore.h"
#include "reports/now_at_location.h"
#include "core/record_category.h"
#include "core/review_dates.h"
#include "core/unreachable_records.h"
#include "part_number.h"

namespace brev::details {

using core::FieldDescriptor;

namespace {

// LoadLookups lays this text over a code box when the code was looked up and not found.
constexpr const char* kNotOnFile = "** CODE NOT ON FILE **";

// Starts from 0, so a field that GetField leaves unset counts as zero, which the callers take as
// "none", as with the security number and the dump count.
int32_t Number(const FieldDescriptor& field) {
  int32_t number = 0;
  core::GetField(field, number);
  return number;
}

std::string DateText(const FieldDescriptor& field) { return core::DateToMaskText(core::FieldDate(field)); }

// The mask is set before the text, so the date goes into the box in its masked form.
void ShowDocDate(forms::MaskEdBox& box, const FieldDescriptor& field) {
  core::ControlDateBox date_box(box);
  core::SetDateMask(date_box);
  box.SetText(DateText(field));
}

}  // namespace

// Creates every control once and hands the pointers to members. The part number, document number,
// folio and File Info controls, with their captions, are made only when attached is true, so any
// code that touches them must test attached_ or the pointer first. The boxes stay empty here;
// LoadCommon fills them.
DocumentDetails::DocumentDetails(const char* form_name, const Names& names, bool attached)
    : DetailForm(form_name), names_(names), attached_(attached) {
  SetCaption(attached ? "Document attached to a file" : "Loose Document Detail");
  SetMdiChild(true);
  SetBorderStyle(forms::vbFixedSingle);
  SetMaxButton(false);
  // The button column keeps as wide a margin from the right border as the
  // tabs keep from the left one.
  Move(0, 0, 10230, attached ? 5415 : 5445);
  // Captions sit 30 lower than the top passed in, so a caption and its box can be given the same
  // top and still line up. The index in Named tells apart controls that share one name.
  auto label = [&](forms::Container& in, const Named& n, const std::string& caption, int left, int top,
                   int width = 1200) { return AddLabel(in, n.name, caption, left, top + 30, width, n.index); };

  tabDocument = Add<forms::SSActiveTabs>("tabDocument");
  tabDocument->Move(60, 60, 8700, 5040);
  tabDocument->AddTab("Profile");
  tabDocument->AddTab("Other");
  forms::Container& profile = tabDocument->Page(0);
  forms::Container& other = tabDocument->Page(1);

  // The button column.
  auto button = [&](const char* name, const char* caption, int top) {
    auto* made = Add<forms::CommandButton>(name);
    made->SetCaption(caption);
    made->Move(8850, top, 1150, 360);
    return made;
  };
  Sender = button(names.sender.name, "S&ender", 120);
  Status = button(names.status.name, "&Status", 540);
  Workflow = button(names.workflow.name, "&Workflow", 960);
  RetButton = button("RetButton", "&Retention", 1380);
  Attach = button(names.attach.name, "&Attach Doc", 1800);
  cmdRecovery = button("cmdRecovery", "R&ecovery", 2220);
  cmdRecovery->SetVisible(false);
  cmdAddressee = button("cmdAddressee", "A&ddressee", 2640);
  Extend = button(names.extend.name, "E&xtend", 3060);
  // The last rows depend on the kind of window. Attached puts File Info at 3480 and Cancel at
  // 3900; loose has no File Info, so Cancel moves up to 3480.
  int next = 3480;
  if (attached) {
    fileinfo = button("fileinfo", "&File Info", next);
    next += 420;
  }
  Cancel = button("Command3", "&Cancel", next);
  Cancel->SetCancel(true);
  // Only the loose window lets Enter close it as well as Esc.
  if (!attached) Cancel->SetDefault(true);
  lblIntNo = AddLabel(*this, "lblIntNo", attached ? "Internal No" : "Internal No.", 8850, 4440, 1150, 0);
  int_no = AddBox(*this, names.int_no.name, 8850, 4710, 1150, 0);
  // Hidden until LoadCommon calls SetInternalNumberVisibility, which may show it.
  int_no->SetVisible(false);

  // Profile: numbers at the top, two columns, the abstract below.
  const int field_left = attached ? 1380 : 1350;
  Label9 = AddLabel(profile, "Label9", attached ? "File now at" : "Now at", 90, 90, 1200);
  location = AddBox(profile, names.location_box.name, field_left, 60, 7100);
  cap_regno = label(profile, names.regno_caption, "Registration", 90, 360);
  regno = AddBox(profile, "regno", field_left, 360, 1600);
  cap_snd_ref = label(profile, names.snd_ref_caption, "Sender's ref.", 3200, 360);
  snd_ref = AddBox(profile, "snd_ref", 4450, 360, 2000);
  cap_file_no = label(profile, names.file_no_caption, attached ? "File number" : "File no.", 90, 660);
  file_no = AddBox(profile, "file_no", field_left, 660, 2400);
  // These controls exist in the attached window only. FitCaptions, LoadHoldingFolder and
  // LoadProfileFields reach them only on their attached paths.
  if (attached) {
    cap_part_no = label(profile, {"Label2"}, "Part No", 4000, 660, 800);
    part_no = AddBox(profile, "part_no", 4900, 660, 700);
    cap_doc_no = label(profile, {"Label8"}, "Doc. No.", 90, 960);
    doc_no = AddBox(profile, "doc_no", field_left, 960, 900);
    cap_folio = label(profile, {"Label24"}, "Folio No", 2500, 960, 900);
    folio = AddBox(profile, "folio", 3450, 960, 700);
  }
  // Wide enough for the configured caption ("Security Code").
  cap_security = label(profile, names.security_caption, "Security", attached ? 4300 : 90, 960, attached ? 1080 : 1200);
  security = AddBox(profile, "security", attached ? 5430 : field_left, 960, attached ? 1820 : 2000);

  // Each row carries the addresses of the member pointers, so the loop below can both create the
  // controls and store them in the class. A new coded field needs a row here and another in
  // LoadLookups.
  struct CodedRow {
    const Named& caption_name;
    const char* caption;
    forms::Label** caption_control;
    const char* box_name;
    forms::TextBox** box;
    const char* description_name;
    forms::Label** description;
    int top;
  };
  const int rows[] = {attached ? 1290 : 1320, attached ? 1605 : 1635, attached ? 1920 : 1935, attached ? 2235 : 2250};
  // The description label made for each row lies over the right part of its code box: it starts
  // 1300 in and is 1380 wide, so it ends at 2680 inside a box of 2700. LoadLookups therefore has
  // to decide which of the two is in front.
  const CodedRow coded[] = {
      {names.doc_type_caption, "Doc. type", &cap_doc_type, "Doc_type", &Doc_type, "lblDocType", &lblDocType, rows[0]},
      {names.author_tp_caption, "Author type", &cap_author_tp, "author_tp", &author_tp, "lblActionBy", &lblActionBy,
       rows[1]},
      {names.del_ao_caption, "Delegator", &cap_del_ao, "del_ao", &del_ao, "lblDelegator", &lblDelegator, rows[2]},
      {names.ao_caption, "Action by", &cap_ao, "ao", &ao, "lblAO", &lblAO, rows[3]}};
  for (const CodedRow& row : coded) {
    *row.caption_control = label(profile, row.caption_name, row.caption, 90, row.top);
    *row.box = AddBox(profile, row.box_name, field_left, row.top, 2700);
    *row.description = AddLabel(profile, row.description_name, "", field_left + 1300, row.top + 30, 1380);
  }
  cap_locnote = label(profile, names.locnote_caption, "Location/Note", 90, attached ? 2550 : 2580);
  locnote = AddBox(profile, "locnote", field_left, attached ? 2550 : 2580, 2000);
  cap_major = label(profile, names.major_caption, "Major", 3500, attached ? 2550 : 2580, 600);
  major = Add<forms::CheckBox>(names.major_box.name, forms::In(profile));
  major->Move(4150, attached ? 2550 : 2580, 300, 255);
  cap_barcode = label(profile, names.barcode_caption, "Barcode", 90, attached ? 2865 : 2880);
  barcode = AddBox(profile, "barcode", field_left, attached ? 2865 : 2880, 2000);
  routlab = AddLabel(profile, "routlab", "Routing", 90, (attached ? 3180 : 3195) + 30, 1200);
  routing = AddBox(profile, "routing", field_left, attached ? 3180 : 3195, 2000);
  cap_author = label(profile, names.author_caption, "Author", 90, attached ? 3495 : 3525);
  author = AddBox(profile, "author", field_left, attached ? 3495 : 3525, 7100);

  struct DateRow {
    const Named& caption_name;
    const char* caption;
    forms::Label** caption_control;
    const char* box_name;
    forms::MaskEdBox** box;
  };
  const DateRow dates[] = {{names.dated_caption, "Dated", &cap_dated, "Doc_Date", &Doc_Date},
                           {names.received_caption, "Received", &cap_received, "Received", &Received},
                           {names.due_caption, "Reply due", &cap_due, "DueDate", &DueDate},
                           {names.sent_caption, "Reply sent", &cap_sent, "SentDate", &SentDate},
                           {names.event1_caption, "Event Date1", &cap_event1, "EventDate1", &EventDate1},
                           {names.event2_caption, "Event Date2", &cap_event2, "EventDate2", &EventDate2}};
  // Six rows 315 apart. The loose column runs from 960 to 2535, the attached one from 1290 to
  // 2865, lower because the security box takes the space on the right at 960.
  int date_top = attached ? 1290 : 960;
  for (const DateRow& row : dates) {
    *row.caption_control = label(profile, row.caption_name, row.caption, 5800, date_top);
    *row.box = AddDateBox(profile, row.box_name, 7100, date_top);
    date_top += 315;
  }
  const int abstract_top = attached ? 3795 : 3840;
  // Five labels share one name and differ by index 0 to 4, one beside each line of the abstract,
  // 230 apart. Only the first has a caption for now; FitCaptions gives all five their configured
  // ones.
  for (int i = 0; i < 5; ++i)
    cap_abstract[i] = AddLabel(profile, names.abstract_captions, i == 0 ? "Abstract" : "", 90,
                               abstract_top - 50 + 230 * i, 1200, i);
  Abstract = Add<forms::MultiLineTextBox>("Abstract", forms::In(profile));
  Abstract->Move(field_left, abstract_top, 7100, attached ? 1110 : 1095);

  // Other: two columns stacked by the cascader from Top 400.
  chkPermanent = Add<forms::CheckBox>("chkPermanent", forms::In(other));
  chkPermanent->SetCaption("Permanent Record");
  chkPermanent->Move(90, 60, 2400, 255);
  struct Pair {
    const Named& caption_name;
    const char* caption;
    forms::Label** caption_control;
    const char* field_name;
    forms::TextBox** field;
    bool right;
    int width;
  };
  // Pair holds references to its names, so these three are kept in an array that lives as long as
  // the rows do.
  const Named user_captions[] = {{"ULabel1"}, {"ULabel2"}, {"ULabel3"}};
  const Pair pairs[] = {
      {names.vital_caption, "Vital Record Type", &cap_vital, "txtVitalRecordType", &txtVitalRecordType, false, 2600},
      {names.category_id_caption, "Record Category ID", &cap_category_id, "txtRecordCategoryID", &txtRecordCategoryID,
       false, 1400},
      {names.category_caption, "Record Category", &cap_category, "txtRecordCategory", &txtRecordCategory, false, 2000},
      {names.media_caption, "Media Type", &cap_media, "txtMediaType", &txtMediaType, false, 2600},
      {names.format_caption, "Format", &cap_format, "txtFormat", &txtFormat, false, 2600},
      {names.origin_caption, "Originating Organisation", &cap_origin, "txtOriginatingOrganisation",
       &txtOriginatingOrganisation, false, 2600},
      {user_captions[0], "User Code 1", &ULabel1, "txtduser1", &txtduser1, false, 5500},
      {user_captions[1], "User Code 2", &ULabel2, "txtduser2", &txtduser2, false, 5500},
      {user_captions[2], "User Code 3", &ULabel3, "txtduser3", &txtduser3, false, 5500}};
  for (const Pair& pair : pairs) {
    *pair.caption_control = label(other, pair.caption_name, pair.caption, 90, 400, 1700);
    *pair.field = AddBox(other, pair.field_name, 1845, 400, pair.width);
  }
  cap_related = label(other, names.related_caption, "Related Docs", 90, 400, 1700);
  cmbRelated = Add<forms::ComboBox>("cmbRelated", forms::In(other));
  cmbRelated->Move(1845, 400, 5500, 315);
  cmdRCDetails = Add<forms::CommandButton>("cmdRCDetails", forms::In(other));
  cmdRCDetails->SetCaption("RC Details");
  cmdRCDetails->Move(3900, 400, 900, 315);
  cap_last_review = label(other, {"Label27"}, "Last Review Date", 5000, 400, 1650);
  dtLastReviewDate = AddDateBox(other, "dtLastReviewDate", 6700, 400);
  cap_next_review = label(other, names.next_review_caption, "Next Review Date", 5000, 400, 1650);
  dtNextReviewDate = AddDateBox(other, "dtNextReviewDate", 6700, 400);
  cap_publication = label(other, names.publication_caption, "Publication Date", 5000, 400, 1650);
  dtPublication = AddDateBox(other, "dtPublication", 6700, 400);
  cap_supplemental = label(other, {"Label37"}, "Supplemental Markup List", 5000, 400, 1650);
  cmdSupplemental = Add<forms::CommandButton>("cmdSupplemental", forms::In(other));
  cmdSupplemental->SetCaption("...");
  cmdSupplemental->Move(6700, 400, 450, 315);

  // The handlers capture this and read the members when clicked, so they work on what LoadCommon
  // has stored by then, not on values from construction time.
  Sender->Click.Connect([this] { OpenSender(); });
  Status->Click.Connect([this] { OpenStatus(); });
  Workflow->Click.Connect([this] { OpenWorkflow(); });
  RetButton->Click.Connect([this] { OpenRetention(); });
  Attach->Click.Connect([this] { OpenAttachments(); });
  cmdRecovery->Click.Connect([this] { RunRecovery(); });
  cmdAddressee->Click.Connect([this] { OpenAddressees(); });
  Extend->Click.Connect([this] { OpenExtended(); });
  cmdRCDetails->Click.Connect([this] { OpenRecordCategory(); });
  cmdSupplemental->Click.Connect([this] { OpenSupplemental(); });
  Cancel->Click.Connect([this] { Unload(); });
  // File Info is made for attached documents only, so the pointer is null in a loose window.
  if (fileinfo != nullptr) fileinfo->Click.Connect([this] { OpenFileInfo(); });
  // Filling the category box looks up its ID as a side effect, which is how the ID box gets its
  // value during LoadOtherTab. A category without an ID sets category_missing_, and
  // EnableByRegistration reads that flag later so that it does not turn RC Details back on.
  txtRecordCategory->Change.Connect([this] {
    txtRecordCategoryID->SetText(core::GetRecordCategoryId(txtRecordCategory->Text()));
    if (core::Trim(txtRecordCategoryID->Text()).empty()) {
      category_missing_ = true;
      cmdRCDetails->SetEnabled(false);
    }
  });
  for (forms::MaskEdBox* box : {dtLastReviewDate, dtNextReviewDate, dtPublication}) GuardDateBox(*box, *Cancel, false);
  if (!attached) {
    // The description label covers part of the code box, so a click on it is passed on to the box.
    // The test keeps the focus from being sent to a box that is hidden or disabled.
    lblDocType->Click.Connect([this] {
      if (Doc_type->Visible() && Doc_type->Enabled()) Doc_type->SetFocus();
    });
    for (forms::Control* control : std::initializer_list<forms::Control*>{Sender, Cancel, Workflow, Status, Abstract})
      ShowFormNameOn(*control, "LDV0");
    ShowFormNameOn(*regno, "LDVO");
  }
}

void DocumentDetails::Form_MouseDown(int Button, int Shift, int, int) { ShowFormName(Button, Shift, names_.code); }

// Replaces the built-in captions with the configured ones. Each number is a position in
// DocumentCaptions and belongs to that one label, so a row must keep label and index together. The
// lookup uses at(), so a table shorter than an index throws instead of reading past its end.
void DocumentDetails::FitCaptions() {
  struct Caption {
    forms::Label* label;
    int index;
  };
  const Caption captions[] = {
      {cap_regno, 1},      {cap_snd_ref, 3},      {cap_security, 50},     {cap_doc_type, 14},     {cap_author_tp, 15},
      {cap_del_ao, 2},     {cap_ao, 4},           {cap_locnote, 6},       {cap_barcode, 28},      {cap_author, 5},
      {cap_abstract[0], 7}, {cap_abstract[1], 8}, {cap_abstract[2], 9},   {cap_abstract[3], 10},  {cap_abstract[4], 11},
      {cap_major, 12},     {cap_dated, 17},       {cap_received, 18},     {cap_due, 19},          {cap_sent, 20},
      {cap_event1, 25},    {cap_event2, 26},      {cap_vital, 42},        {cap_category_id, 44},  {cap_category, 45},
      {cap_media, 36},     {cap_format, 37},      {cap_origin, 41},       {ULabel1, 32},          {ULabel2, 33},
      {ULabel3, 34},       {cap_supplemental, 35}, {cap_last_review, 47}, {cap_next_review, 48},  {cap_publication, 38}};
  for (const Caption& c : captions)
    core::SizeControlToCaption(core::DocumentCaptions.at(static_cast<size_t>(c.index)), *c.label, *this);
  // The file number and part number captions come from the file captions, not the document ones,
  // since they name fields of the folder.
  core::SizeControlToCaption(core::FileCaptions.at(0), *cap_file_no, *this);
  if (attached_) {
    core::SizeControlToCaption(core::FileCaptions.at(1), *cap_part_no, *this);
    core::SizeControlToCaption(core::DocumentCaptions.at(13), *cap_folio, *this);
  }
}

// Hooks the form and adopts the database context before any loading. The two kinds differ in how a
// failed load ends: the attached window handles errors here, the loose one leaves them to
// TellingFailedReads and hands it the load and the unload to run.
void DocumentDetails::Form_Load() {
  app::FocusHooks().HookForm(*this);
  context_.AdoptAtLoad();
  GrowToHold(*tabDocument, tabDocument->Top());
  if (attached_) {
    core::TraceMsg("tmpimagdir:  GlobImageDir$ " + core::GlobImageDir);
    // A failed record read is told to the user and closes the window. Any other standard exception
    // is reported under ADV0 and the window stays open with what was loaded so far.
    try {
      LoadCommon();
    } catch (const core::RecordReadError& error) {
      // A window that could not read what it shows is not left showing part of it.
      app::TellFailedRead(error);
      Unload();
    } catch (const std::exception& error) {
      core::ReportRunTimeError("ADV0", "FORMLOAD", app::ErrorInfo(error));
    }
  } else {
    // Has to follow HookForm, because it looks the controls up among the hooked ones.
    PairDocumentTypeBoxes();
    core::AttachmentAccessMode = 4;
    app::TellingFailedReads(*this, [this] { LoadCommon(); }, [this] { Unload(); });
  }
}

void DocumentDetails::PairDocumentTypeBoxes() {
  // The description box takes the focus colour together with the code box.
  hooks::clsControls& hooks = app::FocusHooks();
  // The link goes one way, from control to other, so it is made twice below to cover both
  // directions. Item raises a run-time error for a control without a hook, and swallowing it lets
  // the other direction still be tried.
  auto partner = [&](forms::Control& control, forms::Control& other) {
    try {
      hooks.Item(hooks.GenerateKey(*this, control)).SetControl2(&other);
    } catch (const forms::RunTimeError&) {
      // A control the hooks do not keep (a label) has no partner to set.
    }
  };
  partner(*Doc_type, *lblDocType);
  partner(*lblDocType, *Doc_type);
}

// Fills the whole window from the document now in the DOCS fields; it does not read that record
// itself. The order matters: the internal number comes first because the location and related
// items are looked up by it, and EnableByRegistration comes last because it builds on results of
// the earlier steps.
void DocumentDetails::LoadCommon() {
  internal_no_ = Number(core::DOCS_internal_no);
  page_count_ = Number(core::DOCS_attachment_count);
  // Copied now because Form_Activate needs these values later, when the shared fields may hold
  // another document.
  KeepDumpState();
  for (int i = 0; i < 10; ++i) supplemental_[i] = core::FieldText(*core::DOCS_supplemental_rows[i]);
  // A lambda because the two kinds need it at different moments: attached at once, loose only
  // after the form has been made read-only.
  auto internal_number_box = [&] {
    int_no->SetText(std::to_string(internal_no_));
    SetInternalNumberVisibility();
    core::ExtendedFormIntNo = std::to_string(internal_no_);
  };
  if (attached_) internal_number_box();
  instance_no_ = app::NextFormInstance();
  app::CascadeChildForm(*this, instance_no_);
  FitCaptions();
  // Makes the whole form read-only first. The tab control and the related list are then enabled
  // again, so the user can still change pages and open the list.
  core::SetFormReadOnly(*this, -1);
  tabDocument->SetEnabled(true);
  cmbRelated->SetEnabled(true);
  tabDocument->SetSelectedTab(0);
  // First half of the decision; EnableByRegistration later combines this state with whether the
  // retention form is available.
  RetButton->SetEnabled(fulltext::HasRetentionInfo());
  bool audit = !attached_;
  if (attached_)
    LoadHoldingFolder(audit);
  else
    internal_number_box();
  LoadProfileFields();
  // The window caption contains the registration number from its box, so it can be set only after
  // LoadProfileFields.
  if (attached_) SetDocumentCaption();
  LoadLookups();
  if (!attached_) location->SetText(NowAtText());
  LoadOtherTab();
  if (!attached_) SetDocumentCaption();
  LoadUserCodes();
  if (attached_) {
    // The folder is read a second time because LoadHoldingFolder may have left a different one
    // current: when the document also has an on-file number, that folder was read last.
    // GetBoxLocationText is given no folder number, so the right record has to be in place just
    // before the call.
    if (core::FieldText(core::DOCS_on_file) == "Y") {
      core::SetField(core::FILE_no, core::FieldText(core::DOCS_file_no));
      core::SetField(core::FILE_part_no, core::FieldText(core::DOCS_file_part_no));
      core::db_io_read(kFile, 0, 0);
      std::string text;
      core::GetBoxLocationText(context_.DatabaseName(), text);
      location->SetText(text);
    } else {
      location->SetText(NowAtText());
    }
    // Needs the file and part boxes, which LoadHoldingFolder has filled by now.
    HandHoldingFolder();
  }
  LoadExtendButton();
  if (attached_) core::ReadConfFields();
  // Hiding comes before the cascade, so the controls are arranged once it is settled which of them
  // show.
  HideConfiguredFields();
  CascadeDocumentForm();
  // The loose window logs the view here, after its fields are filled. The attached one has already
  // logged it in LoadHoldingFolder.
  if (!attached_ && audit) core::AuditTrail("4G", "");
  // Must stay last: it reads the Retention button's state, page_count_, extended_defined_ and
  // category_missing_, all set by steps above.
  EnableByRegistration();
}

// Finds the folder that holds an attached document and keeps its internal number for
// ReadHoldingFolder. Up to two reads are made, and if both succeed the second one's number stays.
// A failed read shows the error code, clears audit and returns before the audit entry is written.
void DocumentDetails::LoadHoldingFolder(bool& audit) {
  audit = true;
  auto read_error = [&] {
    core::ShowMessage("File read error:" + std::to_string(core::db_io_erc), forms::vbOKOnly, "");
    audit = false;
  };
  // A document marked as on file names its folder by number and part, and this is the only path
  // that fills the file and part boxes.
  if (core::FieldText(core::DOCS_on_file) == "Y") {
    core::SetField(core::FILE_no, core::FieldText(core::DOCS_file_no));
    core::SetField(core::FILE_part_no, core::FieldText(core::DOCS_file_part_no));
    core::db_io_read(kFile, 0, 0);
    if (core::db_io_erc != 0) {
      read_error();
      return;
    }
    file_no->SetText(core::FieldText(core::FILE_no));
    part_no->SetText(std::to_string(PartNumber(core::FieldText(core::FILE_part_no))));
    holding_folder_no_ = Number(core::FILE_internal_no);
  }
  // The on-file number carries no part, so part "0001" is read. The boxes keep what the first read
  // put there; only the internal number is replaced.
  if (!core::IsBlank(core::FieldText(core::DOCS_on_file_no))) {
    core::SetField(core::FILE_no, core::FieldText(core::DOCS_on_file_no));
    core::SetField(core::FILE_part_no, std::string("0001"));
    core::db_io_read(kFile, 0, 0);
    if (core::db_io_erc != 0) {
      read_error();
      return;
    }
    holding_folder_no_ = Number(core::FILE_internal_no);
  }
  // Reached also when the document names no folder at all, so such a view is logged too.
  core::AuditTrail("4G", "");
}

// Copies the plain fields of the first page. It also publishes the registration number, to
// CurrentDocRegNo in every case and to the launcher under the condition below.
void DocumentDetails::LoadProfileFields() {
  if (attached_) doc_no->SetText(core::FieldText(core::DOCS_no));
  const std::string abstract = core::FieldText(core::DOCS_abstract);
  Abstract->SetText(attached_ ? core::Trim(abstract) : abstract);
  const int32_t security_no = Number(core::DOCS_sec);
  // Zero means that no security level is set, so the box stays empty and no code is looked up.
  security->SetText(security_no == 0 ? std::string() : core::TrimRight(core::GetSecurityCodeAt(security_no)));
  author->SetText(core::FieldText(core::DOCS_author));
  barcode->SetText(core::FieldText(core::DOCS_barcode));
  DueDate->SetText(DateText(core::DOCS_reply_due));
  if (attached_) folio->SetText(core::FieldText(core::DOCS_folio));
  locnote->SetText(core::FieldText(core::DOCS_location_note));
  regno->SetText(core::FieldText(core::DOCS_registration));
  core::CurrentDocRegNo = regno->Text();
  // Only a document of the session's database is the launcher's current one.
  if (!core::IsBlank(regno->Text()) && context_.IsSessionDatabase()) {
    // The write below passes a fixed length of 10, so the text is brought to that length first; a
    // shorter string would be read past its end.
    const std::string value = core::PadToLength(regno->Text(), 10);
    ipc_write("DFAULT-REGNO", value.data(), 10);
  }
  const std::string route = core::FieldText(core::DOCS_routing);
  if (attached_) {
    // The attached window takes the routing word from the configured captions: "I" gives 21, "O"
    // 22, "M" 23, and anything else, a blank included, 24. The loose window uses fixed words for
    // the same four cases.
    const int index = route == "I" ? 21 : route == "O" ? 22 : route == "M" ? 23 : 24;
    routing->SetText(core::DocumentCaptions.at(static_cast<size_t>(index)));
  } else {
    routing->SetText(route == "I" ? "Inward" : route == "O" ? "Outward" : route == "M" ? "Memo" : "Other");
  }
  SentDate->SetText(DateText(core::DOCS_reply_sent));
  snd_ref->SetText(core::FieldText(core::DOCS_senders_ref));
  Doc_Date->SetText(DateText(core::DOCS_date));
  Received->SetText(DateText(core::DOCS_date_received));
  if (!attached_) {
    // A folder number of 20 characters ending in "0000" names no folder.
    const std::string on_file_no = core::FieldText(core::DOCS_on_file_no);
    // Both conditions must hold: 16 characters followed by "0000" leave the box empty, while a
    // shorter number that ends in "0000" is shown.
    file_no->SetText(on_file_no.size() == 20 && on_file_no.ends_with("0000") ? std::string() : on_file_no);
  }
  EventDate1->SetText(DateText(core::DOCS_event_date1));
  EventDate2->SetText(DateText(core::DOCS_event_date2));
  major->SetValue(core::FieldText(core::DOCS_major) == "Y" ? 1 : 0);
  // These six boxes got their text before they had a mask. The text is set aside while the mask
  // goes on and then written back, so that it is entered under the mask.
  for (forms::MaskEdBox* box : {Doc_Date, Received, DueDate, SentDate, EventDate1, EventDate2}) {
    const std::string text = box->Text();
    core::ControlDateBox date_box(*box);
    core::SetDateMask(date_box);
    box->SetText(text);
  }
  // A file number too long for its box widens the box and pushes the part number along. With text
  // 3000 wide, the box runs from 1380 to 4380 and the part caption starts at 4630. This uses the
  // caption's width, so FitCaptions has to run earlier.
  if (attached_ && TextWidth(file_no->Text()) > file_no->Width()) {
    file_no->SetWidth(TextWidth(file_no->Text()));
    cap_part_no->SetLeft(file_no->Left() + file_no->Width() + 250);
    part_no->SetLeft(cap_part_no->Left() + cap_part_no->Width() + 100);
  }
}

// Fills the four coded boxes of the first page. The type letter picks the kind of code within the
// code table; officers have a table of their own and pass a blank.
void DocumentDetails::LoadLookups() {
  struct Coded {
    forms::TextBox* box;
    forms::Label* description;
    CodeTable table;
    FieldDescriptor field;
    char type;
  };
  const Coded coded[] = {{ao, lblAO, CodeTable::Officer, core::DOCS_ao_no, ' '},
                         {del_ao, lblDelegator, CodeTable::Officer, core::DOCS_delegator, ' '},
                         {Doc_type, lblDocType, CodeTable::Code, core::DOCS_type, 'G'},
                         {author_tp, lblActionBy, CodeTable::Code, core::DOCS_action_code, 'A'}};
  for (const Coded& c : coded) {
    const CodedText text = CodedFieldText(c.table, core::FieldText(c.field), NotOnFile::CodeAlone, c.type);
    c.box->SetText(text.text);
    // Without a lookup there is nothing to report, so the description label is left as it is.
    if (!text.looked_up) continue;
    // Found: the description is in the box. Not found: the marker shows
    // over the right part of the code box.
    c.description->SetVisible(!text.found);
    c.description->SetCaption(text.found ? std::string() : kNotOnFile);
    // ZOrder 0 brings a control to the front and 1 sends it to the back, so the marker covers the
    // box only when the code was not found.
    c.description->ZOrder(text.found ? 1 : 0);
  }
}

// Fills the second page. Unlike LoadLookups, codes here are asked for with NotOnFile::Emptied, and
// there is no marker label to show for a code that is not on file.
void DocumentDetails::LoadOtherTab() {
  auto coded = [](forms::TextBox& box, const FieldDescriptor& field, char type) {
    box.SetText(CodedFieldText(CodeTable::Code, core::FieldText(field), NotOnFile::Emptied, type).text);
  };
  coded(*txtVitalRecordType, core::DOCS_vital_record_type, 'V');
  coded(*txtMediaType, core::DOCS_media_type, 'M');
  coded(*txtFormat, core::DOCS_format, 'E');
  const core::FieldValue last = core::FieldDate(core::DOCS_last_review);
  ShowDocDate(*dtLastReviewDate, core::DOCS_last_review);
  core::ControlDateBox next_box(*dtNextReviewDate);
  core::SetDateMask(next_box);
  // The next review date is worked out, not read from the record: the last review date plus the
  // cycle of the document's vital record type, moved on by AddDaysSkippingWeekend. A change to
  // either input changes what is shown here.
  dtNextReviewDate->SetText(core::DateToMaskText(
      core::AddDaysSkippingWeekend(last, core::GetVitalRecordCycle(core::FieldText(core::DOCS_vital_record_type)))));
  // Setting the text runs the Change handler from the constructor, which looks up the category ID.
  // The test that follows relies on that having happened, and repeats the handler's check so that
  // an empty ID is caught even if no change was raised.
  txtRecordCategory->SetText(core::FieldText(core::DOCS_record_category));
  if (core::Trim(txtRecordCategoryID->Text()).empty()) {
    category_missing_ = true;
    cmdRCDetails->SetEnabled(false);
  }
  chkPermanent->SetValue(core::SameText(core::FieldText(core::DOCS_permanent), "Y") ? 1 : 0);
  txtOriginatingOrganisation->SetText(core::FieldText(core::DOCS_originating_org));
  ShowDocDate(*dtPublication, core::DOCS_publication_date);
  LoadRelatedItems();
}

// The three user codes sit in the same code table as the other codes and are told apart by the
// types '4', '5' and '6', which must stay matched to their fields.
void DocumentDetails::LoadUserCodes() {
  struct UserCode {
    forms::TextBox* box;
    const core::FieldDescriptor& field;
    char type;
  };
  const UserCode codes[] = {{txtduser1, core::DOCS_user_code1, '4'},
                            {txtduser2, core::DOCS_user_code2, '5'},
                            {txtduser3, core::DOCS_user_code3, '6'}};
  for (const UserCode& code : codes)
    code.box->SetText(CodedFieldText(CodeTable::Code, core::FieldText(code.field), NotOnFile::Emptied, code.type).text);
}

void DocumentDetails::LoadRelatedItems() { ShowRelatedItems(*cmbRelated, 'R', internal_no_); }

// Only records whether there is an extended form to open: one caption that is not empty is enough.
// The button stays disabled until EnableByRegistration combines this with the form's availability.
void DocumentDetails::LoadExtendButton() {
  Extend->SetEnabled(false);
  core::LoadExtendedFieldDefs("C11", 0);
  extended_defined_ = false;
  for (const std::string& caption : core::ExtendedFieldLayout.captions) extended_defined_ |= !caption.empty();
}

std::string DocumentDetails::NowAtText() {
  std::string text;
  reports::GetNowAtLocation(std::to_string(internal_no_), text, context_.DatabaseName());
  return text;
}

void DocumentDetails::SetDocumentCaption() {
  SetCaption(app::DocumentWindowCaption(attached_ ? "Attached Document - " : "Loose Document - ", regno->Text(),
                                        context_.DatabaseName()));
}

// Without a configured value both controls keep their present state. Otherwise "Y" shows the
// caption and the box, and any other value hides both.
void DocumentDetails::SetInternalNumberVisibility() {
  const std::optional<std::string> value = InternalNumberSwitch();
  if (!value) return;
  const bool shown = *value == "Y";
  lblIntNo->SetVisible(shown);
  int_no->SetVisible(shown);
}

// A button is enabled only if the form it opens is available. Four of them need more: Retention
// its earlier state, Attach at least one page, Extend a defined caption, and RC Details a category
// with an ID.
void DocumentDetails::EnableByRegistration() {
  auto available = [](const char* name) { return app::FormAvailable(name); };
  Sender->SetEnabled(available("LDA1"));
  Status->SetEnabled(available("WFS0"));
  Workflow->SetEnabled(available("ACV0"));
  RetButton->SetEnabled(RetButton->Enabled() && available("Retention"));
  Attach->SetEnabled(page_count_ > 0 && available("frmAttMaint"));
  cmdRecovery->SetEnabled(available("frmConvert"));
  cmdAddressee->SetEnabled(available("frmAddresseeView"));
  cmdSupplemental->SetEnabled(available("SupplementalForm"));
  Extend->SetEnabled(extended_defined_ && available("frmExtend"));
  cmdRCDetails->SetEnabled(!category_missing_ && available("KwdDetail"));
}

// Several document windows can be open at once and share one database selection and one set of
// recovery values, so each activation selects this window's context again. The dump fields kept at
// load then decide between the Attach button, its view-only form and the Recovery button.
void DocumentDetails::Form_Activate() {
  context_.Select();
  core::SkipDateValidation = -1;
  // No dump: Attach is offered, and recovery values another window may have left behind are
  // cleared.
  if (dump_count_ == 0) {
    Attach->SetVisible(true);
    cmdRecovery->SetVisible(false);
    core::RecoveryDumpFile.clear();
    core::RecoveryDumpCount = 0;
  } else if (dump_file_ == "VIEW ONLY") {
    Attach->SetCaption("&View");
    core::AttachmentAccessMode = 4;
  } else {
    // With a dump to recover, the Recovery button takes over the place of the Attach button, so
    // only one of the two is visible there.
    Attach->SetVisible(false);
    if (core::Trim(Attach->Caption()) == "&View") Attach->SetCaption("&Attach Doc");
    cmdRecovery->SetTop(Attach->Top());
    cmdRecovery->SetVisible(true);
    core::RecoveryDumpFile = dump_file_;
    core::RecoveryDumpCount = dump_count_;
  }
}

// Tells the launcher what the user is now working on: the folder for an attached document, the
// document itself for a loose one.
void DocumentDetails::Form_GotFocus() {
  if (attached_)
    HandHoldingFolder();
  else
    HandCurrentDocument();
}

void DocumentDetails::HandCurrentDocument() {
  // A blank registration names no document for the launcher.
  if (!core::IsBlank(regno->Text()) && context_.IsSessionDatabase()) app::HandDocumentToLauncher(regno->Text());
}

// Sends the folder, its part and its box to the launcher, but only for the session's own database.
// The values come from the boxes on screen, not from the FILE fields, which may hold another
// record by the time the window gets focus.
void DocumentDetails::HandHoldingFolder() {
  if (!context_.IsSessionDatabase()) return;
  const std::string number = core::PadToLength(file_no->Text(), 20);
  std::string part = std::to_string(PartNumber(part_no->Text()));
  // Brings the part back to four digits: 7 becomes "0007". The size is tested first because it is
  // unsigned, and 4 minus a larger size would wrap round to a huge count.
  part = std::string(part.size() < 4 ? 4 - part.size() : 0, '0') + part;
  app::HandFileToLauncher(number, part);
  std::string name, box;
  int16_t current = 0;
  // The box is searched for in the database of the current connection, so its name is looked up
  // first.
  core::db_io_get_connection(current);
  core::FindDbName(current, name);
  core::FindBoxOfFilePart(number, part, box, name);
  app::HandBoxToLauncher(core::PadToLength(box, 20));
}

// Closes the extended window opened from here, if it is still loaded, and undoes the HookForm call
// made in Form_Load.
void DocumentDetails::Form_Unload(int& /*Cancel*/) {
  if (extend_ && extend_->IsLoaded()) extend_->Unload();
  app::FocusHooks().UnHookForm(*this);
}

void DocumentDetails::KeepDumpState() {
  // The dump fields of this window's document, for every activation.
  dump_file_ = core::FieldText(core::DOCS_dump_file_name);
  dump_count_ = Number(core::DOCS_dump_file_count);
}

// Brings this window's document back into the shared DOCS fields by the internal number kept at
// load. Returns the read's error code, where 0 means success; the caller has to check it.
int16_t DocumentDetails::ReadDocumentRecord() {
  core::SetField(core::DOCS_internal_no, internal_no_);
  core::db_io_read(kDocs, 1, 0);
  return core::db_io_erc;
}

// Does the same for the folder, using the number LoadHoldingFolder kept. The read argument is 2
// here, against 0 where the folder is found by number and part, so it must match the key field
// that was set.
int16_t DocumentDetails::ReadHoldingFolder() {
  core::SetField(core::FILE_internal_no, holding_folder_no_);
  core::db_io_read(kFile, 2, 0);
  return core::db_io_erc;
}

namespace {
// The entries are matched to the members of Names by position alone, so a member added or moved
// there needs the same change in both tables. "Label11" appears with index 5 and again as the last
// entry, whose five abstract labels use 0 to 4, so the indexes keep them apart.
const DocumentDetails::Names kLooseNames{
    "LDV0",        {"Label1"},  {"Label7"},  {"Label5"},  {"Label20"},    {"Label2"},    {"Label4"},
    {"Label12"},   {"Label13"}, {"Label16"}, {"Label3"},  {"Label6"},     {"Label14"},   {"major_flag"},
    {"Label8"},    {"Label10"}, {"Label15"}, {"Label17"}, {"Label18"},    {"Label19"},   {"int_no", 0},
    {"NowAt"},     {"Label24"}, {"Label33"}, {"Label29"}, {"Label25"},    {"Label21"},   {"Label23"},
    {"Label22"},   {"Label11", 5}, {"Label26"}, {"Command2"}, {"Command5"}, {"Command4"}, {"ImageButton"},
    {"Command1"},  "Label11"};
// Same order as the table above. Here "Label29" is the shared name, with index 5 for the single
// label and 0 to 4 for the abstract.
const DocumentDetails::Names kAttachedNames{
    "ADV0",        {"Label18"}, {"Label23"}, {"Label1"},  {"Label3"},     {"Label20"},   {"Label21"},
    {"Label30"},   {"Label31"}, {"Label33"}, {"Label15"}, {"Label22"},    {"Label28"},   {"major"},
    {"Label25"},   {"Label26"}, {"Label32"}, {"Label34"}, {"Label13"},    {"Label12"},   {"txtIntNo", 0},
    {"doc_loc"},   {"Label5"},  {"Label14"}, {"Label29", 5}, {"Label4"},  {"Label10"},   {"Label6"},
    {"Label7"},    {"Label11"}, {"Label16"}, {"Command4"}, {"Command1"},  {"Command2"},  {"ShowImage"},
    {"Command5"},  "Label29"};
}  // namespace

// The form name "DocFrm" differs from the code "LDV0" in the table, which is the one passed to
// ShowFormName; for attached documents both are "ADV0".
LooseDocument::LooseDocument() : DocumentDetails("DocFrm", kLooseNames, false) {}
AttachedDocument::AttachedDocument() : DocumentDetails("ADV0", kAttachedNames, true) {}

}  // namespace brev::details
