// Printing the global search's lines: each printed line runs its search
// again in its database and prints the hits the user may see there and
// whose text still matches, as one report section, in the order chosen on
// the global search form (through the record sort) or in hit order.
#include <array>
#include <exception>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/child_forms.h"
#include "app/failed_reads.h"
#include "app/keyword_search.h"
#include "app/program_state.h"
#include "core/form_helpers.h"
#include "core/global_listing.h"
#include "core/rights.h"
#include "core/scope_exit.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/button_controls.h"
#include "forms/forms_collection.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "forms/ui_services.h"
#include "reports/report_printer.h"
#include "results/global_search.h"
#include "results/global_sort_keys.h"
#include "results/page_walk.h"
#include "results/sorted_view.h"
#include "global_search_steps.h"

namespace brev::results {

namespace {

// What a section prints per kind of line.
struct SectionKind {
  ListKind kind;
  int16_t search_type;
  int16_t report_list_kind;
  bool (*header)(reports::ReportOutput&);
  bool (*detail)(reports::ReportOutput&, const std::string&);
  bool (*footer)(reports::ReportOutput&, int32_t);
  const char* sorting;     // the heading while the hits are sorted
  const char* one;         // the closing count of one record
  const char* many;        // ... of any other number, after it
  const char* module;      // where a run-time error is reported
  const char* procedure;
};

const SectionKind& SectionOf(const std::string& line_kind) {
  static const SectionKind kFolders{ListKind::Folders, 0, reports::kFileList, reports::PrintFileListHeader,
                                    reports::PrintFileDetail, reports::PrintFileListFooter,
                                    "Sorting file search results...", "1 file folder was printed",
                                    " file folders were printed", "MAIN", "PRINTFILES"};
  static const SectionKind kDocuments{ListKind::Documents, 1, reports::kDocumentList,
                                      reports::PrintDocumentListHeader, reports::PrintDocumentDetail,
                                      reports::PrintDocumentListFooter, "Sorting document search results...",
                                      "1 document was printed", " documents were printed", "MAIN", "PRINTSDOCS"};
  static const SectionKind kBoxes{ListKind::Boxes, 2, reports::kBoxList, reports::PrintBoxListHeader,
                                  reports::PrintBoxDetail, reports::PrintBoxListFooter,
                                  "Sorting Box search results...", "1 box was printed", " boxes were printed",
                                  "BCL0", "PRINTBOXES"};
  if (line_kind == "File Folders") return kFolders;
  if (line_kind == "Documents") return kDocuments;
  return kBoxes;
}

// The closing count of a section; within Print All's message a count
// other than 1 ends with ". ".
std::string CountText(const SectionKind& section, int32_t count, bool within_all) {
  if (count == 1) return section.one;
  return " " + std::to_string(count) + section.many + (within_all ? ". " : "");
}

// One print job of the results window: from the start the program is busy
// and the window, the global search form and the main menus are disabled;
// Finish (or leaving by any way) ends the report and puts all of it back.
class GlobalPrintJob {
 public:
  explicit GlobalPrintJob(GlbSrchResults& window) : window_(window) {
    window_.SetEnabled(false);
    SetSearchFormEnabled(false);
    app::DisableMainMenus();
  }
  ~GlobalPrintJob() { Finish(); }
  GlobalPrintJob(const GlobalPrintJob&) = delete;
  GlobalPrintJob& operator=(const GlobalPrintJob&) = delete;

  // Asks for the printer or the output file; false when nothing will print.
  bool Open() {
    started_ = reports::PrinterOpenFileDBox(window_, output_);
    return started_;
  }
  reports::ReportOutput& Output() { return output_; }

  void Finish() {
    if (finished_) return;
    finished_ = true;
    if (started_) reports::EndPrint(window_, output_);
    if (reports::CancelDialogShown != 0)
      if (forms::Form* cancel = forms::Forms().FindByName("CanclDlg")) cancel->Unload();
    app::EnableMainMenus();
    SetSearchFormEnabled(true);
    window_.SetEnabled(true);
    core::ShowDefaultPointer(window_);
  }

 private:
  static void SetSearchFormEnabled(bool on) {
    if (forms::Form* search = forms::Forms().FindByName("GlobalSearch"); search != nullptr && search->IsLoaded())
      search->SetEnabled(on);
  }

  GlbSrchResults& window_;
  BusyWhileSearching busy_;
  reports::ReportOutput output_;
  bool started_ = false;
  bool finished_ = false;
};

// The sort code and direction the global search form chose for the kind.
std::pair<int, int16_t> ChosenOrder(const GlbSrchResults& window, ListKind kind) {
  const forms::Label* field = kind == ListKind::Folders     ? window.FileSortField
                              : kind == ListKind::Documents ? window.DocSortField
                                                            : window.BoxSortField;
  const forms::Label* ascending = kind == ListKind::Folders     ? window.FileAscending
                                  : kind == ListKind::Documents ? window.DocAscending
                                                                : window.BoxAscending;
  return {NumberOf(field->Caption()), static_cast<int16_t>(NumberOf(ascending->Caption()))};
}

// One report section: the hits of the search just run for the line.
class Section {
 public:
  Section(GlbSrchResults& window, const SectionKind& kind) : window_(window), kind_(kind) {
    std::tie(sort_code_, ascending_) = ChosenOrder(window, kind.kind);
  }

  // Prints the section; a first-section flag of 0 starts the page numbers
  // again. Answers the number of blocks printed.
  // A record that cannot be read ends the section without its footer and
  // goes to the job (core::RecordReadError).
  int32_t Print(int16_t first_section, const std::string& database, reports::ReportOutput& output) {
    int32_t count = 0;
    reports::ReportListKind = kind_.report_list_kind;
    const core::ScopeExit end_sort([this] {
      if (sorted_) EndSort();
    });
    try {
      if (sort_code_ != 0) Sort();
      const int16_t page = reports::PageNumber;
      reports::InitPrintHeader();
      if (first_section != 0) reports::PageNumber = page;
      int16_t found = 0;
      if (kind_.header(output)) {
        while ((found = NextPrintable()) > 0) {
          forms::DoEvents();
          if (kind_.kind == ListKind::Documents && reports::PrintCancelled != 0) break;
          if (!kind_.detail(output, database)) break;
          ++count;
        }
      }
      if (found < 0) {
        // The section ends at once, without its footer.
        core::ShowDefaultPointer(window_);
        forms::MsgBox("index_check() error. Erc=" + std::to_string(found));
      } else {
        kind_.footer(output, count);
      }
    } catch (const core::RecordReadError&) {
      throw;
    } catch (const std::exception& error) {
      core::SetScreenPointer(0);
      core::ReportRunTimeError(kind_.module, kind_.procedure, app::ErrorInfo(error));
    }
    return count;
  }

 private:
  // Feeds every hit to the record sort; the section prints in hit order
  // when the sort cannot begin or refuses a record.
  void Sort() {
    const int width = GlobalSortWidth(kind_.kind, sort_code_);
    const std::string heading = window_.Label1->Caption();
    window_.Label1->SetCaption(kind_.sorting);
    window_.Label1->Refresh();
    core::ShowHourglass(window_);
    sorted_ = true;
    try {
      const FeedResult fed = FeedEveryHit(static_cast<int16_t>(width + 8), ascending_, [this](int32_t number) {
        return MakeGlobalSortKey(kind_.kind, sort_code_, number);
      });
      sorted_ = fed == FeedResult::Fed;
    } catch (const core::RecordReadError&) {
      // A record that cannot be read ends the section, whatever the list.
      window_.Label1->SetCaption(heading);
      throw;
    } catch (const std::exception& error) {
      // The file folder sort's errors are the section's.
      if (kind_.kind == ListKind::Folders) {
        window_.Label1->SetCaption(heading);
        throw;
      }
      Inform(error.what());
    }
    core::ShowDefaultPointer(window_);
    window_.Label1->SetCaption(heading);
  }

  // The next hit to print, its record in the buffer: 1; 0 when none is
  // left or printing was cancelled; below 0 the re-check's error.
  int16_t NextPrintable() {
    const int width = GlobalSortWidth(kind_.kind, sort_code_);
    for (;;) {
      forms::DoEvents();
      if (reports::PrintCancelled != 0) return 0;
      if (sorted_) {
        number_ = TakeSortedNumber(width + 8, width);
      } else {
        NextIndexHit(number_);
      }
      if (number_ <= 0) return 0;
      if (const int16_t result = TestGlobalHit(kind_.kind, number_); result != 0) return result;
    }
  }

  GlbSrchResults& window_;
  const SectionKind& kind_;
  int sort_code_ = 0;
  int16_t ascending_ = -1;
  bool sorted_ = false;
  int32_t number_ = 0;
};

// Runs the line's search again in its database; true when its hits are
// ready, with that database's code tables loaded.
bool SearchLineAgain(const GlobalLine& line, const SectionKind& section) {
  app::NextFormConnection = core::MainConnection;
  SelectListDatabase(line);
  int16_t search_type = section.search_type, row = static_cast<int16_t>(line.index - 1);
  int32_t estimate = line.estimate;
  if (app::SearchDatabase_New(line.dir, line.prefix, search_type, estimate, row) == 0) return false;
  core::LoadGlobalSecurityCodeTables();
  return true;
}

}  // namespace

void GlbSrchResults::PrintBtn_Click() {
  const int k = List1->ListIndex();
  if (k < 0 || k >= static_cast<int>(lines_.size())) return;
  const GlobalLine line = lines_[static_cast<size_t>(k)];
  if (line.estimate == 0) {
    core::ShowMessage("No records to print", forms::vbOKOnly, "");
    return;
  }
  GlobalPrintJob job(*this);
  if (!job.Open()) return;
  std::string message;
  std::optional<core::RecordReadError> failed_read;
  try {
    const SectionKind& section = SectionOf(line.kind);
    // A line whose search fails prints nothing and says nothing more.
    if (SearchLineAgain(line, section)) {
      const int32_t count = Section(*this, section).Print(0, core::ListDbName, job.Output());
      message = CountText(section, count, false);
    }
  } catch (const core::RecordReadError& error) {
    failed_read = error;
  } catch (const std::exception& error) {
    Inform(error.what());
  }
  job.Finish();
  SetFocus();
  if (failed_read) {
    app::TellFailedRead(*failed_read);
  } else if (!message.empty()) {
    forms::MsgBox(message);
  }
}

void GlbSrchResults::PrintAll_Click() {
  GlobalPrintJob job(*this);
  if (!job.Open()) return;
  core::ShowHourglass(*this);
  std::array<int32_t, 3> totals{};
  std::optional<core::RecordReadError> failed_read;
  try {
    int16_t first_section = 0;
    for (const GlobalLine& line : std::vector<GlobalLine>(lines_)) {
      if (line.estimate <= 0) continue;
      const SectionKind& section = SectionOf(line.kind);
      if (!SearchLineAgain(line, section)) continue;
      totals[static_cast<size_t>(section.search_type)] +=
          Section(*this, section).Print(first_section, core::ListDbName, job.Output());
      reports::NewPage(job.Output());
      first_section = 1;
      // A cancelled section ends the job: no further line is searched.
      if (reports::PrintCancelled != 0) break;
    }
  } catch (const core::RecordReadError& error) {
    // The job ends at the record: the next lines would meet the same
    // records server.
    failed_read = error;
  } catch (const std::exception& error) {
    Inform(error.what());
  }
  job.Finish();
  SetFocus();
  if (failed_read) return app::TellFailedRead(*failed_read);
  forms::MsgBox(CountText(SectionOf("File Folders"), totals[0], true) +
                CountText(SectionOf("Documents"), totals[1], true) + CountText(SectionOf("Boxes"), totals[2], true));
}

}  // namespace brev::results
