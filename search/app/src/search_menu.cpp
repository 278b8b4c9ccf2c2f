/*
 * Builds the main MDI window of the search program, with its menu bar, the commands that open
 * search forms and the replies to the launcher. The constructor makes the menus from a table and
 * registers a session window, whose handle Form_Load then hooks for the launcher's messages. The
 * plain search commands pass a row of OpenSteps to OpenSearchWindow, which sets the shared
 * NextFormConnection and SearchKind, where the row asks for it, before the form loads. Exit and
 * the closing of the window both unload the child forms, call terminate and then ask the event
 * loop to stop, in that order.
 */
#include "app/search_menu.h"

#include <optional>
#include <stdexcept>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/focus_hooks.h"
#include "app/launcher_link.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "core/configuration.h"
#include "core/form_helpers.h"
#include "core/help_contexts.h"
#include "core/module_windows.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/session_windows.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/colour.h"
#include "forms/event_dispatch.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "reports/report_printer.h"
#include "winmsg/qt_event_loop.h"

namespace brev::app {

namespace {

// Set at the end of the constructor and cleared by the destructor. It is null outside that span,
// so callers of MainWindow have to test it, as terminate does.
SearchMenu* g_main_window = nullptr;

constexpr char kModule[] = "Search Menu";
constexpr forms::Colour kApplicationWorkspace = 0x8000000Cu;  // the system colour of MDI backgrounds

// Which form each command opens; the commands of forms not yet available stay disabled.
constexpr CommandForm kCommandForms[] = {
    {"FileNo", "FileNumberList"}, {"filetext", "sdk0"},          {"Filephrase", "pdk0"},
    {"extends", "frmextsearch"},  {"filetitle", "stl0"},         {"OldSerNo", "FileOldSerList"},
    {"regno", "DocNumberList"},   {"doctext", "sak0"},           {"docphrase", "pak0"},
    {"extendeddocs", "frmextsearch"}, {"docAddressees", "frmAddresseeSearch"}, {"attname", "frmAttSearch"},
    {"doctarq", "frmSearch"},     {"fileBoxNumber", "BoxNumberList"}, {"boxtext", "sboc"},
    {"boxphrase", "PBK0"},        {"SpaceNumber", "SpaceList"},  {"FreeSpace", "FreeSpce"},
    {"global", "GlobalSearch"},   {"todo1", "ToDo"},
};

// The form lists can hold the main window beside its children; the tag set in the constructor
// tells it apart.
bool IsMainTag(const forms::Form& form) { return core::SameText(form.Tag(), "SearchMenu"); }

// A window command that fails ends the program.
template <typename Command>
void EndProgramOnFailure(Command command) {
  try {
    command();
  } catch (const std::exception&) {
    // terminate comes first because it closes the forms, files and connections; QuitProgram only
    // asks the event loop to stop.
    terminate();
    QuitProgram();
  }
}

}  // namespace

// What differs between the search commands (see the command table below).
struct SearchMenu::OpenSteps {
  const char* form;
  std::optional<int16_t> search_kind;  // nullopt: unchanged
  bool sets_connection;
  // Loads a form that is not loaded yet as a step of its own, which can be traced. Without it the
  // form is still loaded, just before it is shown.
  bool explicit_load;
  // Returns the window to its normal state after Show, so a form that was already open but
  // minimised comes up again.
  bool restore;
  bool front;
  const char* focus_control;  // nullptr: none
  const char* procedure;      // nullptr: no error handling of its own
  bool hourglass;
  // Has an effect only with explicit_load, and only when the form was not loaded before.
  const char* trace_name;     // "sdk0" traces "Before Load sdk0" / "After Load sdk0"
  // Goes into the error report beside the procedure name, so it is not used when procedure is
  // nullptr.
  const char* module = kModule;
};

SearchMenu* MainWindow() { return g_main_window; }

SearchMenu::SearchMenu() : MdiForm("SearchMenu") {
  SetHelpContextID(core::help::kSearchProgram);
  SetTag("SearchMenu");
  SetCaption(core::kSearchMainWindowCaption);
  SetBackColor(kApplicationWorkspace);
  Move(3405, 2490, 7770, 4425);

  // The menu bar in order: menus and items without a parent stand on the bar,
  // the others under the menu named; each item with the handler its click runs.
  struct MenuEntry {
    const char* parent;
    const char* name;
    const char* caption;
    void (SearchMenu::*click)();
  };
  static const MenuEntry kMenuBar[] = {
      {nullptr, "file", "&File  ", nullptr},
      {"file", "FileNo", "File Folder &Number", &SearchMenu::FileNo_Click},
      {"file", "filetext", "T&ext", &SearchMenu::filetext_Click},
      {"file", "Filephrase", "&Phrase", &SearchMenu::Filephrase_Click},
      {"file", "extends", "E&xtended Metadata", &SearchMenu::extends_Click},
      {"file", "filetitle", "File Folder &Title", &SearchMenu::filetitle_Click},
      {"file", "OldSerNo", "&Old Series Number", &SearchMenu::OldSerNo_Click},
      {"file", "spe", "-", nullptr},
      {"file", "finish", "E&xit", &SearchMenu::finish_Click},
      {nullptr, "documents", "&Documents", nullptr},
      {"documents", "regno", "Registration &Number", &SearchMenu::regno_Click},
      {"documents", "doctext", "T&ext", &SearchMenu::doctext_Click},
      {"documents", "docphrase", "&Phrase", &SearchMenu::docphrase_Click},
      {"documents", "extendeddocs", "E&xtended Metadata", &SearchMenu::extendeddocs_Click},
      {"documents", "docAddressees", "&Addressees", &SearchMenu::docAddressees_Click},
      {nullptr, "atts", "&Attachments", nullptr},
      {"atts", "attname", "Search by &Name", &SearchMenu::attname_Click},
      {"atts", "doctarq", "Search by &Text (Tarq)", &SearchMenu::doctarq_Click},
      {nullptr, "box", "&Box", nullptr},
      {"box", "fileBoxNumber", "Box &Number", &SearchMenu::fileBoxNumber_Click},
      {"box", "boxtext", "T&ext", &SearchMenu::boxtext_Click},
      {"box", "boxphrase", "&Phrase", &SearchMenu::boxphrase_Click},
      {nullptr, "SpaceMenu", "&Space", nullptr},
      {"SpaceMenu", "SpaceNumber", "&Space Number", &SearchMenu::SpaceNumber_Click},
      {"SpaceMenu", "FreeSpace", "&Free Space", &SearchMenu::FreeSpace_Click},
      {nullptr, "global", "&Global", &SearchMenu::global_Click},
      {nullptr, "todo1", "&To Do", &SearchMenu::todo1_Click},
      {nullptr, "windowsmnu", "&Windows", nullptr},
      {"windowsmnu", "cascad", "&Cascade", &SearchMenu::cascad_Click},
      {"windowsmnu", "tileHorizontal", "&Tile Horizontal", &SearchMenu::tileHorizontal_Click},
      {"windowsmnu", "tileVertical", "Tile &Vertical", &SearchMenu::tileVertical_Click},
      {"windowsmnu", "arrangeIcons", "&Arrange Icons", &SearchMenu::arrangeIcons_Click},
      {"windowsmnu", "hp1", "-", nullptr},
      {"windowsmnu", "close_all", "C&lose All", &SearchMenu::close_all_Click},
      {"windowsmnu", "hp2", "-", nullptr},
      {"windowsmnu", "minim", "&Minimise All", &SearchMenu::minim_Click},
      {nullptr, "mnhelp", "&Help", nullptr},
      {"mnhelp", "helpcontents", "&Contents", &SearchMenu::helpcontents_Click},
      {"mnhelp", "helpsearch", "&Search for Help on...", &SearchMenu::helpsearch_Click},
  };
  // The order of the table matters: a parent has to stand above its items, because Item throws for
  // a name that has not been added yet.
  for (const MenuEntry& entry : kMenuBar) {
    forms::Menu* item = AddMenu(entry.name, entry.caption, entry.parent ? &Item(entry.parent) : nullptr);
    // Menus and separators have no handler. The entry's method pointer is copied into the lambda,
    // which calls it on this window.
    if (entry.click) item->Click.Connect([this, click = entry.click] { (this->*click)(); });
  }
  // The Windows menu sets its items as it opens, then lists the child windows.
  QObject::connect(Item("windowsmnu").SubMenu(), &QMenu::aboutToShow, this,
                   [this] { forms::RunHandler(this, "windowsmnu_Click", [this] { windowsmnu_Click(); }); });

  for (const CommandForm& command : kCommandForms) SetCommandEnabled(command.item, true);

  winmsg::WindowOptions options;
  options.class_name = core::kSearchMainWindowClass;
  options.caption = core::kSearchMainWindowCaption;
  options.proc = [this](const winmsg::Message& message) -> intptr_t {
    // This window exists for messages from other programs and handles WM_CLOSE alone; the default
    // procedure answers the rest.
    if (message.msg != winmsg::WM_CLOSE) return winmsg::DefWindowProc(message);
    // The launcher closes the program this way after an accepted close request.
    forms::RunHandler(this, "Form_QueryUnload", [this] {
      // A close that arrives when the form is no longer loaded does nothing. The mode vbAppWindows
      // matters too: Form_QueryUnload holds back only vbFormControlMenu, so the launcher's close
      // is not refused there.
      if (IsLoaded()) RunUnload(forms::vbAppWindows);
    });
    return 0;
  };
  options.actions = winmsg::qt::WidgetActions(this);
  // A handle of 0 is treated as no window: Form_Load then attaches no hook and the destructor has
  // nothing to destroy.
  session_handle_ = winmsg::RegisterWindow(std::move(options));
  g_main_window = this;
}

SearchMenu::~SearchMenu() {
  // The hook goes before the window it is attached to.
  oUM.reset();
  if (session_handle_ != 0) winmsg::DestroyWindow(session_handle_);
  // The pointer is left alone if another SearchMenu has taken it over since.
  if (g_main_window == this) g_main_window = nullptr;
}

forms::Menu& SearchMenu::Item(std::string_view name) const {
  auto* menu = dynamic_cast<forms::Menu*>(FindControl(name));
  // Throws for an unknown name and also for a control that is not a menu, so callers can use the
  // reference without a test.
  if (menu == nullptr) throw std::logic_error("SearchMenu has no menu item " + std::string(name));
  return *menu;
}

std::span<const CommandForm> SearchMenu::CommandForms() { return kCommandForms; }

std::string_view SearchMenu::FormOfCommand(std::string_view name) {
  for (const CommandForm& command : kCommandForms)
    if (core::SameText(command.item, name)) return command.form;
  return {};
}

void SearchMenu::SetCommandEnabled(std::string_view name, bool enabled) {
  const std::string_view form = FormOfCommand(name);
  // A name outside the command table, such as finish, has an empty form name and follows enabled
  // alone. A search command also needs its form to be available, so passing true can still leave
  // it disabled.
  Item(name).SetEnabled(enabled && (form.empty() || FormAvailable(form)));
}

// ---- Load, activation, close --------------------------------------------------

void SearchMenu::Form_Load() {
  FocusHooks().HookForm(*this);
  oUM = std::make_unique<winmsg::MessageHook>();
  oUM->WatchMessages({winmsg::USER_MSG_CLOSE, winmsg::USER_MSG_SHOW, winmsg::USER_MSG_HIDE,
                      winmsg::USER_MSG_PREPARE_TO_EXIT, winmsg::USER_MSG_RELEASE_HANDLE,
                      winmsg::USER_MSG_FORM_POSITION});
  oUM->OnUserMsg([this](winmsg::MessageHook::Event& event) {
    forms::RunHandler(this, "oUM_UserMsg", [&] { oUM_UserMsg(event); });
  });
  // The hook listens on the session window registered in the constructor, not on the Qt window, so
  // the constructor has to run first.
  if (session_handle_ != 0) oUM->AttachToWindow(session_handle_);
  reports::InitPrintSettings();
}

void SearchMenu::Form_Activate() {
  // The list of switches may be empty, so that is tested before its first element is read. Only an
  // "N" there hides the To Do item; with no switches it shows.
  const bool hidden = !core::CodeSwitches2.empty() && core::SameText(core::CodeSwitches2[0], "N");
  Item("todo1").SetVisible(!hidden);
  // This only ever disables, so activating the window does not turn the item back on after
  // something else has turned it off.
  if (!FormAvailable("ToDo")) Item("todo1").SetEnabled(false);
}

void SearchMenu::Form_QueryUnload(int& Cancel, int UnloadMode) {
  // A disabled Exit item is taken as the sign of a word search still running. Setting Cancel to a
  // value other than 0 keeps the window open.
  if (UnloadMode == forms::vbFormControlMenu && !Item("finish").Enabled()) {
    Cancel = -1;
    core::ShowMessage("Word search is still in progress", forms::vbOKOnly, "");
  }
}

void SearchMenu::Form_Unload(int& /*Cancel*/) {
  FocusHooks().UnHookForm(*this);
  // The hook is dropped before the child forms unload and terminate closes the database, so
  // launcher messages no longer reach oUM_UserMsg during the shutdown.
  oUM.reset();
  UnloadChildForms();
  terminate();
  QuitProgram();
}

void SearchMenu::oUM_UserMsg(winmsg::MessageHook::Event& event) {
  switch (event.msg) {
    case winmsg::USER_MSG_CLOSE:
      // Closes the child forms only; the main window stays, and the program goes on running.
      UnloadChildForms();
      event.handled = -1;
      event.result = -1;
      break;
    case winmsg::USER_MSG_SHOW:
      Window()->show();
      event.handled = -1;
      event.result = -1;
      break;
    case winmsg::USER_MSG_HIDE:
      Window()->hide();
      event.handled = -1;
      event.result = -1;
      break;
    case winmsg::USER_MSG_PREPARE_TO_EXIT:
      event.handled = -1;
      // The answer is 0 until the last step of init and -1 after it, so a launcher that asks
      // during start-up does not get a yes.
      event.result = core::StartupComplete;
      break;
    case winmsg::USER_MSG_FORM_POSITION:
      core::ReadFormPosition(*this);
      event.handled = -1;
      event.result = -1;
      break;
    // USER_MSG_RELEASE_HANDLE is watched but has no case above, so it goes on with handled and
    // result as they arrived.
    default:
      break;
  }
  // Runs after the cases as well, and is given the handled and result values they have just set.
  HandleLauncherMessage(event.msg, event.wParam, event.lParam, event.handled, event.result);
}

// ---- Search commands --------------------------------------------------------------

void SearchMenu::OpenSearchWindow(const OpenSteps& steps) {
  if (steps.hourglass) core::ShowHourglass(*this);
  auto body = [&] {
    // The connection and search kind are shared variables, so they are set before the form loads
    // and its load code finds the new values.
    if (steps.sets_connection) NextFormConnection = core::MainConnection;
    if (steps.search_kind) core::SearchKind = *steps.search_kind;
    forms::Form* form = LoadedForm(steps.form);
    if (steps.explicit_load && form == nullptr) {
      if (steps.trace_name) core::TraceMsg(std::string("Before Load ") + steps.trace_name);
      form = &LoadForm(steps.form);
      if (steps.trace_name) core::TraceMsg(std::string("After Load ") + steps.trace_name);
    }
    // Reached without a form only when explicit_load is false and the form was not loaded before.
    if (form == nullptr) form = &LoadForm(steps.form);
    // Only forms that implement AcceptsMdiParent are given this window, and they get it before
    // they show.
    if (auto* list = dynamic_cast<AcceptsMdiParent*>(form)) list->setMDIParent(*this);
    form->Show();
    if (steps.restore) form->SetWindowState(forms::vbNormal);
    if (steps.front) form->BringToFront();
    if (steps.focus_control != nullptr)
      if (forms::Control* control = form->FindControl(steps.focus_control)) control->SetFocus();
  };
  // A row without a procedure name lets its exception go on to the caller of the click handler.
  // The others report it here under that name.
  if (steps.procedure == nullptr) {
    body();
  } else {
    try {
      body();
    } catch (const std::exception& error) {
      // The pointer is reset before the report, so the message does not wait under an hourglass.
      core::ShowDefaultPointer(*this);
      core::ReportRunTimeError(steps.module, steps.procedure, ErrorInfo(error));
      return;
    }
  }
  if (steps.hourglass) core::ShowDefaultPointer(*this);
}

void SearchMenu::FileNo_Click() {
  // The values follow the field order of OpenSteps. Here SearchKind becomes 1, the connection is
  // set, and FileNumberList is loaded if needed, shown, returned to normal size and brought to the
  // front. No control gets the focus, errors are reported as FileNo_Click, the hourglass shows
  // meanwhile and no load is traced.
  OpenSearchWindow({"FileNumberList", 1, true, true, true, true, nullptr, "FileNo_Click", true, nullptr});
}
void SearchMenu::filetext_Click() {
  OpenSearchWindow({"sdk0", 1, true, true, true, false, nullptr, "filetext_Click", true, "sdk0"});
}
void SearchMenu::Filephrase_Click() {
  OpenSearchWindow({"pdk0", 1, true, true, true, false, nullptr, "Filephrase_Click", true, nullptr});
}
void SearchMenu::filetitle_Click() {
  OpenSearchWindow({"stl0", 1, true, false, true, false, nullptr, "filetitle_Click", true, nullptr});
}
void SearchMenu::OldSerNo_Click() {
  OpenSearchWindow({"FileOldSerList", 1, true, true, true, false, "file_no", "OldSerNo_Click", true, nullptr});
}
void SearchMenu::regno_Click() {
  // The extra last value replaces the default module name, so errors are reported under
  // "SearchMenu" rather than "Search Menu".
  OpenSearchWindow({"DocNumberList", 2, true, false, true, false, "regno", "regno_Click", true, nullptr, "SearchMenu"});
}
void SearchMenu::doctext_Click() {
  OpenSearchWindow({"sak0", 2, true, true, true, false, nullptr, "doctext_Click", true, nullptr});
}
void SearchMenu::docphrase_Click() {
  OpenSearchWindow({"pak0", 2, true, true, true, false, nullptr, "docphrase_Click", true, nullptr});
}
void SearchMenu::docAddressees_Click() {
  // nullopt leaves SearchKind as the command before it set it.
  OpenSearchWindow({"frmAddresseeSearch", std::nullopt, true, false, true, true, nullptr, nullptr, true, nullptr});
}
void SearchMenu::attname_Click() {
  OpenSearchWindow({"frmAttSearch", 3, false, false, false, false, nullptr, nullptr, false, nullptr});
}
void SearchMenu::doctarq_Click() {
  OpenSearchWindow({"frmSearch", 3, true, false, false, false, nullptr, nullptr, false, nullptr});
}
void SearchMenu::fileBoxNumber_Click() {
  OpenSearchWindow({"BoxNumberList", 4, true, false, true, true, nullptr, "fileBoxNumber_Click", true, nullptr});
}
void SearchMenu::boxtext_Click() {
  OpenSearchWindow({"sboc", 4, true, true, true, false, nullptr, "boxtext_Click", true, "SBOC"});
}
void SearchMenu::boxphrase_Click() {
  OpenSearchWindow({"PBK0", 4, true, true, true, false, nullptr, "boxphrase_Click", true, nullptr});
}
void SearchMenu::SpaceNumber_Click() {
  OpenSearchWindow({"SpaceList", 5, true, true, true, false, nullptr, "SpaceNumber_Click", true, nullptr});
}
void SearchMenu::FreeSpace_Click() {
  OpenSearchWindow({"FreeSpce", 5, true, true, true, false, nullptr, "FreeSpace_Click", true, nullptr});
}
void SearchMenu::global_Click() {
  OpenSearchWindow({"GlobalSearch", 6, false, false, true, false, nullptr, "global_Click", true, nullptr});
}

void SearchMenu::todo1_Click() {
  core::ShowHourglass(*this);
  try {
    NextFormConnection = core::MainConnection;
    core::SearchKind = 7;
    if (ToDoLoading == 0) LoadForm("ToDo").Show();
  } catch (const std::exception& error) {
    core::ShowDefaultPointer(*this);
    core::ReportRunTimeError(kModule, "todo1_Click", ErrorInfo(error));
    return;
  }
  core::ShowDefaultPointer(*this);
}

void SearchMenu::extends_Click() { OpenExtendedSearch(false); }
void SearchMenu::extendeddocs_Click() { OpenExtendedSearch(true); }

// One extended search form serves both record kinds; only one variant may be open.
void SearchMenu::OpenExtendedSearch(bool documents) {
  const std::string own_caption = documents ? "Document Extended Metadata Search" : "File Extended Metadata Search";
  const std::string other_caption = documents ? "File Extended Metadata Search" : "Document Extended Metadata Search";
  try {
    // The key is set before the load, so the form's load code can already tell which record kind
    // is wanted.
    ExtendedSearchKey = documents ? "C11" : "C10";
    NextFormConnection = core::MainConnection;
    forms::Form& form = LoadForm("frmextsearch");
    // The caption set below marks which variant is open. With the file variant open, a click for
    // documents sets the key to C11, finds the file caption here, shows the message and puts the
    // key back to C10 for the window that stays.
    if (form.Caption() == other_caption) {
      core::ShowMessage("Please close the '" + other_caption + "' window before continuing.", forms::vbInformation,
                        Caption());
      ExtendedSearchKey = documents ? "C10" : "C11";
      return;
    }
    core::ShowHourglass(*this);
    form.SetCaption(own_caption);
    form.Show();
    form.SetWindowState(forms::vbNormal);
    form.BringToFront();
    core::ShowDefaultPointer(*this);
  } catch (const std::exception& error) {
    core::ShowDefaultPointer(*this);
    core::ReportRunTimeError(kModule, documents ? " Doc Extended Metadata search" : "Extended Metadata search",
                             ErrorInfo(error));
  }
}

// ---- Exit, Windows and Help ---------------------------------------------------------

void SearchMenu::finish_Click() {
  // The same order as in Form_Unload, but started from the menu without unloading this window
  // first.
  UnloadChildForms();
  terminate();
  QuitProgram();
}

void SearchMenu::windowsmnu_Click() {
  // The main window counts as one, so fewer than 2 means that no child form is open.
  const int count = forms::Forms().Count();
  const char* arranging[] = {"close_all", "minim", "tileHorizontal", "tileVertical", "cascad", "arrangeIcons"};
  if (count < 2) {
    for (const char* name : arranging) Item(name).SetEnabled(false);
  } else {
    for (const char* name : {"close_all", "tileHorizontal", "tileVertical", "cascad"}) Item(name).SetEnabled(true);
    bool any_minimised = false, any_to_minimise = false;
    // With one child minimised and another at normal size, both flags become true and both items
    // are enabled.
    for (forms::Form* form : forms::Forms()) {
      if (form->WindowState() == forms::vbMinimized) any_minimised = true;
      if (!IsMainTag(*form) && form->WindowState() != forms::vbMinimized) any_to_minimise = true;
    }
    Item("arrangeIcons").SetEnabled(any_minimised);
    Item("minim").SetEnabled(any_to_minimise);
  }
  // The window list: the captions of the child windows below the items.
  QMenu* menu = Item("windowsmnu").SubMenu();
  // The entries from the last opening carry the windowList property; the fixed items do not and
  // stay. actions() returns a copy, so removing entries does not disturb the loop, and deleteLater
  // puts off the deletion until control is back in the event loop.
  for (QAction* action : menu->actions())
    if (action->property("windowList").toBool()) {
      menu->removeAction(action);
      action->deleteLater();
    }
  const QList<QMdiSubWindow*> children = Area()->subWindowList();
  if (children.isEmpty()) return;
  QAction* separator = menu->addSeparator();
  separator->setProperty("windowList", true);
  int number = 1;
  for (QMdiSubWindow* child : children) {
    // Hidden children use up no number: of three windows with the second hidden, the entries are
    // numbered 1 and 2. The ampersand makes the digit after it the access key.
    if (!child->isVisible()) continue;
    QAction* entry = menu->addAction(QString("&%1 %2").arg(number++).arg(child->windowTitle()));
    entry->setProperty("windowList", true);
    entry->setCheckable(true);
    entry->setChecked(child == Area()->activeSubWindow());
    QObject::connect(entry, &QAction::triggered, Area(), [this, child] {
      forms::RunHandler(this, "windowsmnu_Click", [this, child] { Area()->setActiveSubWindow(child); });
    });
  }
}

void SearchMenu::ArrangeChildren(int arrangement) {
  // Minimised children are restored first, so that Arrange places them with the others. An entry
  // of the list can be null.
  for (auto& form : LoadedForms())
    if (form != nullptr && !IsMainTag(*form) && form->WindowState() == forms::vbMinimized)
      form->SetWindowState(forms::vbNormal);
  Arrange(arrangement);
}

void SearchMenu::cascad_Click() {
  // EndProgramOnFailure is not used here because this command shows the error text before it ends
  // the program.
  try {
    ArrangeChildren(forms::vbCascade);
    SetCascadeOrigin();
  } catch (const std::exception& error) {
    core::ShowMessage(error.what(), forms::vbOKOnly, "");
    terminate();
    QuitProgram();
  }
}

void SearchMenu::tileHorizontal_Click() {
  EndProgramOnFailure([this] { ArrangeChildren(forms::vbTileHorizontal); });
}

void SearchMenu::tileVertical_Click() {
  EndProgramOnFailure([this] { ArrangeChildren(forms::vbTileVertical); });
}

// Calls Arrange directly, since ArrangeChildren would first restore the very windows whose icons
// are to be arranged.
void SearchMenu::arrangeIcons_Click() { Arrange(forms::vbArrangeIcons); }

void SearchMenu::close_all_Click() {
  EndProgramOnFailure(UnloadChildForms);
}

void SearchMenu::minim_Click() {
  EndProgramOnFailure([this] {
    core::ShowHourglass(*this);
    auto minimise = [](forms::Form& form) {
      if (IsMainTag(form) || form.WindowState() == forms::vbMinimized) return;
      const Qt::WindowFlags flags = form.Window()->windowFlags();
      // Both hints are required: a window without a system menu or without a minimise button is
      // left as it is.
      if (!(flags & Qt::WindowSystemMenuHint) || !(flags & Qt::WindowMinimizeButtonHint)) return;
      form.SetWindowState(forms::vbMinimized);
    };
    auto loaded = LoadedForms();
    // Two passes run over the same list. With three entries the first visits 1 and 2, the second
    // 2, 1 and 0. A form minimised in the first pass is skipped in the second, which thus reaches
    // entry 0 and those still open.
    for (size_t i = 1; i < loaded.size(); ++i)
      if (loaded[i] != nullptr) minimise(*loaded[i]);
    for (size_t i = loaded.size(); i-- > 0;)
      if (loaded[i] != nullptr) minimise(*loaded[i]);
    core::ShowDefaultPointer(*this);
  });
}

void SearchMenu::helpcontents_Click() {
  std::string file;
  // The topic is the help context set in the constructor, passed as decimal text.
  core::DisplayHelp(session_handle_, forms::HELP_CONTEXT, std::to_string(HelpContextID()), file);
}

void SearchMenu::helpsearch_Click() {
  std::string file;
  core::DisplayHelp(session_handle_, forms::HELP_PARTIALKEY, "", file);
}

}  // namespace brev::app
