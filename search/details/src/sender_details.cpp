/*
 * Shows who sent the document that is in the DOCS buffer when the window loads. ShowDocument fills
 * the folder and document fields from that buffer, then ShowSender reads the sender's record into
 * a buffer of its own. Without such a record the author's name from the document stands in. If a
 * read fails the window closes instead of showing part of the data.
 */
#include "details/sender_details.h"

#include "app/child_forms.h"
#include "app/failed_reads.h"
#include "app/focus_hooks.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/form_helpers.h"
#include "core/record_layer.h"
#include "core/texts.h"
#include "core/unreachable_records.h"

namespace brev::details {

using core::FieldAt;
using core::FieldDescriptor;

namespace {
// The part number, stored as text, read as its figure.
FieldDescriptor SenderPartNo() {
  // Describes the same bytes as DOCS_file_part_no but with a number type, so that a stored "0002"
  // is shown as 2.
  return FieldAt(kDocs, core::DOCS_file_part_no.offset, core::DOCS_file_part_no.length, core::kFieldNumber);
}
}  // namespace

SenderDetails::SenderDetails() : DetailForm("LDA1") {
  DesignFixedChild("Sender Detail", forms::vbFixedSingle, false, 7700, 5750);

  // Each row names its own place and width: the label, then its box 1380 twips on.
  AddLabelledRows(*this, {0, 1300, 1380, 0},
                  {{&Label1, "Label1", "Registration No.", &Regno, "Regno", 120, 120, 2000},
                   {&Label5, "Label5", "File number", &file_no, "file_no", 450, 120, 2600},
                   {&Label9, "Label9", "Part", &Part_no, "Part_no", 450, 4500, 700},
                   {&Label10, "Label10", "Doc. No.", &Doc_no, "Doc_no", 120, 4500, 700},
                   {&Label8, "Label8", "Doc. type", &doc_type, "doc_type", 780, 120, 2600},
                   {&Label3, "Label3", "Author type", &author_type, "author_type", 780, 4500, 1500},
                   {&Label6, "Label6", "Sender's name", &sname, "sname", 1200, 120, 4700},
                   {&Label4, "Label4", "Salutation", &txtSalutation, "txtSalutation", 2820, 120, 1500},
                   {&Label11, "Label11", "Title", &txtTitle, "txtTitle", 3150, 120, 4700},
                   {&Label2, "Label2", "Organisation", &txtOrganisation, "txtOrganisation", 3480, 120, 4700},
                   {&Label15, "Label15", "Portfolio", &txtPortfolio, "txtPortfolio", 3810, 120, 4700},
                   {&Label12, "Label12", "Phone", &txtPhone, "txtPhone", 4140, 120, 1800},
                   {&Label13, "Label13", "Fax", &txtFax, "txtFax", 4140, 3700, 1800},
                   {&Label14, "Label14", "Mobile", &txtMobile, "txtMobile", 4470, 120, 1800},
                   {&Label16, "Label16", "Email", &txtEmail, "txtEmail", 4470, 3700, 2300}});
  Label7 = AddLabel(*this, "Label7", "Address", 120, 1560, 1300);
  // The four address lines lie 300 apart, at 1530, 1830, 2130 and 2430, between the sender's name
  // at 1200 and the salutation at 2820. The line number is also passed on for each box, as they
  // share one name.
  for (int line = 0; line < 4; ++line)
    saddr[static_cast<size_t>(line)] = AddBox(*this, "saddr", 1500, 1530 + 300 * line, 4700, line);
  const struct {
    forms::TextBox* box;
    int length;
  } limits[] = {{txtSalutation, 10}, {txtTitle, 50},  {txtOrganisation, 50}, {txtPortfolio, 50},
                {txtPhone, 15},      {txtFax, 15},    {txtMobile, 15},       {txtEmail, 50}};
  for (const auto& limit : limits) limit.box->SetMaxLength(limit.length);
  Command1 = Add<forms::CommandButton>("Command1");
  Command1->SetCaption("&Cancel");
  // The one button is both default and cancel, so Enter and Esc each close the window.
  Command1->SetDefault(true);
  Command1->SetCancel(true);
  Command1->Move(6180, 4920, 1200, 375);
  Command1->Click.Connect([this] { Unload(); });
}

void SenderDetails::Form_Load() {
  app::FocusHooks().HookForm(*this);
  // Takes up the connection in use at load; Form_Activate selects it again later.
  context_.AdoptAtLoad();
  app::CascadeChildForm(*this, app::NextFormInstance());
  // Only these five labels take their wording from the configuration; the others keep the text
  // given in the constructor.
  const struct {
    forms::Label* label;
    const std::string& caption;
  } captions[] = {{Label1, core::DocumentCaptions.at(1)},
                  {Label5, core::FileCaptions.at(0)},
                  {Label9, core::FileCaptions.at(1)},
                  {Label8, core::DocumentCaptions.at(14)},
                  {Label3, core::DocumentCaptions.at(15)}};
  for (const auto& c : captions) core::SizeControlToCaption(c.caption, *c.label, *this);
  core::SetFormReadOnly(*this, -1);
  if (!app::TellingFailedReads(*this, [this] {
        ShowDocument();
        ShowSender();
      }, [this] { Unload(); }))
    return;
  // ShowSender fills the sender buffer only, so the DOCS buffer still holds the document for the
  // caption.
  const std::string registration = core::TrimRight(core::FieldText(core::DOCS_registration));
  SetCaption("Sender detail - " + core::DocumentCaptions.at(1) + ": " +
             (registration.empty() ? "<blank>" : registration));
}

void SenderDetails::ShowDocument() {
  Regno->SetText(core::Trim(core::FieldText(core::DOCS_registration)));
  const std::string on_file = core::FieldText(core::DOCS_on_file);
  // A blank flag counts as filed here, whereas RetentionDetails treats a blank one like a loose
  // document.
  const bool filed = on_file == "Y" || core::IsBlank(on_file);
  // A loose document has no part or document number to show, so these boxes disappear along with
  // their labels.
  for (forms::Control* control : std::initializer_list<forms::Control*>{Label9, Label10, Part_no, Doc_no})
    control->SetVisible(filed);
  if (filed) {
    file_no->SetText(core::FieldText(core::DOCS_file_no));
    Part_no->SetText(std::to_string(core::FieldNumber(SenderPartNo())));
    Doc_no->SetText(core::Trim(core::FieldText(core::DOCS_no)));
  } else {
    // A loose document keeps its folder number in a different field from an attached one.
    file_no->SetText(core::FieldText(core::DOCS_on_file_no));
  }
  file_no->SetText(core::TrimRight(file_no->Text()));
}

void SenderDetails::ShowSender() {
  const std::string author = core::FieldText(core::DOCS_author);
  // Cleared before the key is set, so that nothing of a sender read earlier remains in the buffer.
  core::ClearRecordBuffer(kSndr);
  // The sender's record is keyed by the document's internal number, not by the sender's name.
  core::SetField(core::SNDR_no, core::FieldNumber(core::DOCS_internal_no));
  core::db_io_read(kSndr, 0, 0);
  // With no sender record only the name is filled, and the address and contact boxes stay empty.
  if (!core::RecordFound(kSndr)) {
    sname->SetText(core::TrimRight(author));
    return;
  }
  sname->SetText(core::FieldText(core::SNDR_name));
  std::vector<core::FieldValue> lines;
  core::GetFieldArray(core::SNDR_address, lines);
  // Stops at the shorter of the two, so a field with fewer lines than boxes leaves the last boxes
  // empty.
  for (size_t line = 0; line < saddr.size() && line < lines.size(); ++line)
    saddr[line]->SetText(core::TrimRight(core::ValueText(lines[line])));
  const struct {
    forms::TextBox* box;
    const FieldDescriptor& field;
  } fields[] = {{txtSalutation, core::SNDR_salutation}, {txtTitle, core::SNDR_title},
                {txtOrganisation, core::SNDR_organisation}, {txtPortfolio, core::SNDR_portfolio},
                {txtPhone, core::SNDR_phone},             {txtMobile, core::SNDR_mobile},
                {txtFax, core::SNDR_fax},                 {txtEmail, core::SNDR_email}};
  for (const auto& f : fields) f.box->SetText(core::FieldText(f.field));
  sname->SetText(core::TrimRight(sname->Text()));
}

// Windows may work on different databases, so coming to the front makes this window's connection
// the current one again.
void SenderDetails::Form_Activate() { core::db_io_set_connection(context_.Connection()); }

void SenderDetails::Form_Unload(int& /*Cancel*/) { app::FocusHooks().UnHookForm(*this); }

void SenderDetails::Form_MouseDown(int Button, int Shift, int /*X*/, int /*Y*/) { ShowFormName(Button, Shift, "LDA1"); }

}  // namespace brev::details
