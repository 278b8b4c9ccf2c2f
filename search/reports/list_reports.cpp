// Page headers and record blocks of the file folder, document, box and space list
// reports. A block starts a new page, with the list's header again, when
// it would run past the page's last line.
#include <array>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/audit_trail.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/locations.h"
#include "core/session.h"
#include "core/texts.h"
#include "codepage/codepage.h"
#include "reports/report_printer.h"
#include "core/record_category.h"
#include "core/review_dates.h"

namespace brev::reports {

int16_t PageNumber = 1;
// The line the next Put will write, counted from 1, not the number of lines already written.
int16_t LineNumber = 1;

namespace {

// Lines of a text file page, by list.
constexpr int kFileListLines = 60, kDocumentListLines = 58, kBoxListLines = 59, kSpaceListLines = 60;

// Empty means the system clock. It also decides which replies count as overdue.
std::function<std::time_t()> g_clock;
// Filled once per print by InitPrintHeader, so each page of a print shows the same user, date and
// time.
std::string g_user, g_date, g_time;

// Every report line has to pass through here, or LineNumber falls behind and pages break too late.
// A call counts as one line however long the text is.
void Put(ReportOutput& output, const std::string& text) {
  output.Line(text);
  ++LineNumber;
}

std::string Field(const core::FieldDescriptor& field) { return core::TrimRight(core::FieldText(field)); }

// Blank date bytes (a record cleared to blanks) are no date, as on the detail
// windows: read as a raw date they would name a day in the 33rd century.
std::string DateOf(const core::FieldDescriptor& field) { return core::ValueText(core::FieldDate(field)); }

bool PrintHeader(ReportOutput& output, const std::string& title) {
  output.SetFont("Arial", 12, true);
  Put(output, core::PadToLength(title, 30) + g_date + "  " + g_time + "    PAGE: " + std::to_string(PageNumber));
  Put(output, "User: " + g_user + "     Database: " + core::TrimRight(ReportDatabaseName));
  Put(output, "");
  output.SetFont("Times New Roman", 12, false);
  return true;
}

bool PrintListHeader(ReportOutput& output) {
  switch (ReportListKind) {
    case kFileList: return PrintFileListHeader(output);
    case kDocumentList: return PrintDocumentListHeader(output);
    case kSpaceList: return PrintSpaceListHeader(output);
    // Any kind without a case of its own gets the box list header.
    default: return PrintBoxListHeader(output);
  }
}

// Prints one block: a new page with the header first when it does not fit.
bool PrintBlock(ReportOutput& output, int page_lines, const std::vector<std::string>& lines) {
  if (LineNumber + static_cast<int>(lines.size()) > page_lines) {
    NewPage(output);
    if (!PrintListHeader(output)) return false;
  }
  for (const std::string& line : lines) Put(output, line);
  Put(output, "");
  return true;
}

// The separator is three characters wide; code that indents continuation lines under a value adds
// that 3 to the trimmed caption's length.
std::string Captioned(const std::string& caption, const std::string& value) {
  return core::TrimRight(caption) + " : " + value;
}

}  // namespace

void SetReportClock(std::function<std::time_t()> clock) { g_clock = std::move(clock); }

// Has to run before the first header of a print, since it resets both counters and fills the
// header texts.
int16_t InitPrintHeader() {
  PageNumber = 1;
  LineNumber = 1;
  std::string user;
  core::ipcReadString("USER_ID", user);
  g_user = codepage::ToUpper1252(core::TrimRight(user));
  const std::time_t now = g_clock ? g_clock() : std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Month names in English whatever the desktop's locale.
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  std::array<char, 32> text{};
  // Gives for example "05-MAR-2024": tm_mon counts from 0 and so indexes kMonths directly, while
  // tm_year counts from 1900.
  std::snprintf(text.data(), text.size(), "%02d-%s-%04d", local.tm_mday, kMonths[local.tm_mon],
                local.tm_year + 1900);
  g_date = text.data();
  std::snprintf(text.data(), text.size(), "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  g_time = text.data();
  return -1;
}

bool PrintFileListHeader(ReportOutput& output) { return PrintHeader(output, "SELECTED FILE LIST"); }
bool PrintDocumentListHeader(ReportOutput& output) { return PrintHeader(output, "SELECTED DOCUMENT LIST"); }
bool PrintBoxListHeader(ReportOutput& output) { return PrintHeader(output, "SELECTED BOX LIST"); }
bool PrintSpaceListHeader(ReportOutput& output) { return PrintHeader(output, "SELECTED SPACE LIST"); }

// The block has 5 to 8 lines: the first title is printed even when empty, the other three only
// when filled.
bool PrintFileDetail(ReportOutput& output, const std::string&) {
  const auto& f = core::FileCaptions;
  std::vector<std::string> lines{Captioned(f[0], Field(core::FILE_no)) + "    " +
                                 Captioned(f[1], Field(core::FILE_part_no))};
  for (int line = 0; line < 4; ++line) {
    const std::string title = Field(*core::FILE_title_rows[line]);
    if (line == 0)
      lines.push_back(Captioned(f[3], title));
    else if (!title.empty())
      lines.push_back(std::string(core::TrimRight(f[3]).size() + 3, ' ') + title);
  }
  lines.push_back(Captioned(f[7], Field(core::FieldElement(core::FILE_description, 0))));
  lines.push_back(Captioned(f[12], DateOf(core::FILE_date_created)));
  const std::string location = core::GetFileLocationText();
  lines.push_back("Cur. Location : " + location);
  return PrintBlock(output, kFileListLines, lines);
}

bool PrintDocumentDetail(ReportOutput& output, const std::string&) {
  const auto& d = core::DocumentCaptions;
  const core::FieldValue due = core::FieldDate(core::DOCS_reply_due);
  const core::FieldValue sent = core::FieldDate(core::DOCS_reply_sent);
  std::string reply = Captioned(d[19], core::ValueText(due));
  // Overdue needs a due date and no date sent; a blank due date never counts.
  if (const core::Date* date = std::get_if<core::Date>(&due); date && !std::holds_alternative<core::Date>(sent)) {
    const std::time_t now = g_clock ? g_clock() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Whole days are compared, so a reply due on 3 May is not marked on that day but is from 4 May
    // on.
    if (*date < core::Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}) reply += " - Overdue";
  }
  std::vector<std::string> lines{
      Captioned(d[1], Field(core::DOCS_registration)),    Captioned(d[0], Field(core::DOCS_file_no)),
      Captioned(d[17], DateOf(core::DOCS_date)),          Captioned(d[5], Field(core::DOCS_author)),
      Captioned(d[7], Field(core::DOCS_abstract)),        reply,
      "Responsible Officer : " + Field(core::DOCS_ao_no),
  };
  lines.push_back("Current Location : " + core::GetDocumentLocationText());
  return PrintBlock(output, kDocumentListLines, lines);
}

// The next review date is not read from the record but worked out from the last review and the
// cycle of the vital record type.
bool PrintBoxDetail(ReportOutput& output, const std::string&) {
  const auto& b = core::BoxCaptions;
  const std::string category = Field(core::BOX_record_category);
  const std::string vital_type = Field(core::BOX_vital_record_type);
  const core::FieldValue last_review = core::FieldDate(core::BOX_last_review);
  std::vector<std::string> lines{
      Captioned(b[0], Field(core::BOX_no)),
      Captioned(b[2], Field(core::BOX_description)),
      "Record Category ID : " + core::GetRecordCategoryId(category),
      "Record Category : " + category,
      "Vital Record Type : " + vital_type,
      "Last Review Date : " + core::ValueText(last_review),
      "Next Review Date : " +
          core::Trim(core::ValueText(core::AddDaysSkippingWeekend(last_review, core::GetVitalRecordCycle(vital_type)))),
  };
  return PrintBlock(output, kBoxListLines, lines);
}

// Capacity and space left share one line, so the block is always 4 lines. The box type takes its
// caption from the box captions.
bool PrintSpaceDetail(ReportOutput& output) {
  const auto& s = core::SpaceCaptions;
  const auto number = [](const core::FieldDescriptor& field) { return std::to_string(core::FieldNumber(field)); };
  const std::vector<std::string> lines{
      Captioned(s[0], Field(core::SPCE_no)),
      Captioned(core::BoxCaptions[4], Field(core::SPCE_box_type)),
      Captioned(s[1], Field(core::SPCE_rc_code)),
      Captioned(s[10], number(core::SPCE_capacity)) + "    " + Captioned(s[12], number(core::SPCE_space_left)),
  };
  return PrintBlock(output, kSpaceListLines, lines);
}

// Forms a block of its own, so it can land on the page after the record's detail. It overwrites
// the shared extended field layout and values with those of this record.
bool PrintRecordProfile(ReportOutput& output, const std::string&, const std::string& internal_no,
                        const std::string& key) {
  core::LoadExtendedFieldDefs(key, 0);
  core::LoadExtendedValues(key, internal_no);
  std::vector<std::string> lines;
  for (int slot = 0; slot < core::kExtendedFields; ++slot) {
    const std::string& caption = core::ExtendedFieldLayout.captions[static_cast<size_t>(slot)];
    // A slot without a caption is not defined for this key and prints nothing, whatever its value.
    if (core::IsBlank(caption)) continue;
    const core::FieldValue& value = core::ExtendedValues[static_cast<size_t>(slot)];
    // Dates and strings are printed; a value of another type leaves the caption with nothing after
    // it.
    const std::string text = std::holds_alternative<core::Date>(value) ? core::ValueText(value)
                             : std::holds_alternative<std::string>(value) ? core::TrimRight(std::get<std::string>(value))
                                                                          : std::string();
    // A note keeps its lines, each under the first.
    const std::vector<std::string> wrapped = core::WrapText(text, 80);
    // Relies on WrapText giving at least one line even for empty text.
    lines.push_back(Captioned(caption, wrapped.front()));
    for (size_t i = 1; i < wrapped.size(); ++i)
      lines.push_back(std::string(core::TrimRight(caption).size() + 3, ' ') + wrapped[i]);
  }
  // Without this an empty block would still print its blank line and might start a new page.
  if (lines.empty()) return true;
  return PrintBlock(output, ReportListKind == kFileList ? kFileListLines : kDocumentListLines, lines);
}

// The lists end without a footer; true lets the caller carry on.
bool PrintFileListFooter(ReportOutput&, int32_t) { return true; }
bool PrintDocumentListFooter(ReportOutput&, int32_t) { return true; }
bool PrintBoxListFooter(ReportOutput&, int32_t) { return true; }
bool PrintSpaceListFooter(ReportOutput&, int32_t) { return true; }

// Does not print the header: the caller does so afterwards, when PageNumber already names the new
// page.
void NewPage(ReportOutput& output) {
  output.PageBreak();
  LineNumber = 1;
  ++PageNumber;
}

}  // namespace brev::reports
