// The installed programs walked as a user walks them: the installation laid
// out by its own script, the launcher started from its program folder on a
// private X server, signed on as CLERK through its login form, the search
// program started from its Search button; keys and clicks go through xdotool
// and the texts are read through the programs' test control windows. Each
// case lays out and starts its own installation.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "desktop_driver.h"

namespace brev::road {
namespace {

constexpr const char* kLauncher = "DOVRANE";
constexpr const char* kSearch = "TELLURN";

std::string Dump(const Desktop& desktop, const std::string& program) {
  return desktop.Ask(program, "FORMS") + "-- front window:\n" + desktop.Ask(program, "TEXTS");
}

class DesktopRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop_.laid_out()) << desktop_.layout_log();
    ASSERT_NO_FATAL_FAILURE(SignOnAndStartSearch());
  }

  // The login form filled in as a user does, then the launcher's Search button.
  void SignOnAndStartSearch() {
    ASSERT_TRUE(desktop_.StartLauncher({})) << "the launcher's test control window";
    ASSERT_TRUE(desktop_.WaitForForm(kLauncher, "login")) << Dump(desktop_, kLauncher);
    ASSERT_TRUE(desktop_.ClickControl(kLauncher, "login", "UID"));
    desktop_.Type("CLERK");
    ASSERT_TRUE(desktop_.ClickControl(kLauncher, "login", "PWD"));
    desktop_.Type("search22");
    const std::vector<std::string> databases = desktop_.Rows(kLauncher, "login", "Combo1");
    const auto general = std::find_if(databases.begin(), databases.end(),
                                      [](const std::string& row) { return row.starts_with("GENERAL"); });
    ASSERT_NE(general, databases.end()) << ::testing::PrintToString(databases);
    // F4 opens the box's list under it; the database is clicked there.
    ASSERT_TRUE(desktop_.ClickControl(kLauncher, "login", "Combo1"));
    desktop_.Keys("F4");
    ASSERT_TRUE(WaitFor([&] {
      return desktop_.Ask(kLauncher, "WINDOWS").find("QComboBoxPrivateContainer") != std::string::npos;
    }, 10));
    ASSERT_TRUE(desktop_.ClickRow(kLauncher, "login", "Combo1", static_cast<int>(general - databases.begin())));
    ASSERT_TRUE(desktop_.ClickControl(kLauncher, "login", "ok")) << Dump(desktop_, kLauncher);
    ASSERT_TRUE(desktop_.WaitForForm(kLauncher, "Brevwin")) << Dump(desktop_, kLauncher);
    EXPECT_EQ(desktop_.Ask(kLauncher, "TEXTS").find("wave audio"), std::string::npos) << "no sound box at sign-on";
    ASSERT_TRUE(desktop_.ClickControl(kLauncher, "Brevwin", "Toolbar", "0"));
    ASSERT_TRUE(WaitFor([&] { return desktop_.ProgramServes(kSearch); })) << Dump(desktop_, kLauncher);
    ASSERT_TRUE(desktop_.WaitForForm(kSearch, "SearchMenu")) << Dump(desktop_, kSearch);
  }

  // Versions of the attachment on the given line of the open attachment list,
  // then View of its first version.
  void ViewFirstVersion(int attachment, const std::string& caption) {
    ASSERT_TRUE(desktop_.ClickRow(kSearch, "frmAttMaint", "lstAttList", attachment));
    ASSERT_TRUE(desktop_.ClickControl(kSearch, "frmAttMaint", "cmdVersions"));
    std::optional<FormInfo> versions;
    ASSERT_TRUE(WaitFor([&] { return (versions = desktop_.Form(kSearch, "frmVer")) && versions->caption == caption; }))
        << Dump(desktop_, kSearch);
    ASSERT_TRUE(desktop_.ClickRow(kSearch, "frmVer", "lstVerList", 0));
    ASSERT_TRUE(desktop_.ClickControl(kSearch, "frmVer", "cmdView"));
  }

  Desktop desktop_{LAYOUT_SCRIPT, BUILD_DIR};
};

// The sample's document with a text and a PDF attachment, as the installed
// records database holds it: its folder, part and registration number.
struct AttachedDocument {
  std::string file_no, part, registration;
};
std::optional<AttachedDocument> DocumentWithTheTideTables(const Desktop& desktop) {
  const fs::path out = desktop.work("document.txt");
  const std::string command =
      "sqlite3 -separator '|' '" + (desktop.data_folder() / "data/general/records.db").string() +
      "' \"SELECT trim(d.doc_file_no), trim(d.doc_file_part_no), trim(d.doc_registration) FROM gen_atts a"
      " JOIN gen_doc d ON d.doc_internal_no = a.atts_docintno WHERE a.atts_description = 'Tide tables'\" > '" +
      out.string() + "' 2>&1";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  const auto fields = Split(Lines(testsupport::ReadFileBytes(out)).at(0), '|');
  if (fields.size() != 3) return std::nullopt;
  return AttachedDocument{fields[0], fields[1], fields[2]};
}

// Number lookup, the folder, its documents, the document, Attach Doc, the
// Version List and View: the text attachment shows in the internal viewer
// (nothing on the desktop opens it), the PDF attachment in the installation's
// PDF viewer, through the desktop's opener.
TEST_F(DesktopRoad, FromAFolderNumberToItsDocumentsAttachmentsInTheirViewers) {
  const auto document = DocumentWithTheTideTables(desktop_);
  ASSERT_TRUE(document);

  ASSERT_TRUE(desktop_.PickMenu(kSearch, "SearchMenu", "file", "FileNo"));
  ASSERT_TRUE(desktop_.WaitForForm(kSearch, "FileNumberList")) << Dump(desktop_, kSearch);
  ASSERT_TRUE(desktop_.ClickControl(kSearch, "FileNumberList", "file_no"));
  desktop_.Type(document->file_no);
  ASSERT_TRUE(desktop_.ClickControl(kSearch, "FileNumberList", "file_part_no"));
  desktop_.Type(document->part);
  ASSERT_TRUE(desktop_.ClickControl(kSearch, "FileNumberList", "OK"));
  ASSERT_TRUE(desktop_.WaitForForm(kSearch, "FIC0")) << Dump(desktop_, kSearch);
  EXPECT_EQ(desktop_.Control(kSearch, "FIC0", "file_no")->text, document->file_no);

  // The folder's documents: the one with attachments is marked so.
  ASSERT_TRUE(desktop_.ClickControl(kSearch, "FIC0", "Docs"));
  ASSERT_TRUE(desktop_.WaitForForm(kSearch, "FileDocList")) << Dump(desktop_, kSearch);
  std::vector<std::string> rows;
  ASSERT_TRUE(WaitFor([&] { return !(rows = desktop_.Rows(kSearch, "FileDocList", "Table1")).empty(); }));
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& line) {
    return line.find("\t" + document->registration + "\t") != std::string::npos;
  });
  ASSERT_NE(row, rows.end()) << ::testing::PrintToString(rows);
  EXPECT_EQ(Split(*row, '\t').at(3), "\u00A7") << "the attachments' mark";
  ASSERT_TRUE(desktop_.ClickRow(kSearch, "FileDocList", "Table1", static_cast<int>(row - rows.begin()), 2));

  ASSERT_TRUE(desktop_.WaitForForm(kSearch, "ADV0")) << Dump(desktop_, kSearch);
  EXPECT_EQ(desktop_.Control(kSearch, "ADV0", "regno")->text, document->registration);
  ASSERT_TRUE(desktop_.ClickControl(kSearch, "ADV0", "ShowImage")) << "Attach Doc is enabled";
  ASSERT_TRUE(desktop_.WaitForForm(kSearch, "frmAttMaint")) << Dump(desktop_, kSearch);
  const std::vector<std::string> attachments = desktop_.Rows(kSearch, "frmAttMaint", "lstAttList");
  ASSERT_EQ(attachments.size(), 2u);
  EXPECT_TRUE(attachments[0].starts_with("Harbour wall survey")) << attachments[0];
  EXPECT_TRUE(attachments[1].starts_with("Tide tables")) << attachments[1];

  // The text version: nothing on this desktop opens it, the internal viewer shows it.
  ASSERT_NO_FATAL_FAILURE(ViewFirstVersion(0, "Harbour wall survey - Version List"));
  std::optional<FormInfo> viewer;
  ASSERT_TRUE(viewer = desktop_.WaitForForm(kSearch, "frmViewer")) << Dump(desktop_, kSearch);
  EXPECT_EQ(viewer->caption, "Internal Viewer - C:\\Documents\\Harbour wall survey.txt");
  EXPECT_NE(desktop_.Control(kSearch, "frmViewer", "Mhview1")->text.find("The east pier needs repair"),
            std::string::npos);
  ASSERT_TRUE(desktop_.ClickControl(kSearch, "frmViewer", "cmdClose"));
  ASSERT_TRUE(WaitFor([&] { return !desktop_.WaitForForm(kSearch, "frmViewer", 0); }, 10));
  ASSERT_TRUE(desktop_.ClickControl(kSearch, "frmVer", "cmdCancel"));

  // The PDF version opens in the installation's PDF viewer.
  ASSERT_NO_FATAL_FAILURE(ViewFirstVersion(1, "Tide tables - Version List"));
  std::vector<std::string> shown;
  ASSERT_TRUE(WaitFor([&] { return !(shown = Lines(desktop_.AskViewer("DOCUMENTS"))).empty(); }))
      << "brevpdfview shows the version\n" << Dump(desktop_, kSearch);
  EXPECT_NE(desktop_.AskViewer("WORDS|" + shown[0] + "|0").find("Tide"), std::string::npos);
}

// A word search, its result list and Print to a file that does not exist
// yet: the report of the listed documents is in the file.
TEST_F(DesktopRoad, AWordSearchPrintsItsResultListToANewFile) {
  ASSERT_TRUE(desktop_.PickMenu(kSearch, "SearchMenu", "documents", "doctext"));
  ASSERT_TRUE(desktop_.WaitForForm(kSearch, "sak0")) << Dump(desktop_, kSearch);
  // The words go straight into the first line, where the window opens.
  ASSERT_TRUE(WaitFor([&] { return desktop_.Ask(kSearch, "FOCUS") == "sak0|Text1|"; }, 10))
      << desktop_.Ask(kSearch, "FOCUS");
  desktop_.Type("lease");
  ASSERT_TRUE(desktop_.ClickControl(kSearch, "sak0", "ok"));
  ASSERT_TRUE(WaitFor([&] {
    return desktop_.Control(kSearch, "sak0", "status_msg")->text.starts_with("An estimate of");
  })) << Dump(desktop_, kSearch);
  ASSERT_TRUE(desktop_.ClickControl(kSearch, "sak0", "List"));
  ASSERT_TRUE(desktop_.WaitForForm(kSearch, "sal0")) << Dump(desktop_, kSearch);
  std::vector<std::string> rows;
  ASSERT_TRUE(WaitFor([&] { return !(rows = desktop_.Rows(kSearch, "sal0", "lsvTable")).empty(); }));

  ASSERT_TRUE(desktop_.ClickControl(kSearch, "sal0", "PrintDocs"));
  ASSERT_TRUE(WaitFor([&] { return desktop_.Ask(kSearch, "TEXTS").starts_with("Print\n"); }))
      << Dump(desktop_, kSearch);
  desktop_.Keys("Return");  // the print dialog's Print, to its file printer
  // The file dialog: a name that does not exist yet.
  const fs::path report = desktop_.work("lease report.txt");
  ASSERT_TRUE(WaitFor([&] { return desktop_.Ask(kSearch, "WINDOWS").find("QFileDialog|") != std::string::npos; }))
      << Dump(desktop_, kSearch);
  desktop_.Type(report.string());
  desktop_.Keys("Return");
  ASSERT_TRUE(WaitFor([&] {
    return desktop_.Ask(kSearch, "TEXTS").find(std::to_string(rows.size()) + " documents were printed") !=
           std::string::npos;
  })) << Dump(desktop_, kSearch);
  desktop_.Keys("Return");

  const std::string text = testsupport::ReadFileBytes(report);
  EXPECT_TRUE(text.starts_with("SELECTED DOCUMENT LIST")) << text;
  EXPECT_NE(text.find("User: CLERK     Database: GENERAL"), std::string::npos) << text;
  for (const std::string& row : rows) {
    const std::string line = "Reg No : " + Split(row, '\t').at(1);
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << line << "\n" << text;
    EXPECT_TRUE(text.compare(at + line.size(), 2, "\r\n") == 0 || text.compare(at + line.size(), 1, "\n") == 0)
        << line;
  }
}

// Windows > Cascade over search windows of fixed and sizeable borders: every
// window keeps its size and its title bar stays inside the frame.
TEST_F(DesktopRoad, CascadeKeepsEveryWindowsSizeAndTitleBarInsideTheFrame) {
  const struct {
    const char* menu;
    const char* item;
    const char* form;
  } kWindows[] = {
      {"file", "FileNo", "FileNumberList"},
      {"documents", "doctext", "sak0"},
      {"box", "fileBoxNumber", "BoxNumberList"},
      {"SpaceMenu", "FreeSpace", "FreeSpce"},
  };
  std::map<std::string, Rect> before;
  for (const auto& window : kWindows) {
    ASSERT_TRUE(desktop_.PickMenu(kSearch, "SearchMenu", window.menu, window.item)) << window.item;
    const auto form = desktop_.WaitForForm(kSearch, window.form);
    ASSERT_TRUE(form) << Dump(desktop_, kSearch);
    before[window.form] = form->rect;
  }
  ASSERT_TRUE(desktop_.PickMenu(kSearch, "SearchMenu", "windowsmnu", "cascad"));
  const Rect frame = ParseRect(desktop_.Ask(kSearch, "FRAME"));
  ASSERT_FALSE(frame.empty());
  // The title bar: the top of the window's frame, as high as the menu bar's items.
  const int title_bar = std::max(ParseRect(desktop_.Ask(kSearch, "MENU|SearchMenu|file")).height, 16);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  for (const auto& [name, was] : before) {
    const auto form = desktop_.Form(kSearch, name);
    ASSERT_TRUE(form) << name;
    EXPECT_EQ(form->rect.width, was.width) << name;
    EXPECT_EQ(form->rect.height, was.height) << name;
    const Rect bar{form->rect.left, form->rect.top, form->rect.width, title_bar};
    EXPECT_TRUE(bar.Inside(frame)) << name << " at " << bar.left << "," << bar.top << " " << bar.width
                                   << " wide; frame " << frame.left << "," << frame.top << " " << frame.width << "x"
                                   << frame.height;
  }
}

}  // namespace
}  // namespace brev::road
