/*
 * Shared base for windows that show lists of records the user can read but not edit. The lists
 * must be registered with AddList before Form_Load runs, because loading builds their columns from
 * what was registered and then calls LoadLists to fill them. The window keeps its own record
 * connection and makes it current again on activation and before saving layouts on unload.
 */
#include "workflow/workflow_window.h"

#include "app/child_forms.h"
#include "app/failed_reads.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/grid_layouts.h"
#include "core/help_contexts.h"
#include "core/record_layer.h"
#include "core/texts.h"
#include "core/unreachable_records.h"

namespace brev::workflow {

WorkflowWindow::WorkflowWindow(std::string name, const char* caption, int width, int height) : Form(std::move(name)) {
  SetHelpContextID(core::help::kWorkflow);
  SetCaption(caption);
  SetMdiChild(true);
  SetBorderStyle(forms::vbFixedSingle);
  SetMinButton(true);
  SetMaxButton(false);
  Move(0, 0, width, height);
  Close = Add<forms::CommandButton>("Close");
  Close->SetCaption("&Close");
  Close->SetCancel(true);
  Close->SetDefault(true);
  Close->Move(width - 1400, 60, 1200, 375);
  Close->Click.Connect([this] { Unload(); });
}

forms::ListView* WorkflowWindow::AddList(const char* name, int16_t grid, int left, int top, int width, int height,
                                         const std::vector<Column>& columns) {
  auto* list = Add<forms::ListView>(name);
  list->Move(left, top, width, height);
  list->SetFullRowSelect(true);
  // lists_ and columns_ are matched by index in Form_Load, so both must grow together.
  lists_.emplace_back(list, grid);
  columns_.push_back(columns);
  return list;
}

// Needs at least one cell, as at(0) throws on an empty row. The key is taken from the count before
// adding, so the first row is "Row1". Cells after the first are trimmed.
void WorkflowWindow::AddRow(forms::ListView& list, const std::vector<std::string>& cells) {
  const int item = list.AddItem(cells.at(0), "Row" + std::to_string(list.ItemCount() + 1));
  for (size_t cell = 1; cell < cells.size(); ++cell)
    list.SetSubItem(item, static_cast<int>(cell), core::Trim(cells[cell]));
}

std::string WorkflowWindow::DateCell(const core::FieldDescriptor& field) {
  const core::FieldValue date = core::FieldDate(field);
  return std::holds_alternative<core::Date>(date) ? core::Trim(core::DateToMaskText(date)) : std::string();
}

// Looks the number up by placing it in the key field and reading, which overwrites the current kAo
// record. A blank or unknown number gives an empty string.
std::string WorkflowWindow::OfficerName(const std::string& number) {
  if (core::IsBlank(number)) return {};
  core::SetField(core::AO_no, number);
  core::db_io_read(kAo, 0, 0);
  return core::RecordFound(kAo) ? core::FieldText(core::AO_name) : std::string();
}

void WorkflowWindow::Form_Load() {
  app::FocusHooks().HookForm(*this);
  connection_ = app::NextFormConnection;
  // Zero means no connection was handed over, so the window obtains its own.
  if (connection_ == 0) core::db_io_get_connection(connection_);
  core::db_io_set_connection(connection_);
  app::CascadeChildForm(*this, app::NextFormInstance());
  for (size_t i = 0; i < lists_.size(); ++i) {
    forms::ListView& list = *lists_[i].first;
    list.ClearColumns();
    // Shares are 85ths of the list width: a share of 17 in a list 8500 wide gives 1700. The
    // columns must exist before the saved layout is applied.
    for (const Column& c : columns_[i])
      list.InsertColumn(list.ColumnCount() + 1, c.key, c.header, list.Width() * c.share / 85);
    core::LoadGridLayout(list, lists_[i].second);
  }
  core::SetFormReadOnly(*this, -1);
  // Follows the read-only call so that the lists end up enabled whatever it set.
  for (auto& [list, grid] : lists_) list->SetEnabled(true);
  // Lists that could not be read are not shown with what was read of them.
  app::TellingFailedReads(*this, [this] { LoadLists(); }, [this] { Unload(); });
}

void WorkflowWindow::Form_Activate() { core::db_io_set_connection(connection_); }

void WorkflowWindow::Form_Unload(int& /*Cancel*/) {
  app::FocusHooks().UnHookForm(*this);
  // The layouts belong to the database the window read.
  core::db_io_set_connection(connection_);
  for (auto& [list, grid] : lists_) core::SaveGridLayout(*list, grid);
}

}  // namespace brev::workflow
