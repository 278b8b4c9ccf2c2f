#include "workflow/workflow_status.h"

#include "core/configuration.h"
#include "core/data_dictionary.h"
#include "core/dates.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/record_layer.h"
#include "core/texts.h"
#include "action_fields.h"

namespace brev::workflow {

using core::FieldAt;
using core::FieldDescriptor;

namespace {
constexpr int16_t kMovementGrid = 10, kChangeGrid = 11;
const FieldDescriptor kDocsInternal = FieldAt(kDocs, 24, 8, core::kFieldNumber);
const FieldDescriptor kMoveDoc = FieldAt(kDomv, 0, 8, core::kFieldNumber),
                      kMoveDate = FieldAt(kDomv, 8, 4, core::kFieldDate), kMoveTime = FieldAt(kDomv, 12, 4),
                      kMoveKind = FieldAt(kDomv, 26, 1), kMoveTo = FieldAt(kDomv, 27, 20),
                      kMoveToPart = FieldAt(kDomv, 47, 4), kMoveFrom = FieldAt(kDomv, 51, 20),
                      kMoveFromPart = FieldAt(kDomv, 71, 4), kMoveLeftAs = FieldAt(kDomv, 75, 1);
const FieldDescriptor kFlowDoc = FieldAt(kDwfl, 0, 8, core::kFieldNumber);
constexpr int kStatusLines = 4, kStatusLength = 78, kChanges = 3;

std::string FolderPart(const std::string& file, const std::string& part) {
  return core::TrimRight(file) + " part: " + core::TrimRight(part);
}
}  // namespace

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

void WorkflowStatus::LoadLists() {
  // The document its opener has just read again, found by its number.
  core::db_io_read(kDocs, 2, 0);
  if (core::db_io_erc != 0) return;
  const int32_t internal_no = core::FieldNumber(kDocsInternal);
  ListMovements(internal_no);
  ShowWorkflow(internal_no);
}

void WorkflowStatus::ListMovements(int32_t internal_no) {
  core::SetField(kMoveDoc, internal_no);
  core::SetField(kMoveDate, core::MaxKeyDate);
  core::SetField(kMoveTime, std::string("9999"));
  core::db_io_start(kDomv, 0, 0, 1);
  struct Row {
    std::string date, time;
    DocumentMovement movement;
  };
  std::vector<Row> rows;
  for (core::db_io_next(kDomv, 0); core::db_io_erc == 0 && core::FieldNumber(kMoveDoc) == internal_no;
       core::db_io_next(kDomv, 0))
    rows.push_back({DateCell(kMoveDate),
                    core::FieldText(kMoveTime),
                    {core::FieldText(kMoveKind),
                     core::FieldText(kMoveTo),
                     core::FieldText(kMoveToPart),
                     core::FieldText(kMoveFrom),
                     core::FieldText(kMoveFromPart),
                     core::FieldText(kMoveLeftAs),
                     {}}});
  core::db_io_endstart(kDomv);
  // The officers' names once the scan is over.
  for (Row& row : rows) {
    if (row.movement.kind == "M") row.movement.officer_name = OfficerName(row.movement.to);
    AddRow(*Table1, {row.date, row.time, MovementText(row.movement)});
  }
}

void WorkflowStatus::ShowWorkflow(int32_t internal_no) {
  core::ClearRecordBuffer(kDwfl);
  core::SetField(kFlowDoc, internal_no);
  core::db_io_read(kDwfl, 0, 0);
  if (core::db_io_erc != 0) return;
  std::string status;
  for (int line = 0; line < kStatusLines; ++line) {
    const std::string text = core::FieldText(FieldAt(kDwfl, 8 + kStatusLength * line, kStatusLength));
    if (core::IsBlank(text)) continue;
    if (!status.empty()) status += "\r\n";
    status += text;
  }
  txtStatus->SetText(status);
  for (int change = 0; change < kChanges; ++change) {
    const int at = 320 + 68 * change;
    const std::string old_date = DateCell(FieldAt(kDwfl, at, 4, core::kFieldDate)),
                      new_date = DateCell(FieldAt(kDwfl, at + 4, 4, core::kFieldDate)),
                      by = core::FieldText(FieldAt(kDwfl, at + 8, 20)),
                      reason = core::FieldText(FieldAt(kDwfl, at + 28, 40));
    if (core::IsBlank(by + reason + old_date + new_date)) continue;
    AddRow(*Table2, {old_date, new_date, by, reason});
  }
}

}  // namespace brev::workflow
