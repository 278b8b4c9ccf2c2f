/*
 * Shows the workflow of one document: its status lines, its movements in words and the changes of
 * its due date. LoadLists reads the document again by registration number and passes its internal
 * number on, which keys both the movements and the single workflow record. The window base
 * supplies the lists, date cells and officer names, while MovementText stands apart from window
 * and database and works on plain values.
 */
#include "workflow/workflow_status.h"

#include "core/configuration.h"
#include "core/data_dictionary.h"
#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/record_layer.h"
#include "core/texts.h"
#include "core/unreachable_records.h"

namespace brev::workflow {

using core::FieldDescriptor;

namespace {
// Layout numbers of the two lists. They must differ, or the lists would share one saved layout.
constexpr int16_t kMovementGrid = 10, kChangeGrid = 11;
constexpr int kStatusLines = 4, kChanges = 3;

// Trims the padding of both fields, so "2020/00001  " and "0002" give "2020/00001 part: 0002".
std::string FolderPart(const std::string& file, const std::string& part) {
  return core::TrimRight(file) + " part: " + core::TrimRight(part);
}
}  // namespace

// The kind picks the phrase, and a kind not listed here is shown as its own code. For a move the
// receiver comes first: with an officer in `to`, left_as is not looked at. An officer without a
// known name appears by number, as in "Moved to officer: AO999".
std::string MovementText(const DocumentMovement& m) {
  if (m.kind == "M") {
    if (!core::IsBlank(m.to))
      return "Moved to officer: " + (m.officer_name.empty() ? core::TrimRight(m.to) : core::TrimRight(m.officer_name));
    if (m.left_as == "A") return "Archived";
    if (m.left_as == "D") return "Destroyed";
    return "Moved to Registry";
  }
  if (m.kind == "A") return "Attached to file: " + FolderPart(m.to, m.to_part);
  if (m.kind == "D") return "Detached from file: " + FolderPart(m.from, m.from_part);
  if (m.kind == "T")
    return "Xferred from file: " + FolderPart(m.from, m.from_part) + " to file: " + FolderPart(m.to, m.to_part);
  if (m.kind == "R") return "Receipt";
  return core::TrimRight(m.kind);
}

WorkflowStatus::WorkflowStatus() : WorkflowWindow("WFS0", "Document Workflow Status", 9600, 6300) {
  LabelStatus = Add<forms::Label>("LabelStatus");
  LabelStatus->SetCaption("Workflow Status");
  LabelStatus->Move(120, 120, 2000, 255);
  txtStatus = Add<forms::MultiLineTextBox>("txtStatus");
  txtStatus->Move(120, 390, 7900, 1100);
  LabelMovements = Add<forms::Label>("LabelMovements");
  LabelMovements->SetCaption("Movements");
  LabelMovements->Move(120, 1600, 2000, 255);
  // The order of the columns must match the cells that ListMovements passes to AddRow.
  Table1 = AddList("Table1", kMovementGrid, 120, 1870, 9240, 1700,
                   {{"Date", "Date", 14}, {"Time", "Time", 8}, {"Movement", "Movement", 63}});
  LabelChanges = Add<forms::Label>("LabelChanges");
  LabelChanges->SetCaption("Due Date Changes");
  LabelChanges->Move(120, 3680, 2000, 255);
  Table2 = AddList("Table2", kChangeGrid, 120, 3950, 9240, 1300,
                   {{"OldDate", "Old Date", 14},
                    {"NewDate", "New Date", 14},
                    {"AuthorisedBy", "Authorised By", 20},
                    {"Reason", "Reason", 37}});
}

// A document that is not found leaves the window without rows or status.
void WorkflowStatus::LoadLists() {
  // The document its opener has just read again, found by its number.
  core::db_io_read(kDocs, 2, 0);
  if (!core::RecordFound(kDocs)) return;
  const int32_t internal_no = core::FieldNumber(core::DOCS_internal_no);
  ListMovements(internal_no);
  ShowWorkflow(internal_no);
}

// Starts at the latest possible date and time, so the newest movement comes first and the list
// runs back from there. The scan ends at the first movement of another document.
void WorkflowStatus::ListMovements(int32_t internal_no) {
  core::SetField(core::DOMV_docintno, internal_no);
  core::SetField(core::DOMV_date, core::MaxKeyDate);
  core::SetField(core::DOMV_time, std::string("9999"));
  core::db_io_start(kDomv, 0, 0, 1);
  struct Row {
    std::string date, time;
    DocumentMovement movement;
  };
  // Movements are collected first and shown later, so that looking up officers does not mix with
  // the running scan.
  std::vector<Row> rows;
  for (core::db_io_next(kDomv, 0); core::RecordFound(kDomv) && core::FieldNumber(core::DOMV_docintno) == internal_no;
       core::db_io_next(kDomv, 0))
    rows.push_back({DateCell(core::DOMV_date),
                    core::FieldText(core::DOMV_time),
                    {core::FieldText(core::DOMV_kind),
                     core::FieldText(core::DOMV_to),
                     core::FieldText(core::DOMV_to_part_no),
                     core::FieldText(core::DOMV_from),
                     core::FieldText(core::DOMV_from_part_no),
                     core::FieldText(core::DOMV_left_as),
                     {}}});
  core::db_io_endstart(kDomv);
  // The officers' names once the scan is over.
  for (Row& row : rows) {
    // For an attachment or a transfer `to` holds a file number, so an officer is looked up for
    // moves alone.
    if (row.movement.kind == "M") row.movement.officer_name = OfficerName(row.movement.to);
    AddRow(*Table1, {row.date, row.time, MovementText(row.movement)});
  }
}

// A document without a workflow record keeps an empty status box and no date changes.
void WorkflowStatus::ShowWorkflow(int32_t internal_no) {
  core::ClearRecordBuffer(kDwfl);
  core::SetField(core::DWFL_docintno, internal_no);
  core::db_io_read(kDwfl, 0, 0);
  if (!core::RecordFound(kDwfl)) return;
  std::string status;
  for (int line = 0; line < kStatusLines; ++line) {
    // Blank lines are left out and the break goes in before a further line, so "Awaiting reply"
    // and "Escalated" with a blank between them give two lines and no gap.
    const std::string text = core::FieldText(core::FieldElement(core::DWFL_status, line));
    if (core::IsBlank(text)) continue;
    if (!status.empty()) status += "\r\n";
    status += text;
  }
  txtStatus->SetText(status);
  // The three date changes, oldest first, each four fields of its own.
  const struct {
    const FieldDescriptor &old_date, &new_date, &by, &reason;
  } changes[kChanges] = {
      {core::DWFL_old_date1, core::DWFL_new_date1, core::DWFL_authorised_by1, core::DWFL_reason1},
      {core::DWFL_old_date2, core::DWFL_new_date2, core::DWFL_authorised_by2, core::DWFL_reason2},
      {core::DWFL_old_date3, core::DWFL_new_date3, core::DWFL_authorised_by3, core::DWFL_reason3},
  };
  for (const auto& change : changes) {
    const std::string old_date = DateCell(change.old_date), new_date = DateCell(change.new_date),
                      by = core::FieldText(change.by), reason = core::FieldText(change.reason);
    // One filled field is enough to show a change. An unused one is passed over rather than ending
    // the loop, so a later change still appears.
    if (core::IsBlank(by + reason + old_date + new_date)) continue;
    AddRow(*Table2, {old_date, new_date, by, reason});
  }
}

}  // namespace brev::workflow
