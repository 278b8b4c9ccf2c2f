// Printing a matched-records list: every hit the list would show, in its
// order (the index, or the sorted view; a cut view is sorted again in
// full), a block each through the report printer.
#include "app/child_forms.h"
#include "app/failed_reads.h"
#include "app/program_state.h"
#include "core/form_helpers.h"
#include "core/global_listing.h"
#include "core/session.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/button_controls.h"
#include "forms/forms_collection.h"
#include "forms/list_controls.h"
#include "forms/ui_services.h"
#include "reports/report_printer.h"
#include "results/result_list_form.h"
#include "results/sorted_view.h"

namespace brev::results {

namespace {

// Ties one kind of list to its report: `header` and `detail` return false to stop the printing of
// records, while the result of `footer` is not looked at.
struct ListReport {
  int16_t list_kind;
  bool (*header)(reports::ReportOutput&);
  bool (*detail)(reports::ReportOutput&, const std::string&);
  bool (*footer)(reports::ReportOutput&, int32_t);
  // `one` is the whole message for a single record. `many` starts with a space because the count
  // is put before it, so 3 gives " 3 documents were printed" and an empty print " 0 documents were
  // printed".
  const char* one;
  const char* many;
  const char* procedure;
};

// The tables are static, so the reference ListPrint keeps stays valid after the call. A kind that
// is neither Documents nor Folders gets the box report.
const ListReport& ReportOf(ListKind kind) {
  static const ListReport kDocuments{reports::kDocumentList, reports::PrintDocumentListHeader,
                                     reports::PrintDocumentDetail, reports::PrintDocumentListFooter,
                                     "1 document was printed", " documents were printed", "PRINTDOCS"};
  static const ListReport kFolders{reports::kFileList, reports::PrintFileListHeader, reports::PrintFileDetail,
                                   reports::PrintFileListFooter, "1 file was printed", " files were printed",
                                   "Printfiles"};
  static const ListReport kBoxes{reports::kBoxList, reports::PrintBoxListHeader, reports::PrintBoxDetail,
                                 reports::PrintBoxListFooter, "1 box was printed", " boxes were printed",
                                 "PRINTBOXES"};
  return kind == ListKind::Documents ? kDocuments : kind == ListKind::Folders ? kFolders : kBoxes;
}

// Looked up again at each use and tested for null, because a pointer kept across the print could
// outlast the window.
forms::Form* GlobalSearchWindow() { return forms::Forms().FindByName("GlobalSearch"); }

}  // namespace

// The print's steps, with the window's state at hand.
class ListPrint {
 public:
  explicit ListPrint(ResultListForm& list) : list_(list), report_(ReportOf(list.design_.kind)) {}

  // Sorts again if needed, locks the windows and menus, prints, and leaves it to Cleanup to undo
  // the locks. Both handlers fall through to Cleanup while the list window still exists, so a
  // failed print does not leave the windows disabled.
  void Run() {
    // The print handles window messages, so the list may be closed during it. This pointer then
    // expires, which can be asked without touching `list_`.
    const std::weak_ptr<bool> alive = list_.alive_;
    const ListKind kind = list_.design_.kind;
    const ListLabels labels = list_.ReadLabels();
    const bool global = labels.Parent() == "G";
    const bool with_global_window = kind != ListKind::Boxes && core::GlobalSearchOpen != 0;
    reports::ReportListKind = report_.list_kind;
    if (kind != ListKind::Boxes && !global) reports::ReportDatabaseName = core::DatabaseName;
    const int sort_field = NumberOf(labels.Caption("SortField"));
    // A sorted view that was not cut already holds every hit, and the walk can follow it as it
    // stands. Only a cut one needs the second sort.
    const bool resort = list_.SortedView() && list_.sorted_view_cut_;
    bool sort_alive = false;
    reports::ReportOutput output;
    try {
      PageWalk walk = list_.MakeWalk();
      if (resort) {
        bool cut = false;
        // The sort must be fed from the index, not from the cut view's numbers. They are taken off
        // a copy, as `walk` is still needed below to test each record.
        PageWalk feed = walk;
        feed.UseSortedNumbers(nullptr);
        const FeedResult fed = SortSearchResults(feed, sort_field, static_cast<int16_t>(NumberOf(labels.Caption("Ascending"))),
                                                 labels.Caption("DoRestriction") == "Y", 0, cut, {});
        // Remembers whether a sort was left open that Cleanup has to end. If the sort throws, this
        // stays false and EndSort is not called.
        sort_alive = fed == FeedResult::Fed || fed == FeedResult::Left;
      }
      // Events are handled between records, so without these locks the user could start other work
      // in the windows or menus while records are being read.
      if (with_global_window && GlobalSearchWindow()) GlobalSearchWindow()->SetEnabled(false);
      list_.SetEnabled(false);
      app::DisableMainMenus();
      core::StartupComplete = 0;
      // If the header setup or the printer dialog does not succeed, nothing is printed or told
      // here and control goes on to Cleanup.
      if (reports::InitPrintHeader() == -1 && reports::PrinterOpenFileDBox(list_, output)) {
        int32_t count = 0;
        if (report_.header(output)) Walk(walk, resort, sort_field, output, count);
        // A cancelled print comes this way too: it gets its footer and a message with the number
        // of blocks printed so far. After an index check error both are left out and the output is
        // just ended.
        if (!alive.expired() && check_error_ == 0) {
          report_.footer(output, count);
          reports::EndPrint(list_, output);
          forms::MsgBox(count == 1 ? std::string(report_.one) : " " + std::to_string(count) + report_.many);
        } else {
          reports::EndPrint(list_, output);
        }
      }
    } catch (const core::RecordReadError& error) {
      // The report ends with what was printed; the read is told as every
      // window tells one that failed, not as a run-time error of the print.
      if (alive.expired()) return;
      core::SetScreenPointer(0);
      // The error may come from the second sort, before any output was opened, hence the question.
      if (output.IsOpen()) reports::EndPrint(list_, output);
      app::TellFailedRead(error);
    } catch (const std::exception& error) {
      if (alive.expired()) return;
      read_failed_ = dynamic_cast<const core::RecordReadError*>(&error) != nullptr;
      core::SetScreenPointer(0);
      core::ReportRunTimeError(list_.design_.code, report_.procedure, app::ErrorInfo(error));
      if (output.IsOpen()) reports::EndPrint(list_, output);
    }
    if (alive.expired()) return;
    Cleanup(with_global_window, sort_alive);
  }

 private:
  // Prints one block for each kept record. `count` rises only after `detail` succeeds, so a record
  // whose block broke off is not counted.
  void Walk(PageWalk& walk, bool resort, int sort_field, reports::ReportOutput& output, int32_t& count) {
    const std::weak_ptr<bool> alive = list_.alive_;
    const ListKind kind = list_.design_.kind;
    // The next record the list would show; false at the end, when cancelled or after an error.
    int32_t number = 0;
    auto next_kept = [&]() -> bool {
      for (;;) {
        // Lets a click on cancel or the closing of the window take effect between two records. The
        // states are therefore tested straight afterwards, before `list_` is used again.
        forms::DoEvents();
        if (alive.expired() || reports::PrintCancelled != 0 || list_.Stale()) return false;
        if (resort) {
          number = NextSortedRecordNo(kind, sort_field);
        } else if (!walk.Advance(number)) {
          // Makes the end of the index look like the end of the sorted numbers, so one test below
          // ends both.
          number = 0;
        }
        if (number <= 0) return false;
        // A positive result keeps the record, zero passes on to the next candidate, and a negative
        // one is an error that ends the walk.
        const int16_t result = walk.TestCandidate(number);
        if (result > 0) return true;
        if (result < 0) {
          core::ShowDefaultPointer(list_);
          forms::MsgBox("index_check() error. Erc=" + std::to_string(result));
          // Kept so that Run can tell this end from an ordinary one and leaves out the footer and
          // the count.
          check_error_ = result;
          return false;
        }
      }
    };
    const std::string database = core::TrimRight(reports::ReportDatabaseName);
    while (next_kept()) {
      if (!report_.detail(output, database)) break;
      ++count;
    }
  }

  void Cleanup(bool with_global_window, bool sort_alive) {
    const std::weak_ptr<bool> alive = list_.alive_;
    // The folder list is filled again from its first page, with the entries in `tops` dropped to
    // match page number 1.
    if (list_.design_.kind == ListKind::Folders && !list_.Stale()) {
      list_.page_number_ = 1;
      list_.tops->Clear();
      int32_t start = 0;
      list_.FillResultPage(start);
      // The window may have gone during the fill, and everything below uses it.
      if (alive.expired()) return;
      list_.Table1_Fresh();
    }
    if (forms::Form* cancel = forms::Forms().FindByName("CanclDlg")) cancel->Unload();
    if (with_global_window && GlobalSearchWindow()) GlobalSearchWindow()->SetEnabled(true);
    list_.SetEnabled(true);
    app::EnableMainMenus();
    core::StartupComplete = -1;
    // Done before the document list is activated again below, so that the print's own sort is
    // closed by then.
    if (sort_alive) EndSort();
    // After a print whose records could not be read the rows read before it
    // stay: filled again now, they would fail and be told a second time.
    if (list_.design_.kind == ListKind::Documents && !list_.Stale() && !read_failed_) {
      list_.first_activation_pending_ = true;
      list_.RunActivation();
    }
  }

  ResultListForm& list_;
  const ListReport& report_;
  // Zero until TestCandidate reports an error, then its negative result.
  int16_t check_error_ = 0;
  bool read_failed_ = false;
};

void ResultListForm::Print_Click() {
  // No print starts inside a fill or another print.
  if (printing_ || page_fill_running_ || first_fill_running_) return;
  // Events handled during the print can bring a second click here; the flag makes that click
  // return at once.
  printing_ = true;
  // Taken before the print, since this object may be destroyed by the time Run returns and
  // `printing_` must not be written then.
  const std::weak_ptr<bool> alive = alive_;
  ListPrint(*this).Run();
  if (!alive.expired()) printing_ = false;
}

}  // namespace brev::results
