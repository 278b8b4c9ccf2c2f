#include "reports/report_printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_at.h"
#include "core/raw_date.h"
#include "forms/component_controls.h"
#include "forms/forms_collection.h"
#include "forms/testing/harness.h"
#include "records_fixture.h"
#include "recordio/recordio_config.h"
#include "testsupport/temp_dir.h"

namespace brev::reports {
namespace {

using core::FieldAt;

// A list window as the report printer sees it: a caption and a print dialog.
class ListWindow : public forms::Form {
 public:
  ListWindow() : Form("frmList") {
    SetCaption("Matched files");
    Add<forms::CommonDialog>("PrintDialog1");
  }
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ReportPrinter : public core::testkit::RecordsFixture {
 protected:
  ReportPrinter() {
    core::SetDefaultFileCaptions();
    core::SetDefaultBoxCaptions();
    core::SetDefaultSpaceCaptions();
    // The files a record's location is read from, empty: every record is where its own fields say.
    OpenFiles({kFile, kSpce, kMove, kBxct, kBox, kBxmv, kAo, kDomv});
    SetReportClock([] {
      std::tm moment{};
      moment.tm_year = 2024 - 1900;
      moment.tm_mon = 4;
      moment.tm_mday = 16;
      moment.tm_hour = 9;
      moment.tm_min = 5;
      moment.tm_sec = 7;
      moment.tm_isdst = -1;
      return std::mktime(&moment);
    });
    InitPrintSettings();
    ReportListKind = kFileList;
    ReportDatabaseName = "TEST      ";
  }
  ~ReportPrinter() override { SetReportClock(nullptr); }

  static void Folder(int n) {
    const std::string number = "F-" + std::to_string(n);
    core::ClearRecordBuffer(kFile);
    core::SetField(core::FILE_no, number);
    core::SetField(core::FILE_part_no, std::string("1"));
    core::SetField(core::FILE_title1, "Accounts " + std::to_string(n));
    if (n % 2 == 0) core::SetField(core::FILE_title2, std::string("Caf\xe9 budgets"));
    core::SetField(core::FieldElement(core::FILE_description, 0), std::string("Yearly figures"));
    core::SetField(core::FILE_date_created, core::Date{2023, 1, n});
  }

  forms::testing::Harness h_;
  testsupport::TempDir out_;
};

// The text report: header, blocks, a form feed and the header again when a
// page is full, and the file closed by EndPrint.
TEST_F(ReportPrinter, TextReportMatchesTheGoldenFile) {
  auto& list = h_.Load<ListWindow>();
  const std::string path = (out_ / "report").string();
  h_.Ui().QueuePrinter(true, true);
  h_.Ui().QueueFile(path);
  ReportOutput output;
  ASSERT_EQ(InitPrintHeader(), -1);
  ASSERT_TRUE(PrinterOpenFileDBox(list, output));
  EXPECT_EQ(PrintDestination, kToFile);
  EXPECT_FALSE(list.Enabled());
  EXPECT_EQ(CancelDialogShown, -1);
  ASSERT_TRUE(PrintFileListHeader(output));
  for (int n = 1; n <= 9; ++n) {
    Folder(n);
    ASSERT_TRUE(PrintFileDetail(output, "TEST"));
  }
  EXPECT_EQ(PageNumber, 2) << "the ninth block does not fit on page 1";
  EXPECT_TRUE(PrintFileListFooter(output, 9));
  EXPECT_EQ(EndPrint(list, output), -1);
  EXPECT_TRUE(list.Enabled());
  EXPECT_EQ(CancelDialogShown, 0);
  EXPECT_EQ(forms::Forms().FindByName("CanclDlg"), nullptr);
  EXPECT_EQ(h_.Ui().FileDialogs().at(0).request.filter,
            "Text (*.txt)|*.txt|Temporary (*.tmp)|*.tmp|All (*.*)|*.*");
  EXPECT_EQ(ReadAll(path + ".txt"), ReadAll(REPORTS_GOLDEN)) << "the default extension is added";
}

// The output file is asked for in the user's documents folder, as the
// desktop names it in the user's folder settings, else in the home folder:
// never in the program's own folder.
TEST_F(ReportPrinter, TheOutputFileIsAskedForInTheDocumentsFolder) {
  const std::string home = (out_ / "home").string();
  std::filesystem::create_directories(home + "/Papers");
  const testsupport::ScopedEnv home_env("HOME", home), config_env("XDG_CONFIG_HOME", (out_ / "config").string());
  std::filesystem::create_directories(out_ / "config");
  const struct {
    const char* user_dirs;  // the settings file's text, nullptr for none
    std::string folder;
  } cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", home + "/Papers"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n", home},
      {nullptr, home},
  };
  auto& list = h_.Load<ListWindow>();
  for (const auto& c : cases) {
    std::filesystem::remove(out_ / "config/user-dirs.dirs");
    if (c.user_dirs != nullptr) std::ofstream(out_ / "config/user-dirs.dirs") << c.user_dirs;
    InitPrintSettings();
    h_.Ui().QueuePrinter(true, true);
    h_.Ui().QueueFile(std::nullopt);
    ReportOutput output;
    InitPrintHeader();
    EXPECT_FALSE(PrinterOpenFileDBox(list, output));
    EXPECT_EQ(h_.Ui().FileDialogs().back().request.initial_dir, c.folder) << (c.user_dirs ? c.user_dirs : "none");
  }
}

// The text file holds records: it is the owner's alone, or the group's too
// in a group-shared installation, whatever the umask lets through and
// whatever mode a file it replaces had.
TEST_F(ReportPrinter, TheTextFileTakesTheRecordsMode) {
  const mode_t umask_before = umask(022);
  auto& list = h_.Load<ListWindow>();
  for (const auto& [shared, mode] : {std::pair{"0", 0600u}, std::pair{"1", 0660u}}) {
    recordio::SetSettingReader([shared](std::string_view, std::string_view key, std::string_view fallback) {
      return key == "SharedWithGroup" ? std::string(shared) : std::string(fallback);
    });
    for (const bool replaces : {false, true}) {
      const std::string path = (out_ / (std::string("report-") + shared + (replaces ? "-old" : "") + ".txt")).string();
      if (replaces) {
        std::ofstream(path) << "earlier";
        std::filesystem::permissions(path, std::filesystem::perms(0644));
      }
      h_.Ui().QueuePrinter(true, true);
      h_.Ui().QueueFile(path);
      ReportOutput output;
      InitPrintHeader();
      ASSERT_TRUE(PrinterOpenFileDBox(list, output));
      ASSERT_TRUE(PrintFileListHeader(output));
      EndPrint(list, output);
      struct stat made {};
      ASSERT_EQ(stat(path.c_str(), &made), 0);
      EXPECT_EQ(made.st_mode & 0777, mode) << path;
    }
  }
  recordio::SetSettingReader(nullptr);
  umask(umask_before);
}

// The space list: its own header, a block per space with the space's captions,
// the header again on a new page.
TEST_F(ReportPrinter, SpaceListReportMatchesItsGoldenFile) {
  auto& list = h_.Load<ListWindow>();
  const std::string path = (out_ / "spaces.txt").string();
  h_.Ui().QueuePrinter(true, true);
  h_.Ui().QueueFile(path);
  ReportOutput output;
  ReportListKind = kSpaceList;
  InitPrintHeader();
  ASSERT_TRUE(PrinterOpenFileDBox(list, output));
  ASSERT_TRUE(PrintSpaceListHeader(output));
  for (int n = 1; n <= 12; ++n) {
    core::ClearRecordBuffer(kSpce);
    core::SetField(core::SPCE_no, "S-" + std::to_string(n));
    core::SetField(core::SPCE_box_type, std::string("STD"));
    core::SetField(core::SPCE_rc_code, std::string("RECORDS CENTRE NORTH"));
    core::SetField(core::SPCE_capacity, 10 * n);
    core::SetField(core::SPCE_space_left, 12 - n);
    ASSERT_TRUE(PrintSpaceDetail(output));
  }
  EXPECT_EQ(PageNumber, 2);
  EXPECT_TRUE(PrintSpaceListFooter(output, 12));
  EndPrint(list, output);
  EXPECT_EQ(ReadAll(path), ReadAll(REPORTS_SPACE_GOLDEN));
}

TEST_F(ReportPrinter, OutputThatCannotBeCreatedPrintsNothing) {
  auto& list = h_.Load<ListWindow>();
  const std::string path = (out_ / "missing" / "report.txt").string();
  h_.Ui().QueuePrinter(true, true);
  h_.Ui().QueueFile(path);
  ReportOutput output;
  InitPrintHeader();
  EXPECT_FALSE(PrinterOpenFileDBox(list, output));
  EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{"POFDB: Can't open file " + path});
  EXPECT_TRUE(list.Enabled());
  EXPECT_EQ(forms::Forms().FindByName("CanclDlg"), nullptr);
  h_.Ui().QueuePrinter(false);
  EXPECT_FALSE(PrinterOpenFileDBox(list, output)) << "a cancelled printer dialog";
  EXPECT_TRUE(h_.Ui().Printed().empty());
}

// On the printer; the printing dialog's Cancel is seen by the print, and a
// second print cannot start while one runs.
TEST_F(ReportPrinter, PrinterJobCancelAndOneJobAtATime) {
  auto& list = h_.Load<ListWindow>();
  auto& other = h_.Load<ListWindow>();
  h_.Ui().QueuePrinter(true);
  ReportOutput output, second;
  InitPrintHeader();
  ASSERT_TRUE(PrinterOpenFileDBox(list, output));
  EXPECT_EQ(PrintDestination, kToPrinter);
  h_.Ui().QueuePrinter(true);
  EXPECT_FALSE(PrinterOpenFileDBox(other, second));
  EXPECT_TRUE(other.Enabled());
  forms::Form* cancel = forms::Forms().FindByName("CanclDlg");
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->FindControl("Label1")->Text(), "Click Cancel to cancel printing to printer.");
  EXPECT_EQ(cancel->FindControl("Label2")->Text(), "Matched files");
  PrintFileListHeader(output);
  Folder(1);
  PrintFileDetail(output, "TEST");
  h_.Click(*cancel, "Cancel");
  EXPECT_EQ(PrintCancelled, -1);
  EXPECT_EQ(cancel->FindControl("Label1")->Text(), "Printing cancelled...");
  EndPrint(list, output);
  ASSERT_EQ(h_.Ui().Printed().size(), 1u);
  const forms::PrintedDocument& printed = h_.Ui().Printed()[0];
  EXPECT_TRUE(printed.ended);
  EXPECT_EQ(printed.name, "Matched files");
  ASSERT_GE(printed.pages.at(0).size(), 4u);
  EXPECT_EQ(printed.pages[0][0], "SELECTED FILE LIST            16-MAY-2024  09:05:07    PAGE: 1");
  EXPECT_EQ(printed.pages[0][1], "User: JSMITH     Database: TEST");
  EXPECT_EQ(printed.pages[0][3], "File Folder No : F-1    Part No : 1");
  h_.Ui().QueuePrinter(true);
  EXPECT_TRUE(PrinterOpenFileDBox(other, second)) << "the first print has ended";
  EndPrint(other, second);
}

// The reply line of a document block: a document without a due date (its
// date bytes blank, as in a record cleared to blanks, or NUL) prints no date
// and is never overdue; a past due date without a reply is.
TEST_F(ReportPrinter, DocumentReplyLineShowsNoDateForAnEmptyDueDate) {
  core::SetDefaultDocumentCaptions();
  OpenFiles({kDocs});
  ReportListKind = kDocumentList;
  const core::FieldDescriptor due = FieldAt(kDocs, 93, 4), sent = FieldAt(kDocs, 97, 4);
  const std::string blanks(4, ' '), nuls(4, '\0');
  const std::string past = core::DateToRawDateBytes({2024, 5, 15}), later = core::DateToRawDateBytes({2024, 5, 17});
  struct Case {
    std::string due, sent, reply_line;
  } cases[] = {
      {blanks, blanks, "Reply Due :  "},
      {nuls, nuls, "Reply Due :  "},
      {past, blanks, "Reply Due : 15/05/2024 - Overdue"},
      {past, later, "Reply Due : 15/05/2024"},
      {later, blanks, "Reply Due : 17/05/2024"},
  };
  auto& list = h_.Load<ListWindow>();
  for (const Case& c : cases) {
    h_.Ui().QueuePrinter(true);
    ReportOutput output;
    InitPrintHeader();
    ASSERT_TRUE(PrinterOpenFileDBox(list, output));
    core::ClearRecordBuffer(kDocs);
    core::SetField(due, c.due);
    core::SetField(sent, c.sent);
    ASSERT_TRUE(PrintDocumentDetail(output, "TEST"));
    EndPrint(list, output);
    const std::vector<std::string>& lines = h_.Ui().Printed().back().pages.at(0);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[5], c.reply_line);
  }
}

// A caller whose print failed half-way never reaches EndPrint; its clean-up
// unloads the printing dialog, which ends the print: the next may begin.
TEST_F(ReportPrinter, APrintEndedByUnloadingItsDialogLetsTheNextBegin) {
  auto& list = h_.Load<ListWindow>();
  ReportOutput output, next;
  InitPrintHeader();
  h_.Ui().QueuePrinter(true);
  ASSERT_TRUE(PrinterOpenFileDBox(list, output));
  output.Close();
  forms::Form* cancel = forms::Forms().FindByName("CanclDlg");
  ASSERT_NE(cancel, nullptr);
  cancel->Unload();
  h_.Ui().QueuePrinter(true);
  EXPECT_TRUE(PrinterOpenFileDBox(list, next));
  EndPrint(list, next);
}

}  // namespace
}  // namespace brev::reports
