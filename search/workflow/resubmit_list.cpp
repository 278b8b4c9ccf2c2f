/*
 * Shows one officer's outstanding resubmits from the named databases in a list, earliest date
 * first. Fill reads them into resubmits_ and, in step with it, into table rows that begin with the
 * index into resubmits_. Sorting reorders the rows but not resubmits_, so ResubmitOfItem can still
 * go from a list item's tag to the record's database, file and part.
 */
#include "workflow/resubmit_list.h"

#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/grid_layouts.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "workflow/database_visit.h"
#include "workflow/list_table.h"
#include "workflow/workflow_window.h"

namespace brev::workflow {

namespace {
constexpr int16_t kResubmitGrid = 14;

// The order here must match the cells that Fill adds after the index. A caption that is missing or
// blank in FileCaptions falls back to the given text.
std::vector<ListColumn> Columns() {
  const auto caption = [](size_t index, const char* fallback) {
    const std::string text =
        index < core::FileCaptions.size() ? core::Trim(core::FileCaptions[index]) : std::string();
    return text.empty() ? std::string(fallback) : text;
  };
  return {{"Resubmit Date", 12, core::kColumnDate},
          {caption(0, "File Folder No"), 20, core::kColumnText},
          {caption(1, "Part No"), 8, core::kColumnText},
          {"Reason", 45, core::kColumnText}};
}
}  // namespace

ResubmitList::ResubmitList(forms::ListView& list) : list_(list) {}

void ResubmitList::SetColumns() { SetListColumns(list_, Columns(), kResubmitGrid); }

void ResubmitList::SaveLayout() { core::SaveGridLayout(list_, kResubmitGrid); }

// The officer must come without blanks at either end, because it is compared with the trimmed
// record field. An empty officer gives an empty list.
void ResubmitList::Fill(int16_t connection, const std::string& officer) {
  core::GFTableClear(rows_, table_);
  core::GFTableInit(0, static_cast<int16_t>(Columns().size()), table_);
  // Cleared together with the rows, whose first cells are indexes into it.
  resubmits_.clear();
  if (!officer.empty()) {
    DatabaseVisit visit(connection, {kBup});
    for (size_t d = 0; d < core::DatabaseList.size(); ++d) {
      const core::DatabaseRow& database = core::DatabaseList[d];
      if (core::IsBlank(database.Name)) continue;
      if (!visit.Select(database)) {
        // A database whose records cannot be reached is no database without resubmits.
        if (core::db_io_erc == core::kUnreachable) throw core::RecordReadError(kBup, core::db_io_erc);
        core::TraceMsg("ToDo: the resubmits of " + database.Name + " did not open: " +
                       std::to_string(core::db_io_erc));
        // Any other failure costs only this database: it is traced, and the remaining ones are
        // still read.
        continue;
      }
      core::ClearRecordBuffer(kBup);
      core::SetField(core::BUP_ao_no, officer);
      // No date (four NULs) starts before the officer's first resubmit.
      core::SetField(core::BUP_date2, core::FieldValue(std::string(" ")));
      core::db_io_start(kBup, 1, 0, 1);
      // The scan starts at the officer's first key and ends at the first record of another
      // officer, or when no record is found.
      for (core::db_io_next(kBup, 1); core::RecordFound(kBup) && core::Trim(core::FieldText(core::BUP_ao_no)) == officer;
           core::db_io_next(kBup, 1)) {
        // Blank second-date bytes sort after every date: read on to the end.
        if (!WorkflowWindow::DateCell(core::BUP_date2).empty()) continue;
        // Added before its row, so that size() - 1 below is its own index: the first resubmit gets
        // "0".
        resubmits_.push_back(
            {static_cast<int>(d), core::FieldText(core::BUP_file_no), core::FieldText(core::BUP_part_no)});
        core::GFTableAddItem(
            -1,
            {std::to_string(resubmits_.size() - 1), WorkflowWindow::DateCell(core::BUP_date),
             core::TrimRight(core::FieldText(core::BUP_file_no)), core::Trim(core::FieldText(core::BUP_part_no)),
             core::TrimRight(core::FieldText(core::BUP_reason))},
            rows_, table_);
      }
      core::db_io_endstart(kBup);
    }
  }
  // Makes the sort treat an undated row as later than every date. It is shared state that stays
  // set, so it also governs the sorts in ColumnClick.
  core::UndatedLast = -1;
  core::GFTableSort(1, table_.Rows, rows_, table_, ColumnKinds(Columns()), -1);
  // The list's own sorting must be off, or it would rearrange the rows just sorted by date.
  list_.SetSorted(false);
  ShowTableRows(list_, rows_, table_);
}

// Goes by the tag, not the position, since sorting moves items. An item without a tag, or with an
// index out of range, gives database -1, which callers must test for.
Resubmit ResubmitList::ResubmitOfItem(int item) const {
  const std::string tag = list_.ItemTag(item);
  const size_t index = tag.empty() ? resubmits_.size() : std::stoul(tag);
  return index < resubmits_.size() ? resubmits_[index] : Resubmit{-1, {}, {}};
}

void ResubmitList::ColumnClick(int column) {
  core::GFColumnTypes kinds = ColumnKinds(Columns());
  int16_t ascending = -1;
  // False means that the click was not one for the date sort, as on Reason, where the list sorts
  // itself; the table is then left alone.
  if (!DateColumnClick(list_, column, kinds, ascending)) return;
  core::GFTableSort(1, table_.Rows, rows_, table_, kinds, ascending);
  ShowTableRows(list_, rows_, table_);
}

}  // namespace brev::workflow
