// The report printer of the lists: one print job at a time, to the printer
// (through the form runtime's print job) or to a text file, with a page
// header repeated on each new page and one block per record.
//
// Text file layout (see README.md): Windows-1252 bytes, CR LF line ends, a
// form feed between pages.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "forms/form.h"
#include "forms/ui_services.h"

namespace brev::reports {

inline constexpr int16_t kToPrinter = 2;
inline constexpr int16_t kToFile = 3;
inline constexpr int16_t kFileList = 1, kDocumentList = 2, kBoxList = 3, kSpaceList = 5;

// Print job state, program-wide.
extern int16_t PrintDestination;       // kToPrinter or kToFile
extern int16_t ReportListKind;         // whose header a new page repeats
extern std::string ReportDatabaseName; // printed after "Database: " in every header
extern int16_t PrintCancelled;         // -1 once the printing dialog's Cancel was clicked
extern int16_t CancelDialogShown;      // -1 while the printing dialog is loaded
extern int16_t PageNumber;
extern int16_t LineNumber;

// Where the lines of one print go: an output file or a print job.
class ReportOutput {
 public:
  ReportOutput();
  ~ReportOutput();
  ReportOutput(const ReportOutput&) = delete;
  ReportOutput& operator=(const ReportOutput&) = delete;

  bool ToFile() const;
  bool IsOpen() const;
  // Creates the file (false when it cannot be created).
  bool OpenFile(const std::string& path);
  void UsePrinter(std::unique_ptr<forms::PrintJob> job);
  void SetFont(const std::string& name, double size, bool bold);
  void Line(const std::string& text);
  void PageBreak();
  // Closes the file or ends the printer document; errors are ignored.
  void Close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The moment InitPrintHeader reads for the header (the system clock unless
// replaced; nullptr restores it).
void SetReportClock(std::function<std::time_t()> clock);

// The print and file-dialog defaults; the main window calls it once.
void InitPrintSettings();
// Page and line counters to 1; the header's user, date and time. -1.
int16_t InitPrintHeader();
// Asks for the printer or, with print-to-file, for the output file; then
// disables `caller` and shows the printing dialog. True when printing may
// start. A second print while one runs answers false.
bool PrinterOpenFileDBox(forms::Form& caller, ReportOutput& output);
bool PrintFileListHeader(ReportOutput& output);
bool PrintDocumentListHeader(ReportOutput& output);
bool PrintBoxListHeader(ReportOutput& output);
bool PrintSpaceListHeader(ReportOutput& output);
// Blocks of the record current in FILE, DOCS, BOX and SPCE.
bool PrintFileDetail(ReportOutput& output, const std::string& database_name);
bool PrintDocumentDetail(ReportOutput& output, const std::string& database_name);
bool PrintBoxDetail(ReportOutput& output, const std::string& database_name);
bool PrintSpaceDetail(ReportOutput& output);
// The extended fields that `key` ("C10", "C11") defines, with the record's
// values, as "caption : value" lines after the record's detail block.
bool PrintRecordProfile(ReportOutput& output, const std::string& database_name, const std::string& internal_no,
                        const std::string& key);
bool PrintFileListFooter(ReportOutput& output, int32_t count);
bool PrintDocumentListFooter(ReportOutput& output, int32_t count);
bool PrintBoxListFooter(ReportOutput& output, int32_t count);
bool PrintSpaceListFooter(ReportOutput& output, int32_t count);
// A form feed, or a new printer page; line counter 1, page number + 1.
void NewPage(ReportOutput& output);
// Ends the output, unloads the printing dialog and enables `caller`. -1.
int16_t EndPrint(forms::Form& caller, ReportOutput& output);

}  // namespace brev::reports
