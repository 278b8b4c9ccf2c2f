// The walks through the installed programs that several desktop tests take:
// the sign-on through the login form, the search program started from the
// launcher, a document's attachments reached from its folder number, an
// attachment's Version List and a text search's hits. Each is given as a
// user gives it (desktop_driver.h) and fails the test where the screen does
// not show what a user would see.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "desktop_driver.h"

namespace brev::road {

inline constexpr const char* kLauncher = "DOVRANE";
inline constexpr const char* kSearch = "TELLURN";

// The forms a program has loaded and the texts of its front window, for a
// failure's message.
inline std::string Dump(const Desktop& desktop, const std::string& program) {
  return desktop.Ask(program, "FORMS") + "-- front window:\n" + desktop.Ask(program, "TEXTS");
}

// Waits until the program's active window, the one that takes the keys, is
// of the class ("QFileDialog"). A window that is listed or shows its text
// may not be active yet on a busy machine: a key given then goes to the
// window before it and is lost.
inline bool BecomesActive(const Desktop& desktop, const std::string& window_class,
                          const std::string& program = kSearch) {
  return WaitFor([&] { return desktop.Ask(program, "ACTIVE").starts_with(window_class + "|"); });
}

// Waits until the program's active window is the form's (by its caption).
// A window manager maps a window a moment after the program shows it: a
// click before falls on the bare screen.
inline bool BecomesActiveForm(const Desktop& desktop, const std::string& form, const std::string& program = kSearch) {
  return WaitFor([&] {
    const std::optional<FormInfo> shown = desktop.Form(program, form);
    return shown && desktop.Ask(program, "ACTIVE").ends_with("|" + shown->caption);
  });
}

// Clicks a box of the form and waits until it holds the focus (its window is
// then the active one), so that the keys typed next go into it.
inline bool ClickToType(const Desktop& desktop, const std::string& form, const std::string& control,
                        const std::string& index = "", const std::string& program = kSearch) {
  return desktop.ClickControl(program, form, control, index) &&
         WaitFor([&] { return desktop.Ask(program, "FOCUS") == form + "|" + control + "|" + index; });
}

// Waits until the form holds the focus. A form that arranges its buttons (and
// moves) when it is first activated, which gives it the focus, is clicked
// only after that: a click before lands where a button no longer is.
inline bool HoldsTheFocus(const Desktop& desktop, const std::string& form, const std::string& program = kSearch) {
  return WaitFor([&] { return desktop.Ask(program, "FOCUS").starts_with(form + "|"); });
}

// Waits for a message box of the program (the search program unless named)
// whose text holds `text` to be the active window, gives it the keys and
// waits until it is gone; `said`, where given, takes the box's texts.
inline void KeysToMessage(const Desktop& desktop, const std::string& text, const std::string& keys,
                          std::string* said = nullptr, const std::string& program = kSearch) {
  std::string texts;
  const auto shown = [&] { return (texts = desktop.Ask(program, "TEXTS")).find(text) != std::string::npos; };
  ASSERT_TRUE(WaitFor([&] { return shown() && desktop.Ask(program, "ACTIVE").starts_with("QMessageBox|"); }))
      << text << "\nactive: " << desktop.Ask(program, "ACTIVE") << "\n" << Dump(desktop, program);
  if (said != nullptr) *said = texts;
  // The layout check of a window that is no form: its title shows whole.
  EXPECT_EQ(desktop.Ask(program, "LAYOUT|"), "0\n") << text;
  desktop.Keys(keys);
  ASSERT_TRUE(WaitFor([&] { return !shown(); })) << text << " stays after " << keys << "\n" << Dump(desktop, program);
}

// The same, answered OK.
inline void AnswerMessage(const Desktop& desktop, const std::string& text, std::string* said = nullptr,
                          const std::string& program = kSearch) {
  KeysToMessage(desktop, text, "Return", said, program);
}

// Types the file's name into the file dialog once it takes the keys, and
// gives Return. Before that, once its folder's entries are read, every
// column of its list shows whole and in view.
inline void NameInFileDialog(const Desktop& desktop, const fs::path& file) {
  ASSERT_TRUE(BecomesActive(desktop, "QFileDialog")) << "active: " << desktop.Ask(kSearch, "ACTIVE") << "\n"
                                                     << desktop.Ask(kSearch, "WINDOWS");
  EXPECT_TRUE(WaitFor([&] { return desktop.Ask(kSearch, "LAYOUT|") == "0\n"; }, 10)) << desktop.Ask(kSearch, "LAYOUT|");
  desktop.Keys("ctrl+a");
  desktop.Type(file.string());
  desktop.Keys("Return");
}

// The environment a command on the desktop's display needs, as a shell prefix.
inline std::string OnDisplay(const Desktop& desktop) {
  return "DISPLAY=" + desktop.display() + " XAUTHORITY='" + desktop.authority_file() + "' ";
}

// The icon the desktop shows for the first visible window of the class
// (xprop's _NET_WM_ICON); empty when it has none. `scratch` takes the answer.
inline std::string WindowIcon(const Desktop& desktop, const std::string& window_class, const fs::path& scratch) {
  const std::string command = OnDisplay(desktop) + "sh -c 'xprop -id $(xdotool search --onlyvisible --class " +
                              window_class + " | head -n 1) _NET_WM_ICON' > '" + scratch.string() + "' 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  const std::string icon = testsupport::ReadFileBytes(scratch);
  return icon.find("_NET_WM_ICON(CARDINAL)") != std::string::npos ? icon : std::string();
}

// openbox, as the run command starts it on a display without a window
// manager, managing the desktop's screen until the case ends: it frames each
// window with a title bar as the window is shown.
class WindowManager {
 public:
  explicit WindowManager(const Desktop& desktop) : on_display_(OnDisplay(desktop)), pid_file_(desktop.work("openbox.pid")) {
    const std::string start =
        on_display_ + "openbox --sm-disable >/dev/null 2>&1 & echo $! > '" + pid_file_.string() + "'";
    // openbox names itself on the root window once it manages the screen.
    managing_ = std::system(start.c_str()) == 0 && WaitFor([&] {
      const std::string named = on_display_ + "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'";
      return std::system(named.c_str()) == 0;
    });
  }
  ~WindowManager() {
    const std::string pid = testsupport::ReadFileBytes(pid_file_);
    if (!pid.empty()) kill(std::stoi(pid), SIGTERM);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool managing() const { return managing_; }

 private:
  std::string on_display_;
  fs::path pid_file_;
  bool managing_ = false;
};

// The frame of the program's visible window of that title, as the window
// manager placed it (title bar included); empty when there is none.
inline Rect WindowFrame(const Desktop& desktop, const std::string& program, const std::string& title) {
  for (const std::string& line : Lines(desktop.Ask(program, "WINDOWS"))) {
    const std::vector<std::string> fields = Split(line, '|');
    if (fields.size() == 3 && fields[1] == title) return ParseRect(fields[2]);
  }
  return {};
}

// A document of the sample with attachments: its folder, part and registration number.
struct AttachedDocument {
  std::string file_no, part, registration;
};

// The document holding the attachment of that description, as a SQLite
// records database holds it (read with the sqlite3 program; `scratch` takes
// its answer).
inline std::optional<AttachedDocument> DocumentWithAttachment(const fs::path& records_db,
                                                              const std::string& description,
                                                              const fs::path& scratch) {
  const std::string command =
      "sqlite3 -separator '|' '" + records_db.string() +
      "' \"SELECT trim(d.doc_file_no), trim(d.doc_file_part_no), trim(d.doc_registration) FROM gen_atts a"
      " JOIN gen_doc d ON d.doc_internal_no = a.atts_docintno WHERE a.atts_description = '" + description +
      "'\" > '" + scratch.string() + "' 2>&1";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  const std::vector<std::string> lines = Lines(testsupport::ReadFileBytes(scratch));
  const auto fields = lines.empty() ? std::vector<std::string>{} : Split(lines[0], '|');
  if (fields.size() != 3) return std::nullopt;
  return AttachedDocument{fields[0], fields[1], fields[2]};
}

// The line of a list whose text starts with `start`, or -1.
inline int RowStartingWith(const std::vector<std::string>& rows, const std::string& start) {
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& line) { return line.starts_with(start); });
  return row == rows.end() ? -1 : static_cast<int>(row - rows.begin());
}

// The launcher started and its login form filled in and sent as a user does.
inline void SubmitLogin(Desktop& desktop, const std::string& user, const std::string& password,
                        const std::string& database = "GENERAL") {
  ASSERT_TRUE(desktop.StartLauncher({})) << "the launcher's test control window";
  ASSERT_TRUE(desktop.WaitForForm(kLauncher, "login")) << Dump(desktop, kLauncher);
  // The log-in comes up active, ready for the user id; it is clicked only
  // then. Under a window manager the program shows it a moment before it is
  // mapped, framed and activated: a click before falls on the bare screen.
  ASSERT_TRUE(HoldsTheFocus(desktop, "login", kLauncher))
      << "active: " << desktop.Ask(kLauncher, "ACTIVE") << "; focus: " << desktop.Ask(kLauncher, "FOCUS");
  ASSERT_TRUE(ClickToType(desktop, "login", "UID", "", kLauncher)) << desktop.Ask(kLauncher, "FOCUS");
  desktop.Type(user);
  ASSERT_TRUE(ClickToType(desktop, "login", "PWD", "", kLauncher)) << desktop.Ask(kLauncher, "FOCUS");
  desktop.Type(password);
  const std::vector<std::string> databases = desktop.Rows(kLauncher, "login", "Combo1");
  const int row = RowStartingWith(databases, database);
  ASSERT_GE(row, 0) << ::testing::PrintToString(databases);
  // Once the id is typed the box holds the user's first database: Enter
  // signs on to it, as the README tells a user, with no question between.
  const auto chosen = desktop.Control(kLauncher, "login", "Combo1");
  ASSERT_TRUE(chosen && chosen->text == databases.front()) << "the first database is chosen: "
                                                           << (chosen ? chosen->text : "no box");
  if (row == 0) {
    EXPECT_EQ(desktop.Ask(kLauncher, "LAYOUT|login"), "0\n") << "the chosen database reads whole";
    desktop.Keys("Return");
    return;
  }
  // F4 opens the box's list under it; the database is clicked there.
  ASSERT_TRUE(ClickToType(desktop, "login", "Combo1", "", kLauncher)) << desktop.Ask(kLauncher, "FOCUS");
  desktop.Keys("F4");
  ASSERT_TRUE(WaitFor([&] {
    return desktop.Ask(kLauncher, "WINDOWS").find("QComboBoxPrivateContainer") != std::string::npos;
  }, 10));
  ASSERT_TRUE(desktop.ClickRow(kLauncher, "login", "Combo1", row));
  EXPECT_TRUE(WaitFor([&] {
    const auto box = desktop.Control(kLauncher, "login", "Combo1");
    return box && box->text == databases[static_cast<std::size_t>(row)];
  }, 10));
  EXPECT_EQ(desktop.Ask(kLauncher, "LAYOUT|login"), "0\n") << "the chosen database reads whole";
  ASSERT_TRUE(desktop.ClickControl(kLauncher, "login", "ok")) << Dump(desktop, kLauncher);
}

// The login form filled in as a user does: the launcher's main window shows.
inline void SignOn(Desktop& desktop, const std::string& user, const std::string& password,
                   const std::string& database = "GENERAL") {
  ASSERT_NO_FATAL_FAILURE(SubmitLogin(desktop, user, password, database));
  ASSERT_TRUE(desktop.WaitForForm(kLauncher, "Brevwin")) << Dump(desktop, kLauncher);
  EXPECT_EQ(desktop.Ask(kLauncher, "LAYOUT|Brevwin"), "0\n") << "the module buttons show their pictures and captions";
  EXPECT_EQ(desktop.Ask(kLauncher, "TEXTS").find("wave audio"), std::string::npos) << "no sound box at sign-on";
}

// The same, then the launcher's Search button.
inline void SignOnAndStartSearch(Desktop& desktop, const std::string& user, const std::string& password,
                                 const std::string& database = "GENERAL") {
  ASSERT_NO_FATAL_FAILURE(SignOn(desktop, user, password, database));
  ASSERT_TRUE(desktop.ClickControl(kLauncher, "Brevwin", "Toolbar", "0"));
  ASSERT_TRUE(WaitFor([&] { return desktop.ProgramServes(kSearch); })) << Dump(desktop, kLauncher);
  ASSERT_TRUE(desktop.WaitForForm(kSearch, "SearchMenu")) << Dump(desktop, kSearch);
}

// Number lookup, the folder, its documents (the document marked as having
// attachments), the document and Attach Doc: its attachment list is open.
inline void OpenAttachmentsOf(const Desktop& desktop, const AttachedDocument& document) {
  // A window manager that has just started frames the search window, moving
  // it, a moment later: a pick that fell where the menu was is made again
  // (the menu shows the one lookup window however often it is picked).
  const auto picked = [&] {
    return desktop.PickMenu(kSearch, "SearchMenu", "file", "FileNo") &&
           desktop.WaitForForm(kSearch, "FileNumberList", 15).has_value();
  };
  ASSERT_TRUE(picked() || picked()) << Dump(desktop, kSearch);
  // The boxes keep the number looked up last: it is typed over.
  ASSERT_TRUE(ClickToType(desktop, "FileNumberList", "file_no")) << desktop.Ask(kSearch, "FOCUS");
  desktop.Keys("ctrl+a");
  desktop.Type(document.file_no);
  ASSERT_TRUE(ClickToType(desktop, "FileNumberList", "file_part_no")) << desktop.Ask(kSearch, "FOCUS");
  desktop.Keys("ctrl+a");
  desktop.Type(document.part);
  ASSERT_TRUE(desktop.ClickControl(kSearch, "FileNumberList", "OK"));
  ASSERT_TRUE(desktop.WaitForForm(kSearch, "FIC0")) << Dump(desktop, kSearch);
  EXPECT_EQ(desktop.Control(kSearch, "FIC0", "file_no")->text, document.file_no);

  ASSERT_TRUE(desktop.ClickControl(kSearch, "FIC0", "Docs"));
  ASSERT_TRUE(desktop.WaitForForm(kSearch, "FileDocList")) << Dump(desktop, kSearch);
  std::vector<std::string> rows;
  ASSERT_TRUE(WaitFor([&] { return !(rows = desktop.Rows(kSearch, "FileDocList", "Table1")).empty(); }));
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& line) {
    return line.find("\t" + document.registration + "\t") != std::string::npos;
  });
  ASSERT_NE(row, rows.end()) << ::testing::PrintToString(rows);
  EXPECT_EQ(Split(*row, '\t').at(3), "\u00A7") << "the attachments' mark";
  ASSERT_TRUE(desktop.ClickRow(kSearch, "FileDocList", "Table1", static_cast<int>(row - rows.begin()), 2));

  ASSERT_TRUE(desktop.WaitForForm(kSearch, "ADV0")) << Dump(desktop, kSearch);
  EXPECT_EQ(desktop.Control(kSearch, "ADV0", "regno")->text, document.registration);
  ASSERT_TRUE(desktop.ClickControl(kSearch, "ADV0", "ShowImage")) << "Attach Doc is enabled";
  ASSERT_TRUE(desktop.WaitForForm(kSearch, "frmAttMaint")) << Dump(desktop, kSearch);
}

// Waits until a click on the search program's form takes effect: a control
// of it holds the focus, or it is shown and enabled and no other window of
// the program is in front (a modal one, or the active one). A window that
// closes leaves none active on a desktop without a window manager, and
// another program's window may be active: neither stops a click.
inline bool TakesClicks(const Desktop& desktop, const std::string& form) {
  return WaitFor([&] {
    if (desktop.Ask(kSearch, "FOCUS").starts_with(form + "|")) return true;
    const std::optional<FormInfo> shown = desktop.Form(kSearch, form);
    const std::vector<std::string> front = Lines(desktop.Ask(kSearch, "TEXTS"));
    return shown && shown->visible && shown->enabled && (front.empty() || front[0] == shown->caption);
  });
}

// The Version List of the attachment on the given line of the open
// attachment list; its lines once it shows.
inline std::vector<std::string> OpenVersionList(const Desktop& desktop, int attachment, const std::string& caption) {
  std::vector<std::string> versions;
  // A window closed before may still lie over the list's lines and button.
  EXPECT_TRUE(TakesClicks(desktop, "frmAttMaint")) << "the attachment list is in front\n" << Dump(desktop, kSearch);
  EXPECT_TRUE(desktop.ClickRow(kSearch, "frmAttMaint", "lstAttList", attachment));
  EXPECT_TRUE(desktop.ClickControl(kSearch, "frmAttMaint", "cmdVersions"));
  std::optional<FormInfo> form;
  EXPECT_TRUE(WaitFor([&] { return (form = desktop.Form(kSearch, "frmVer")) && form->caption == caption; }))
      << Dump(desktop, kSearch);
  EXPECT_TRUE(WaitFor([&] { return !(versions = desktop.Rows(kSearch, "frmVer", "lstVerList")).empty(); }, 10))
      << Dump(desktop, kSearch);
  EXPECT_TRUE(HoldsTheFocus(desktop, "frmVer"))
      << "the Version List never took the focus: " << desktop.Ask(kSearch, "FOCUS");
  return versions;
}

// Selects the version on the given line of the open Version List and Views it.
inline void ViewVersion(const Desktop& desktop, int line) {
  ASSERT_TRUE(desktop.ClickRow(kSearch, "frmVer", "lstVerList", line));
  ASSERT_TRUE(desktop.ClickControl(kSearch, "frmVer", "cmdView"));
}

// Clicks the form's button once the form takes clicks, and waits until the
// form is gone. One click: on a busy machine the form may take a while to
// close, and a second click would land on the window beneath it.
inline void CloseWith(const Desktop& desktop, const std::string& form, const std::string& button) {
  ASSERT_TRUE(TakesClicks(desktop, form)) << form << " is not in front\n" << Dump(desktop, kSearch);
  ASSERT_TRUE(desktop.ClickControl(kSearch, form, button)) << Dump(desktop, kSearch);
  ASSERT_TRUE(WaitFor([&] { return !desktop.WaitForForm(kSearch, form, 0); })) << form << " stays open\n"
                                                                                 << Dump(desktop, kSearch);
}

// Closes the internal viewer, which arranges its buttons when it is first
// activated: Close is clicked once the viewer holds the focus.
inline void CloseViewer(const Desktop& desktop) {
  ASSERT_TRUE(HoldsTheFocus(desktop, "frmViewer"))
      << "the viewer never took the focus: " << desktop.Ask(kSearch, "FOCUS");
  CloseWith(desktop, "frmViewer", "cmdClose");
}

// Search by Text over the engine's index: the hit list's lines for `word`.
inline std::vector<std::string> TextSearchHits(const Desktop& desktop, const std::string& word) {
  std::vector<std::string> hits;
  EXPECT_TRUE(desktop.PickMenu(kSearch, "SearchMenu", "atts", "doctarq"));
  if (!desktop.WaitForForm(kSearch, "frmSearch")) {
    ADD_FAILURE() << Dump(desktop, kSearch);
    return hits;
  }
  EXPECT_TRUE(ClickToType(desktop, "frmSearch", "txtSearch", "0")) << desktop.Ask(kSearch, "FOCUS");
  desktop.Type(word);
  EXPECT_TRUE(desktop.ClickControl(kSearch, "frmSearch", "cmdall", "0"));
  // The grid keeps its heading line; the hits follow once the search ends.
  WaitFor([&] { return (hits = desktop.Rows(kSearch, "frmSearch", "lstHitList")).size() > 1; });
  return hits;
}

}  // namespace brev::road
