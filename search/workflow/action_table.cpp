#include "workflow/action_table.h"

#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/record_layer.h"
#include "core/texts.h"
#include "core/unreachable_records.h"

namespace brev::workflow {

using core::FieldAt;
using core::FieldDescriptor;

namespace {
constexpr int16_t kActionTableGrid = 16;
// The priority digit as stored, and the first ten characters of the delegating
// officer (an officer number), where their rows read a number and a name.
FieldDescriptor PriorityText() { return FieldAt(kFact, core::FACT_priority.offset, core::FACT_priority.length); }
FieldDescriptor DelegatorNumber() { return FieldAt(kFact, core::FACT_delegator.offset, 10); }

// An officer's number and name ("AO002 - OFFICER, R."), the number alone
// when not on file.
std::string Officer(const std::string& number) {
  if (core::IsBlank(number)) return {};
  const std::string name = WorkflowWindow::OfficerName(number);
  return core::TrimRight(number) + (name.empty() ? std::string() : " - " + name);
}
}  // namespace

ActionTable::ActionTable() : WorkflowWindow("ACV0", "Action Control Table", 11400, 4200) {
  // Every heading fits its column; the columns together run past the
  // list's width, which scrolls sideways to the last ones.
  Table1 = AddList("Table1", kActionTableGrid, 120, 540, 11160, 3100,
                   {{"Type", "Type", 7},
                    {"Priority", "Priority", 5},
                    {"Allocated", "Date Allocated", 9},
                    {"Due", "Date Due", 8},
                    {"Completed", "Date Completed", 10},
                    {"Required", "Action Required", 18},
                    {"Officer", "Responsible Officer", 12},
                    {"Delegator", "Delegating Officer", 11},
                    {"Budgeted", "Hours Budgeted", 10},
                    {"Used", "Hours Used", 8}});
}

void ActionTable::LoadLists() {
  const std::string file_no = core::FieldText(core::DOCS_file_no), part_no = core::FieldText(core::DOCS_file_part_no),
                    doc_no = core::FieldText(core::DOCS_no);
  core::ClearRecordBuffer(kFact);
  core::SetField(core::FACT_file_no, file_no);
  core::SetField(core::FACT_part_no, part_no);
  core::SetField(core::FACT_doc_no, doc_no);
  // No date (four NULs) starts before the document's first action.
  core::SetField(core::FACT_date_due, core::FieldValue(std::string(" ")));
  core::db_io_start(kFact, 0, 0, 1025);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::pair<std::string, std::string>> officers;
  for (core::db_io_next(kFact, 0);
       core::RecordFound(kFact) && core::FieldText(core::FACT_file_no) == file_no &&
       core::FieldText(core::FACT_part_no) == part_no && core::FieldText(core::FACT_doc_no) == doc_no;
       core::db_io_next(kFact, 0)) {
    rows.push_back({core::FieldText(core::FACT_type), core::FieldText(PriorityText()),
                    DateCell(core::FACT_date_allocated), DateCell(core::FACT_date_due),
                    DateCell(core::FACT_date_completed),
                    core::FieldText(core::FACT_required), "", "",
                    std::to_string(core::FieldNumber(core::FACT_hours_budgeted)),
                    std::to_string(core::FieldNumber(core::FACT_hours_used))});
    officers.emplace_back(core::FieldText(core::FACT_ao_no), core::FieldText(DelegatorNumber()));
  }
  core::db_io_endstart(kFact);
  // The officers' names once the scan is over.
  for (size_t r = 0; r < rows.size(); ++r) {
    rows[r][6] = Officer(officers[r].first);
    rows[r][7] = Officer(officers[r].second);
    AddRow(*Table1, rows[r]);
  }
}

}  // namespace brev::workflow
