// The installed programs walked as a user walks them: the installation laid
// out by its own script, the launcher started from its program folder on a
// private X server, signed on as CLERK through its login form, the search
// program started from its Search button; keys and clicks go through xdotool
// and the texts are read through the programs' test control windows. Each
// case lays out and starts its own installation.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "desktop_layouts.h"
#include "desktop_steps.h"
#include "shown_pixels.h"
#include "text_search_window.h"
#include "two_desktops_road.h"
#include "testsupport/outside_needs.h"

namespace brev::road {
namespace {

class DesktopRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop_.laid_out()) << desktop_.layout_log();
    ASSERT_NO_FATAL_FAILURE(SignOnAndStartSearch(desktop_, "CLERK", "search22"));
  }

  // Versions of the attachment on the given line of the open attachment list,
  // then View of its first version.
  void ViewFirstVersion(int attachment, const std::string& caption) {
    ASSERT_FALSE(OpenVersionList(desktop_, attachment, caption).empty()) << Dump(desktop_, kSearch);
    ASSERT_NO_FATAL_FAILURE(ViewVersion(desktop_, 0));
  }

  // Windows > Close All, and the main window is left alone.
  void CloseAllWindows() {
    ASSERT_TRUE(desktop_.PickMenu(kSearch, "SearchMenu", "windowsmnu", "close_all"));
    ASSERT_TRUE(WaitFor([&] { return desktop_.Forms(kSearch).size() == 1; })) << Dump(desktop_, kSearch);
  }

  // Windows of fixed and sizeable borders, from the search menu: their size
  // as they opened, by form.
  std::map<std::string, Rect> OpenWindowsToArrange() {
    const struct {
      const char* menu;
      const char* item;
      const char* form;
    } kWindows[] = {
        {"file", "FileNo", "FileNumberList"},
        {"documents", "doctext", "sak0"},
        {"box", "fileBoxNumber", "BoxNumberList"},
        {"SpaceMenu", "FreeSpace", "FreeSpce"},
        {"documents", "regno", "DocNumberList"},
    };
    std::map<std::string, Rect> opened;
    for (const auto& window : kWindows) {
      EXPECT_TRUE(desktop_.PickMenu(kSearch, "SearchMenu", window.menu, window.item)) << window.item;
      const auto form = desktop_.WaitForForm(kSearch, window.form);
      EXPECT_TRUE(form) << Dump(desktop_, kSearch);
      if (form) opened[window.form] = form->rect;
    }
    return opened;
  }

  // Picks the Windows menu's `item` and waits until every one of `windows`
  // lies where `placed` (its rectangle, the frame) says; `places` takes where
  // they lie then.
  void Arrange(const char* item, const std::map<std::string, Rect>& windows,
               const std::function<bool(const Rect&, const Rect&)>& placed, std::map<std::string, Rect>& places) {
    ASSERT_TRUE(desktop_.PickMenu(kSearch, "SearchMenu", "windowsmnu", item));
    const Rect frame = ParseRect(desktop_.Ask(kSearch, "FRAME"));
    ASSERT_FALSE(frame.empty());
    const bool arranged = WaitFor([&] {
      places.clear();
      for (const auto& [name, opened] : windows)
        if (const auto form = desktop_.Form(kSearch, name)) places[name] = form->rect;
      return places.size() == windows.size() &&
             std::all_of(places.begin(), places.end(), [&](const auto& place) { return placed(place.second, frame); });
    }, 10);
    std::ostringstream where;
    for (const auto& [name, rect] : places) where << " " << name << " " << Text(rect) << ";";
    ASSERT_TRUE(arranged) << item << ":" << where.str() << " frame " << Text(frame);
  }

  static std::string Text(const Rect& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(rect.width) + "x" +
           std::to_string(rect.height);
  }

  Desktop desktop_{LAYOUT_SCRIPT, BUILD_DIR};
};

// The box of a refused password takes the activation from the form that
// shows it and gives it back: the cursor is where the form put it after the
// box, never in the first box. A refused sign-on leaves it in the emptied
// password box, so that a password typed again does not go in clear into
// User Id; Change Password's two new passwords that differ empty both and
// leave it in the first. The window manager, started first as the run
// command starts it, gives the activation back once the box is answered,
// as on the user's desktop.
TEST(DesktopSignOn, ARefusedPasswordLeavesTheCursorInThePasswordBoxToTypeAgain) {
  BREV_SKIP_UNLESS_INSTALLED("openbox");
  BREV_SKIP_UNLESS_INSTALLED("xprop");
  Desktop desktop{LAYOUT_SCRIPT, BUILD_DIR};
  ASSERT_TRUE(desktop.laid_out()) << desktop.layout_log();
  const WindowManager window_manager(desktop);
  ASSERT_TRUE(window_manager.managing()) << "openbox manages the screen";
  const auto text_of = [&](const std::string& form, const std::string& box) {
    const std::optional<ControlInfo> control = desktop.Control(kLauncher, form, box);
    return control ? control->text : "no " + box;
  };

  ASSERT_NO_FATAL_FAILURE(SubmitLogin(desktop, "CLERK", "not-the-password"));
  ASSERT_NO_FATAL_FAILURE(AnswerMessage(desktop, "Invalid user id or password", nullptr, kLauncher));
  EXPECT_TRUE(WaitFor([&] { return desktop.Ask(kLauncher, "FOCUS") == "login|PWD|"; }))
      << desktop.Ask(kLauncher, "FOCUS");
  EXPECT_EQ(text_of("login", "PWD"), "");
  desktop.Type("search22");
  EXPECT_EQ(text_of("login", "UID"), "CLERK") << "the password went into User Id";
  desktop.Keys("Return");
  ASSERT_TRUE(desktop.WaitForForm(kLauncher, "Brevwin")) << Dump(desktop, kLauncher);

  ASSERT_TRUE(BecomesActiveForm(desktop, "Brevwin", kLauncher)) << "active: " << desktop.Ask(kLauncher, "ACTIVE");
  ASSERT_TRUE(desktop.PickMenu(kLauncher, "Brevwin", "mnuSignon", "OnChangePassword"));
  ASSERT_TRUE(desktop.WaitForForm(kLauncher, "ChangePassword")) << Dump(desktop, kLauncher);
  ASSERT_TRUE(HoldsTheFocus(desktop, "ChangePassword", kLauncher)) << "active: " << desktop.Ask(kLauncher, "ACTIVE");
  for (const auto& [box, text] : {std::pair{"Password2", "search22"}, {"NewPassword2", "harbour9"},
                                  {"ConfirmPassword2", "harbour8"}}) {
    ASSERT_TRUE(ClickToType(desktop, "ChangePassword", box, "", kLauncher)) << desktop.Ask(kLauncher, "FOCUS");
    desktop.Type(text);
  }
  ASSERT_TRUE(desktop.ClickControl(kLauncher, "ChangePassword", "ok"));
  ASSERT_NO_FATAL_FAILURE(AnswerMessage(desktop, "are not the same", nullptr, kLauncher));
  EXPECT_TRUE(WaitFor([&] { return desktop.Ask(kLauncher, "FOCUS") == "ChangePassword|NewPassword2|"; }))
      << desktop.Ask(kLauncher, "FOCUS");
  EXPECT_EQ(text_of("ChangePassword", "NewPassword2"), "");
  EXPECT_EQ(text_of("ChangePassword", "ConfirmPassword2"), "");
}

// A window in a tile of a grid of `columns` by `rows` over the frame: its
// corner on the grid's lines, or brought back from the frame's far edge (a
// fixed window larger than its tile), and inside the frame. A fixed window
// first lands on its tile's corner and is brought back after, so a corner on
// a line alone is no finished tile.
std::function<bool(const Rect&, const Rect&)> InATile(int columns, int rows) {
  const auto on_a_line = [](int offset, int cell, int cells) {
    return cell > 0 && offset % cell == 0 && offset / cell < cells;
  };
  return [=](const Rect& window, const Rect& frame) {
    return window.Inside(frame) &&
           (on_a_line(window.left - frame.left, frame.width / columns, columns) || window.right() == frame.right()) &&
           (on_a_line(window.top - frame.top, frame.height / rows, rows) || window.bottom() == frame.bottom());
  };
}

// A cascaded window: its corner on the frame's diagonal.
bool OnTheDiagonal(const Rect& window, const Rect& frame) {
  return window.left - frame.left == window.top - frame.top;
}

// Number lookup, the folder, its documents, the document, Attach Doc, the
// Version List and View: the text attachment shows in the internal viewer
// (nothing on the desktop opens it), the PDF attachment in the installation's
// PDF viewer, through the desktop's opener.
TEST_F(DesktopRoad, FromAFolderNumberToItsDocumentsAttachmentsInTheirViewers) {
  const auto document = DocumentWithAttachment(desktop_.data_folder() / "data/general/records.db", "Tide tables",
                                                desktop_.work("document.txt"));
  ASSERT_TRUE(document);

  ASSERT_NO_FATAL_FAILURE(OpenAttachmentsOf(desktop_, *document));
  const std::vector<std::string> attachments = desktop_.Rows(kSearch, "frmAttMaint", "lstAttList");
  ASSERT_EQ(attachments.size(), 2u);
  EXPECT_TRUE(attachments[0].starts_with("Harbour wall survey")) << attachments[0];
  EXPECT_TRUE(attachments[1].starts_with("Tide tables")) << attachments[1];

  // The text version: nothing on this desktop opens it, the internal viewer shows it.
  ASSERT_NO_FATAL_FAILURE(ViewFirstVersion(0, "Harbour wall survey - Version List"));
  std::optional<FormInfo> viewer;
  ASSERT_TRUE(viewer = desktop_.WaitForForm(kSearch, "frmViewer")) << Dump(desktop_, kSearch);
  EXPECT_EQ(viewer->caption, "Internal Viewer - C:\\DOCUMENTS\\HARBOUR WALL SURVEY.TXT");
  EXPECT_NE(desktop_.Control(kSearch, "frmViewer", "Mhview1")->text.find("The east pier needs repair"),
            std::string::npos);
  ASSERT_NO_FATAL_FAILURE(CloseViewer(desktop_));
  ASSERT_NO_FATAL_FAILURE(CloseWith(desktop_, "frmVer", "cmdCancel"));

  // The PDF version opens in the installation's PDF viewer.
  ASSERT_NO_FATAL_FAILURE(ViewFirstVersion(1, "Tide tables - Version List"));
  std::vector<std::string> shown;
  ASSERT_TRUE(WaitFor([&] { return !(shown = Lines(desktop_.AskViewer("DOCUMENTS"))).empty(); }))
      << "brevpdfview shows the version\n" << Dump(desktop_, kSearch);
  EXPECT_NE(desktop_.AskViewer("WORDS|" + shown[0] + "|0").find("Tide"), std::string::npos);
  EXPECT_EQ(desktop_.AskViewer("CAPTION|" + shown[0]), "TIDE TABLES.PDF") << "the document's own name";
  // The viewer's windows show the programs' own icon, as the search program's do.
  const std::string icon = WindowIcon(desktop_, "tellurn", desktop_.work("icon.txt"));
  EXPECT_FALSE(icon.empty()) << "the search program's window icon";
  EXPECT_EQ(WindowIcon(desktop_, "brevpdfview", desktop_.work("icon.txt")), icon) << "the PDF viewer's window icon";

  // The search program's folder of copies goes with it when the user leaves it.
  fs::path copies;
  for (fs::path at = shown[0]; at.has_relative_path() && copies.empty(); at = at.parent_path())
    if (at.filename().string().starts_with("Versions.")) copies = at;
  ASSERT_TRUE(fs::is_directory(copies)) << shown[0];
  // The viewer's windows moved aside, as the user moves a window; the
  // Version List's Cancel takes its copy along.
  desktop_.Xdo("search --onlyvisible --class brevpdfview windowmove %@ 1400 0");
  ASSERT_NO_FATAL_FAILURE(CloseWith(desktop_, "frmVer", "cmdCancel"));
  ASSERT_NO_FATAL_FAILURE(CloseWith(desktop_, "frmAttMaint", "cmdCancel"));
  ASSERT_TRUE(desktop_.PickMenu(kSearch, "SearchMenu", "file", "finish"));
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(copies); })) << copies;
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
  ASSERT_TRUE(BecomesActive(desktop_, "QPrintDialog")) << "active: " << desktop_.Ask(kSearch, "ACTIVE") << "\n"
                                                       << Dump(desktop_, kSearch);
  desktop_.Keys("Return");  // the print dialog's Print, to its file printer
  // The file dialog saves, as its title says, and shows each filter's patterns once.
  ASSERT_TRUE(BecomesActive(desktop_, "QFileDialog")) << Dump(desktop_, kSearch);
  EXPECT_EQ(desktop_.Ask(kSearch, "ACTIVE"), "QFileDialog|Save As");
  const std::string dialog = desktop_.Ask(kSearch, "TEXTS");
  EXPECT_NE(dialog.find("\nText (*.txt)\n"), std::string::npos) << dialog;
  // A name that does not exist yet.
  const fs::path report = desktop_.work("lease report.txt");
  ASSERT_NO_FATAL_FAILURE(NameInFileDialog(desktop_, report));
  ASSERT_NO_FATAL_FAILURE(AnswerMessage(desktop_, std::to_string(rows.size()) + " documents were printed"));

  const std::string text = testsupport::ReadFileBytes(report);
  EXPECT_TRUE(text.starts_with("SELECTED DOCUMENT LIST")) << text;
  EXPECT_EQ(fs::status(report).permissions(), fs::perms::owner_read | fs::perms::owner_write) << "as private as the records";
  EXPECT_NE(text.find("User: CLERK     Database: GENERAL"), std::string::npos) << text;
  for (const std::string& row : rows) {
    const std::string line = "Reg No : " + Split(row, '\t').at(1);
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << line << "\n" << text;
    EXPECT_TRUE(text.compare(at + line.size(), 2, "\r\n") == 0 || text.compare(at + line.size(), 1, "\n") == 0)
        << line;
  }
}

// F1 in a search window opens the installation's help file in the help
// window, at the window's own topic.
TEST_F(DesktopRoad, F1InASearchWindowOpensTheHelpAtItsTopic) {
  ASSERT_TRUE(desktop_.PickMenu(kSearch, "SearchMenu", "documents", "doctext"));
  ASSERT_TRUE(desktop_.WaitForForm(kSearch, "sak0")) << Dump(desktop_, kSearch);
  ASSERT_TRUE(WaitFor([&] { return desktop_.Ask(kSearch, "FOCUS") == "sak0|Text1|"; }, 10))
      << desktop_.Ask(kSearch, "FOCUS");
  desktop_.Keys("F1");
  std::string help;
  ASSERT_TRUE(WaitFor([&] {
    help = desktop_.Ask(kSearch, "TEXTS|Brevant for Windows Help");
    return help.find("Text and phrase searches") != std::string::npos;
  })) << help << "\n" << desktop_.Ask(kSearch, "WINDOWS");
  EXPECT_NE(help.find("Type the words you are looking for"), std::string::npos) << help;
}

// Search by Text for a word the index does not hold: the word list says
// "None" for it. Signs alone hold an unclosed bracket: the find fails, which
// is told in a box, and the list gains no word, so a failed find never
// reads as one that found nothing.
TEST_F(DesktopRoad, SearchByTextSaysNoneForAnUnknownWordAndTellsAFailedFind) {
  ASSERT_TRUE(desktop_.PickMenu(kSearch, "SearchMenu", "atts", "doctarq"));
  ASSERT_TRUE(desktop_.WaitForForm(kSearch, "frmSearch")) << Dump(desktop_, kSearch);
  const auto find = [&](const std::string& query) {
    ASSERT_TRUE(ClickToType(desktop_, "frmSearch", "txtSearch", "0")) << desktop_.Ask(kSearch, "FOCUS");
    desktop_.Keys("ctrl+a");
    desktop_.Type(query);
    ASSERT_TRUE(desktop_.ClickControl(kSearch, "frmSearch", "cmdall", "0"));
  };
  ASSERT_NO_FATAL_FAILURE(find("quixotically"));
  std::vector<std::string> words;
  ASSERT_TRUE(WaitFor([&] {
    words = desktop_.Rows(kSearch, "frmSearch", "lstDisplay");
    return words.size() > 1 && Split(words[1], '\t').size() > 1 && Split(words[1], '\t')[1] == "None";
  })) << ::testing::PrintToString(words);

  ASSERT_NO_FATAL_FAILURE(find("%_*?[](\\<>&"));
  ASSERT_NO_FATAL_FAILURE(AnswerMessage(desktop_, "Not enough closing brackets"));
  words = desktop_.Rows(kSearch, "frmSearch", "lstDisplay");
  EXPECT_EQ(words.size(), 1u) << "a failed find lists no word: " << ::testing::PrintToString(words);
}

// Search by Text before anything is typed draws its disabled Search button
// in the desktop's grey beside Close. Alt+S presses "&Search" and Alt+A
// "View &Attach", the window's own access keys, rather than opening the
// Space and Attachments menus of the main window's menu bar; the hit
// display shows its scroll bar inside its text's frame.
TEST_F(DesktopRoad, SearchByTextDrawsItsDisabledButtonsGreyAndTakesItsOwnAccessKeys) {
  ASSERT_TRUE(OpenTextSearch(desktop_)) << Dump(desktop_, kSearch);
  ASSERT_NO_FATAL_FAILURE(ExpectDrawnDisabledBeside(desktop_, "frmSearch", {"cmdall", "0"}, {"cmdall", "2"}));

  ASSERT_TRUE(ClickToType(desktop_, "frmSearch", "txtSearch", "0")) << desktop_.Ask(kSearch, "FOCUS");
  desktop_.Type("harbour");
  ASSERT_TRUE(WaitFor([&] { return desktop_.Control(kSearch, "frmSearch", "cmdall", "0").value_or(ControlInfo{}).enabled; }));
  desktop_.Keys("alt+s");
  std::vector<std::string> hits;
  EXPECT_TRUE(WaitFor([&] { return (hits = desktop_.Rows(kSearch, "frmSearch", "lstHitList")).size() > 1; }))
      << "Alt+S searched\n" << desktop_.Ask(kSearch, "WINDOWS");
  EXPECT_EQ(desktop_.Ask(kSearch, "WINDOWS").find("QMenu|"), std::string::npos) << "no menu opened";
  const int survey = RowStartingWith(hits, "D000122\t");
  ASSERT_GT(survey, 0) << ::testing::PrintToString(hits);
  ASSERT_TRUE(desktop_.ClickRow(kSearch, "frmSearch", "lstHitList", survey));
  ASSERT_TRUE(WaitFor([&] {
    return desktop_.Ask(kSearch, "FOCUS").starts_with("frmSearch|") &&
           desktop_.Control(kSearch, "frmSearch", "cmdall", "5").value_or(ControlInfo{}).enabled;
  })) << Dump(desktop_, kSearch);
  desktop_.Keys("alt+a");
  ASSERT_TRUE(desktop_.WaitForForm(kSearch, "frmDisplay")) << "Alt+A viewed the attachment\n"
                                                          << desktop_.Ask(kSearch, "WINDOWS");
  const Rect text = desktop_.Control(kSearch, "frmDisplay", "PBRender").value_or(ControlInfo{}).rect;
  const Rect bar = desktop_.Control(kSearch, "frmDisplay", "BVScroll1").value_or(ControlInfo{}).rect;
  ASSERT_FALSE(text.empty() || bar.empty()) << Dump(desktop_, kSearch);
  EXPECT_TRUE(bar.Inside(text) && bar.right() < text.right() && bar.top > text.top)
      << "the scroll bar at " << bar.left << "," << bar.top << " " << bar.width << "x" << bar.height
      << " inside the text's frame at " << text.left << "," << text.top << " " << text.width << "x" << text.height;
}

// A version the user has checked out: Check Out is disabled and drawn so
// beside Check In, and a click on it does nothing (no file dialog comes up
// before the list closes at the next click).
TEST_F(DesktopRoad, ADisabledCheckOutIsDrawnGreyAndDoesNothing) {
  const auto document = DocumentWithAttachment(desktop_.data_folder() / "data/general/records.db", kSurvey,
                                               desktop_.work("document.txt"));
  ASSERT_TRUE(document);
  ASSERT_NO_FATAL_FAILURE(CheckOutTheSurvey(desktop_, *document));
  ASSERT_NO_FATAL_FAILURE(ExpectDrawnDisabledBeside(desktop_, "frmVer", {"cmdCheckOut", ""}, {"cmdCheckIn", ""}));
  const std::vector<std::string> versions = desktop_.Rows(kSearch, "frmVer", "lstVerList");
  desktop_.Click(desktop_.Control(kSearch, "frmVer", "cmdCheckOut").value_or(ControlInfo{}).rect);
  EXPECT_EQ(desktop_.Rows(kSearch, "frmVer", "lstVerList"), versions);
  ASSERT_NO_FATAL_FAILURE(CloseWith(desktop_, "frmVer", "cmdCancel"));
  EXPECT_EQ(desktop_.Ask(kSearch, "WINDOWS").find("QFileDialog|"), std::string::npos);
}

// The frame of a program's widest window, title bar included, as the window
// manager placed it.
Rect MainWindowFrame(const Desktop& desktop, const std::string& program) {
  Rect widest;
  for (const std::string& line : Lines(desktop.Ask(program, "WINDOWS"))) {
    const std::vector<std::string> fields = Split(line, '|');
    const Rect frame = fields.size() == 3 ? ParseRect(fields[2]) : Rect{};
    if (frame.width > widest.width) widest = frame;
  }
  return widest;
}

// The password store held by another workstation's session past the wait
// (an exclusive transaction on its file): the right password typed into the
// login form is told that the store cannot be read, each of three tries,
// never "Invalid user id or password"; the launcher neither ends nor writes
// a lock-out for the user, and once the store is free the same OK signs on.
TEST(DesktopSignOn, APasswordStoreHeldElsewhereIsToldAndCountsNoTry) {
  Desktop desktop(LAYOUT_SCRIPT, BUILD_DIR);
  ASSERT_TRUE(desktop.laid_out()) << desktop.layout_log();
  const fs::path standard = desktop.data_folder() / "data";
  const auto lockouts = [&] {
    const fs::path answer = desktop.work("lockouts.txt");
    const std::string query = "sqlite3 '" + (standard / "records.db").string() +
                              "' \"SELECT count(*) FROM std_aud WHERE aud_category = 'T'\" > '" + answer.string() +
                              "' 2>&1";
    return std::system(query.c_str()) == 0 ? testsupport::ReadFileBytes(answer) : "no answer";
  };
  const std::string lockouts_before = lockouts();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((standard / "passwords.sqlite").c_str(), &other), SQLITE_OK);
  const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closed_at_end(other, sqlite3_close);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);

  ASSERT_NO_FATAL_FAILURE(SubmitLogin(desktop, "CLERK", "search22"));
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    if (attempt > 1) {
      ASSERT_TRUE(desktop.ClickControl(kLauncher, "login", "ok")) << Dump(desktop, kLauncher);
    }
    std::string said;
    ASSERT_NO_FATAL_FAILURE(AnswerMessage(desktop, "cannot be read", &said, kLauncher));
    EXPECT_NE(said.find("passwords.sqlite cannot be read: another session is using it."), std::string::npos) << said;
    EXPECT_EQ(said.find("Invalid user id"), std::string::npos) << said;
    ASSERT_TRUE(desktop.WaitForForm(kLauncher, "login")) << Dump(desktop, kLauncher);
  }
  EXPECT_EQ(desktop.Ask(kLauncher, "TEXTS").find("Maximum Number of Attempts"), std::string::npos);
  EXPECT_EQ(lockouts(), lockouts_before) << "no lock-out is written for the user";

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
  ASSERT_TRUE(desktop.ClickControl(kLauncher, "login", "ok")) << Dump(desktop, kLauncher);
  EXPECT_TRUE(desktop.WaitForForm(kLauncher, "Brevwin")) << Dump(desktop, kLauncher);
}

// The road's desktop with a window manager (openbox, as the run command
// starts it) started once both programs are up: the keys of the sign-on go to
// the windows without it, and it frames their windows then, as it frames a
// window just shown.
class DesktopUnderAWindowManager : public DesktopRoad {
 protected:
  void SetUp() override {
    BREV_SKIP_UNLESS_INSTALLED("openbox");
    BREV_SKIP_UNLESS_INSTALLED("xprop");
    ASSERT_NO_FATAL_FAILURE(DesktopRoad::SetUp());
    window_manager_.emplace(desktop_);
    ASSERT_TRUE(window_manager_->managing()) << "openbox manages the screen";
  }

  std::optional<WindowManager> window_manager_;
};

// The search program's window under the window manager, which frames each
// window with a title bar after the program placed it: it lies below the
// launcher's strip, title bar included, and inside the screen (the desktop's
// X server is 1280 x 1024), its status line at the foot not cut.
TEST_F(DesktopUnderAWindowManager, TheSearchWindowLiesBelowTheLauncherInsideTheScreen) {
  const Rect screen{0, 0, 1280, 1024};
  Rect launcher, search;
  // The window manager frames a window a moment after it is shown.
  const bool placed = WaitFor([&] {
    launcher = MainWindowFrame(desktop_, kLauncher);
    search = MainWindowFrame(desktop_, kSearch);
    return !launcher.empty() && !search.empty() && search.top >= launcher.bottom() && search.Inside(screen);
  }, 10);
  EXPECT_TRUE(placed) << "launcher " << launcher.left << "," << launcher.top << " " << launcher.width << "x"
                      << launcher.height << "; search " << search.left << "," << search.top << " " << search.width
                      << "x" << search.height;
  EXPECT_EQ(search.top, launcher.bottom()) << "right below the launcher";
  EXPECT_EQ(search.bottom(), screen.bottom()) << "down to the foot of the screen";
  EXPECT_EQ(LayoutOffencesOf(desktop_, kSearch, "SearchMenu"), "") << "the layout check: the frame is on the screen";
}

// F1 in a modal window under the window manager: the help window comes up
// beside it (or where the window manager puts a new window, where there is no
// room beside it), off it, its frame (title bar and close button) on the
// screen, and takes
// the keys; Escape closes it. Help > Search for Help: Enter in the key word
// box shows the key word's topic.
TEST_F(DesktopUnderAWindowManager, HelpBesideAModalWindowLiesOnTheScreenAndTakesItsKeys) {
  const auto document = DocumentWithAttachment(desktop_.data_folder() / "data/general/records.db", "Tide tables",
                                               desktop_.work("document.txt"));
  ASSERT_TRUE(document);
  ASSERT_NO_FATAL_FAILURE(OpenAttachmentsOf(desktop_, *document));
  ASSERT_FALSE(OpenVersionList(desktop_, 0, "Harbour wall survey - Version List").empty()) << Dump(desktop_, kSearch);

  const std::string kHelp = "Brevant for Windows Help";
  const auto help_is_active = [&] { return desktop_.Ask(kSearch, "ACTIVE").ends_with("|" + kHelp); };
  desktop_.Keys("F1");
  ASSERT_TRUE(WaitFor(help_is_active)) << "active: " << desktop_.Ask(kSearch, "ACTIVE") << "\n"
                                       << desktop_.Ask(kSearch, "WINDOWS");
  const Rect screen{0, 0, 1280, 1024};
  const Rect versions = desktop_.Form(kSearch, "frmVer").value_or(FormInfo{}).rect;
  Rect help;
  // The window manager frames the window a moment after it is shown.
  const bool beside = WaitFor([&] {
    help = WindowFrame(desktop_, kSearch, kHelp);
    return !help.empty() && help.Inside(screen) && !help.Overlaps(versions);
  }, 10);
  EXPECT_TRUE(beside) << "help " << help.left << "," << help.top << " " << help.width << "x" << help.height
                      << "; Version List " << versions.left << "," << versions.top << " " << versions.width << "x"
                      << versions.height;
  desktop_.Keys("Escape");
  EXPECT_TRUE(WaitFor([&] { return WindowFrame(desktop_, kSearch, kHelp).empty(); })) << "Escape closes the help";
  ASSERT_NO_FATAL_FAILURE(CloseWith(desktop_, "frmVer", "cmdCancel"));
  ASSERT_NO_FATAL_FAILURE(CloseWith(desktop_, "frmAttMaint", "cmdCancel"));

  // The index, its key word box holding the keys.
  ASSERT_TRUE(desktop_.PickMenu(kSearch, "SearchMenu", "mnhelp", "helpsearch"));
  ASSERT_TRUE(WaitFor(help_is_active)) << "active: " << desktop_.Ask(kSearch, "ACTIVE");
  desktop_.Type("phrase");
  desktop_.Keys("Return");
  std::string shown;
  EXPECT_TRUE(WaitFor([&] {
    shown = desktop_.Ask(kSearch, "TEXTS|" + kHelp);
    return shown.find("Type the words you are looking for") != std::string::npos;
  }, 10)) << "Enter shows the key word's topic:\n" << shown;
}

// Windows > Cascade over search windows of fixed and sizeable borders, tiled
// before so that it has windows to move: every window's corner comes onto the
// frame's diagonal, it keeps its size and its title bar stays inside the frame.
TEST_F(DesktopRoad, CascadeKeepsEveryWindowsSizeAndTitleBarInsideTheFrame) {
  const std::map<std::string, Rect> opened = OpenWindowsToArrange();
  ASSERT_EQ(opened.size(), 5u);
  std::map<std::string, Rect> tiled, cascaded;
  ASSERT_NO_FATAL_FAILURE(Arrange("tileHorizontal", opened, InATile(3, 2), tiled));
  ASSERT_NO_FATAL_FAILURE(Arrange("cascad", opened, OnTheDiagonal, cascaded));
  const Rect frame = ParseRect(desktop_.Ask(kSearch, "FRAME"));
  // The title bar: the top of the window's frame, as high as the menu bar's items.
  const int title_bar = std::max(ParseRect(desktop_.Ask(kSearch, "MENU|SearchMenu|file")).height, 16);
  for (const auto& [name, rect] : cascaded) {
    EXPECT_EQ(rect.width, tiled[name].width) << name;
    EXPECT_EQ(rect.height, tiled[name].height) << name;
    const Rect bar{rect.left, rect.top, rect.width, title_bar};
    EXPECT_TRUE(bar.Inside(frame)) << name << " at " << Text(bar) << "; frame " << Text(frame);
  }
}

// Windows > Tile over the same windows, three tiles a row or column: each
// comes into a tile of its own arrangement's grid and lies inside the frame,
// a fixed one larger than its tile brought back from the frame's edge.
TEST_F(DesktopRoad, TilesKeepEveryWindowInsideTheFrame) {
  const std::map<std::string, Rect> opened = OpenWindowsToArrange();
  ASSERT_EQ(opened.size(), 5u);
  const struct {
    const char* item;
    int columns, rows;
  } kTiles[] = {{"tileHorizontal", 3, 2}, {"tileVertical", 2, 3}};
  for (const auto& tile : kTiles) {
    std::map<std::string, Rect> placed;
    ASSERT_NO_FATAL_FAILURE(Arrange(tile.item, opened, InATile(tile.columns, tile.rows), placed));
    const Rect frame = ParseRect(desktop_.Ask(kSearch, "FRAME"));
    for (const auto& [name, rect] : placed)
      EXPECT_TRUE(rect.Inside(frame)) << tile.item << ": " << name << " at " << Text(rect) << "; frame "
                                      << Text(frame);
  }
}

// The windows a user opens on the sample, its records in them: every one
// holds its layout as the user sees it (each value, entry and caption whole,
// the selected row readable, nothing cut by its window's frame).
TEST_F(DesktopRoad, EveryWindowOfTheRoadShowsTheSampleWhole) {
  // A folder, its documents, a document, its attachments and a Version List.
  const auto document = DocumentWithAttachment(desktop_.data_folder() / "data/general/records.db", "Tide tables",
                                                desktop_.work("document.txt"));
  ASSERT_TRUE(document);
  ASSERT_NO_FATAL_FAILURE(OpenAttachmentsOf(desktop_, *document));
  // The folder chosen in the number list is kept in the hidden list of chosen folders.
  EXPECT_EQ(desktop_.Rows(kSearch, "frmFilesSelected", "lstFilesSelected"),
            std::vector<std::string>{document->file_no + std::string(20 - document->file_no.size(), ' ') +
                                     document->part});
  // The document's buttons on the right keep from its border the margin its
  // tabs keep on the left: none is cut by the border.
  const Rect profile = desktop_.Form(kSearch, "ADV0").value_or(FormInfo{}).rect;
  const Rect tabs = desktop_.Control(kSearch, "ADV0", "tabDocument").value_or(ControlInfo{}).rect;
  ASSERT_FALSE(profile.empty() || tabs.empty()) << Dump(desktop_, kSearch);
  for (const ControlInfo& control : desktop_.Controls(kSearch, "ADV0")) {
    if (!control.visible || control.rect.left < tabs.right()) continue;
    EXPECT_GE(profile.right() - control.rect.right(), tabs.left - profile.left)
        << control.name << " at " << control.rect.left << "+" << control.rect.width << " in " << profile.left << "+"
        << profile.width;
  }
  ASSERT_FALSE(OpenVersionList(desktop_, 0, "Harbour wall survey - Version List").empty()) << Dump(desktop_, kSearch);
  ExpectShownFormsHoldTheirLayout(desktop_, kSearch);
  ASSERT_NO_FATAL_FAILURE(CloseWith(desktop_, "frmVer", "cmdCancel"));
  ASSERT_NO_FATAL_FAILURE(CloseWith(desktop_, "frmAttMaint", "cmdCancel"));
  ASSERT_NO_FATAL_FAILURE(CloseAllWindows());

  // The number lists again hold the folder and the document chosen last, each
  // number alone: no run of blanks after it to type over.
  ASSERT_TRUE(desktop_.PickMenu(kSearch, "SearchMenu", "file", "FileNo"));
  ASSERT_TRUE(desktop_.WaitForForm(kSearch, "FileNumberList")) << Dump(desktop_, kSearch);
  EXPECT_EQ(desktop_.Control(kSearch, "FileNumberList", "file_no").value_or(ControlInfo{}).text, document->file_no);
  ASSERT_NO_FATAL_FAILURE(CloseAllWindows());
  ASSERT_TRUE(desktop_.PickMenu(kSearch, "SearchMenu", "documents", "regno"));
  ASSERT_TRUE(desktop_.WaitForForm(kSearch, "DocNumberList")) << Dump(desktop_, kSearch);
  const std::string regno = desktop_.Control(kSearch, "DocNumberList", "regno").value_or(ControlInfo{}).text;
  EXPECT_FALSE(regno.ends_with(" ")) << "'" << regno << "'";

  // The registration number list from the number it offers.
  ASSERT_TRUE(desktop_.ClickControl(kSearch, "DocNumberList", "ok")) << Dump(desktop_, kSearch);
  ASSERT_TRUE(WaitFor([&] { return !desktop_.Rows(kSearch, "DocNumberList", "lsvTable").empty(); }));
  ExpectShownFormsHoldTheirLayout(desktop_, kSearch);
  ASSERT_NO_FATAL_FAILURE(CloseAllWindows());

  // A box and its contents.
  ASSERT_TRUE(desktop_.PickMenu(kSearch, "SearchMenu", "box", "fileBoxNumber"));
  ASSERT_TRUE(desktop_.ClickControl(kSearch, "BoxNumberList", "OK")) << Dump(desktop_, kSearch);
  ASSERT_TRUE(desktop_.ClickControl(kSearch, "BOXVIEW", "ContCommand")) << Dump(desktop_, kSearch);
  ASSERT_TRUE(desktop_.WaitForForm(kSearch, "BOXCNT")) << Dump(desktop_, kSearch);
  ExpectShownFormsHoldTheirLayout(desktop_, kSearch);
  ASSERT_NO_FATAL_FAILURE(CloseAllWindows());

  // The old series numbers, the box holding a number alone: no run of blanks
  // to type over.
  ASSERT_TRUE(desktop_.PickMenu(kSearch, "SearchMenu", "file", "OldSerNo"));
  ASSERT_TRUE(desktop_.WaitForForm(kSearch, "FileOldSerList")) << Dump(desktop_, kSearch);
  const std::string old_series = desktop_.Control(kSearch, "FileOldSerList", "file_no").value_or(ControlInfo{}).text;
  EXPECT_FALSE(old_series.ends_with(" ")) << "'" << old_series << "'";
  // Its rows show their numbers whole, without the padding a column cuts to "...".
  std::vector<std::string> old_series_rows;
  ASSERT_TRUE(WaitFor([&] { return !(old_series_rows = desktop_.Rows(kSearch, "FileOldSerList", "Table1")).empty(); }));
  for (const std::string& row : old_series_rows) EXPECT_FALSE(Split(row, '\t').at(0).ends_with(" ")) << row;
  ExpectShownFormsHoldTheirLayout(desktop_, kSearch);
  ASSERT_NO_FATAL_FAILURE(CloseAllWindows());

  // Free space with the records centres to choose from.
  ASSERT_TRUE(desktop_.PickMenu(kSearch, "SearchMenu", "SpaceMenu", "FreeSpace"));
  ASSERT_TRUE(desktop_.WaitForForm(kSearch, "FreeSpce")) << Dump(desktop_, kSearch);
  ASSERT_GT(desktop_.Rows(kSearch, "FreeSpce", "ReposCode").size(), 1u);
  ExpectShownFormsHoldTheirLayout(desktop_, kSearch);
  ASSERT_NO_FATAL_FAILURE(CloseAllWindows());

  // Attachments by name, one of them selected.
  ASSERT_TRUE(desktop_.PickMenu(kSearch, "SearchMenu", "atts", "attname"));
  ASSERT_TRUE(ClickToType(desktop_, "frmAttSearch", "txtSearch")) << desktop_.Ask(kSearch, "FOCUS") << "\n"
                                                                     << Dump(desktop_, kSearch);
  desktop_.Type("*");
  ASSERT_TRUE(desktop_.ClickControl(kSearch, "frmAttSearch", "cmdSearch"));
  std::vector<std::string> rows;
  ASSERT_TRUE(WaitFor([&] { return (rows = desktop_.Rows(kSearch, "frmAttName", "lsvTable")).size() > 2; }))
      << Dump(desktop_, kSearch);
  ASSERT_TRUE(desktop_.ClickRow(kSearch, "frmAttName", "lsvTable", 2));
  ExpectShownFormsHoldTheirLayout(desktop_, kSearch);
  ASSERT_NO_FATAL_FAILURE(CloseAllWindows());

  // A text search's hit shown with its marks.
  const std::vector<std::string> hits = TextSearchHits(desktop_, "harbour");
  const int survey = RowStartingWith(hits, "D000122\t");
  ASSERT_GT(survey, 0) << ::testing::PrintToString(hits);
  ASSERT_TRUE(desktop_.ClickRow(kSearch, "frmSearch", "lstHitList", survey, 2));
  ASSERT_TRUE(desktop_.WaitForForm(kSearch, "frmDisplay")) << Dump(desktop_, kSearch);
  ExpectShownFormsHoldTheirLayout(desktop_, kSearch);
}

}  // namespace
}  // namespace brev::road
