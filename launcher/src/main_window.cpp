// Brevwin, the launcher's main window.
#include "launcher/main_window.h"

#include <cstdio>
#include <QEvent>

#include <chrono>
#include <thread>

#include "core/colours.h"
#include "core/configuration.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_windows.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/event_dispatch.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "launcher/calendar_form.h"
#include "launcher/colours_form.h"
#include "launcher/dud_watch.h"
#include "launcher/help_files.h"
#include "launcher/launcher_files.h"
#include "launcher/launcher_state.h"
#include "launcher/module_supervisor.h"
#include "launcher/pick_commands.h"
#include "launcher/screen_dumps.h"
#include "launcher/session_values.h"
#include "launcher/sign_on_forms.h"
#include "launcher/sign_on_rules.h"
#include "launcher/sound_preferences_form.h"
#include "launcher/sounds.h"
#include "launcher/splash_form.h"
#include "winmsg/messages.h"
#include "winmsg/qt_event_loop.h"

namespace brev::launcher {

namespace {

constexpr int kButtonWidth = 885;
constexpr int kButtonHeight = 780;
// Holds the header row of 300 twips and a page of 885, in which the buttons take 780.
constexpr int kTabHeight = 1185;
constexpr int kMenuBarPixels = 20;
constexpr int kTwipsPerPixel = 15;
constexpr int kCaptionTwips = 345;  // caption and borders of the window without client area

// One tab with its submenu. first and last are module numbers, both included, and the four ranges
// cover 0 to 27 without a gap. key looks up the tab's colour in FieldColours.
struct GroupInfo {
  const char* caption;
  const char* key;
  const char* menu_name;
  const char* menu_caption;
  int first, last;
};
constexpr GroupInfo kGroups[4] = {
    {"Active", "ACTIVE", "FunctionArr", "&Active", 0, 9},
    {"Inactive", "INACTIVE", "InactiveArr", "&Inactive", 10, 12},
    {"Workflow", "WORKFLOW", "WFArr", "&WorkFlow", 13, 15},
    {"Admin", "ADMINISTRATION", "AdminArr", "A&dmin", 16, 27},
};

// The position in kButtons is the module number, which also indexes Toolbar, ModuleEntry, the
// access switches and the button pictures. Moving a row changes what all of these refer to.
struct ButtonInfo {
  const char* caption;
  const char* tag;
  const char* entry;
};
// clang-format off
constexpr ButtonInfo kButtons[kModuleCount] = {
    {"Search", "Searchkey", "&Search"}, {"Pick List", "Picklistkey", "&Picking List"},
    {"Reporting", "Reportingkey", "&Reporting"}, {"Writer", "Writerkey", "R&eport Writer"},
    {"Resubmit", "Resubmitkey", "Res&ubmit"}, {"File Mov", "Filemovekey", "&File Movements"},
    {"Doc Mov", "Docmovekey", "&Loose Document Movements"}, {"Barcode", "Barcodekey", "Portable &Barcode"},
    {"Doc Maint", "Docmaintkey", "Document Mai&ntenance"}, {"File Maint", "Filemaintkey", "File &Maintenance"},
    {"Box Maint", "Boxmaintkey", "&Box Maintenance"}, {"Box Move", "Boxmovekey", "Box &Movements"},
    {"Retention", "Retentionkey", "&Retention"}, {"Action", "Actionskey", "&Actions"},
    {"Letters", "Letterskey", "&Letters"}, {"Define", "Definekey", "&Define Letter"},
    {"Codes", "Codeskey", "&Codes"}, {"Indexing", "Indexingkey", "&Indexing"}, {"Users", "Securitykey", "&Users"},
    {"Database", "Databasekey", "&Database"}, {"Purge", "Purgekey", "&Purge"}, {"Audit", "Auditkey", "&Audit"},
    {"Labels", "Labelskey", "&Labels"}, {"Thesaurus", "Thesauruskey", "&Thesaurus"},
    {"File Num", "Filenumkey", "&File Numbering"}, {"Doc Num", "Docnumkey", "Doc &Numbering"},
    {"Config", "Configkey", "Confi&guration"}, {"CD Writer", "CDWriterkey", "CD&Writer"},
};
// clang-format on

int GroupIndex(int module) {
  // Module 14 lies in 13 to 15 and gives group 2. A number outside the ranges falls back to group
  // 0.
  for (int g = 0; g < 4; ++g)
    if (module >= kGroups[g].first && module <= kGroups[g].last) return g;
  return 0;
}

// A module beyond the end of the switch list counts as not allowed.
bool Allowed(int module) {
  return module < static_cast<int>(core::CodeSwitches1.size()) && core::SameText(core::CodeSwitches1[module], "Y");
}

Brevwin*& Instance() {
  static Brevwin* instance = nullptr;
  return instance;
}

// Gives no value if the entry is missing or does not start with a number. Fractions are rounded,
// so "12.6" gives 13, and text after the number is ignored.
std::optional<int32_t> ReadNumber(const char* name) {
  const auto text = ReadValue(name);
  if (!text) return std::nullopt;
  try {
    return static_cast<int32_t>(std::lround(std::stod(core::Trim(*text))));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

constexpr int kHeaderHeight = 300;

// Tabs are numbered from 1 for callers, while headers_ and pages_ count from 0; selected_ is 0
// until the first tab is added. Changes to width, visibility or selection go through Arrange,
// which places everything anew.
TabStrip::TabStrip(int height) : height_(height) {}

void TabStrip::AddTab(forms::CommandButton* header, forms::Frame* page, const std::string& caption) {
  const int index = TabCount();
  header->SetCaption(caption);
  header->Click.Connect([this, index] {
    // OnUserSelect runs only for a click on a tab other than the current one, and before the
    // selection moves. Selecting a tab from code skips it and raises only OnChange.
    if (index + 1 != selected_ && OnUserSelect) OnUserSelect(index + 1);
    SetSelectedTab(index + 1);
  });
  page->SetCaption("");
  headers_.push_back(header);
  pages_.push_back(page);
  // The first tab becomes the selected one without raising OnChange.
  if (selected_ == 0) selected_ = 1;
  Arrange();
}

// A tab number outside 1 to TabCount() makes at() throw, here and in the other calls that take a
// tab; SetSelectedTab ignores such a number instead.
forms::Container& TabStrip::Page(int tab) { return *pages_.at(tab - 1); }
bool TabStrip::TabVisible(int tab) const { return headers_.at(tab - 1)->Visible(); }
bool TabStrip::TabEnabled(int tab) const { return headers_.at(tab - 1)->Enabled(); }

void TabStrip::SetTabVisible(int tab, bool visible) {
  headers_.at(tab - 1)->SetVisible(visible);
  Arrange();
}

void TabStrip::SetTabEnabled(int tab, bool enabled) {
  headers_.at(tab - 1)->SetEnabled(enabled);
  pages_.at(tab - 1)->SetEnabled(enabled);
}

void TabStrip::SetSelectedTab(int tab) {
  if (tab < 1 || tab > TabCount()) return;
  const bool changed = tab != selected_;
  selected_ = tab;
  Arrange();
  // Selecting the current tab again lays out the strip but raises no event.
  if (changed && OnChange) OnChange();
}

void TabStrip::SetWidth(int twips) {
  width_ = twips;
  Arrange();
}

void TabStrip::SetTabColour(int tab, forms::Colour colour) {
  headers_.at(tab - 1)->SetBackColor(colour);
  pages_.at(tab - 1)->SetBackColor(colour);
}

// A hidden header takes up no room: with tab 2 hidden, tabs 1, 3 and 4 stand at 0, 1200 and 2400.
// Only the selected page is shown, even if its own header is hidden.
void TabStrip::Arrange() {
  int left = 0;
  for (int i = 0; i < TabCount(); ++i) {
    headers_[i]->Move(left, 0, 1200, kHeaderHeight);
    if (headers_[i]->Visible()) left += 1200;
    pages_[i]->Move(0, kHeaderHeight, width_, height_ - kHeaderHeight);
    pages_[i]->SetVisible(i + 1 == selected_);
  }
}

// Keeps one main window at a time: a loaded one is reused, and a new one is made only when there
// is none or it has been unloaded.
Brevwin& LoadBrevwin() {
  if (!Instance() || !Instance()->IsLoaded()) Instance() = &forms::Load<Brevwin>();
  return *Instance();
}

Brevwin* LoadedBrevwin() { return Instance() && Instance()->IsLoaded() ? Instance() : nullptr; }

Brevwin::Brevwin() : Form("Brevwin") {
  SetCaption("Brevant for Windows");
  SetBorderStyle(1);
  SetMaxButton(false);
  // The height is 1185 for the strip, 345 for caption and borders and 300 for the menu bar, 1830
  // twips in all.
  Move(0, 0, 15360, kTabHeight + kCaptionTwips + kMenuBarPixels * kTwipsPerPixel);

  SSActiveTabs1 = std::make_unique<TabStrip>(kTabHeight);
  for (int g = 0; g < 4; ++g)
    SSActiveTabs1->AddTab(Add<forms::CommandButton>("TabHeader", forms::Member(g)),
                          Add<forms::Frame>("TabPage", forms::Member(g)), kGroups[g].caption);
  for (int i = 0; i < kModuleCount; ++i) {
    const int g = GroupIndex(i);
    auto* button = Add<forms::CommandButton>("Toolbar", forms::Member(i, &SSActiveTabs1->Page(g + 1)));
    button->SetCaption(kButtons[i].caption);
    button->SetTag(kButtons[i].tag);
    // Buttons are placed by their position within the group: module 11 is second in the group that
    // starts at 10 and stands at 885.
    button->Move((i - kGroups[g].first) * kButtonWidth, 0, kButtonWidth, kButtonHeight);
    button->Click.Connect([this, i] { Toolbar_Click(i); });
    button->MouseEnter.Connect([this, i] { Toolbar_MouseEnter(i); });
    button->MouseLeave.Connect([this, i] { Toolbar_MouseLeave(i); });
    button->MouseDown.Connect([this, i](int Button, int, int, int) { Toolbar_MouseDown(i, Button); });
    Toolbar[i] = button;
  }

  auto* file = AddMenu("mnuFile", "&File");
  auto* preferences = AddMenu("mnuPreferences", "Preferences", file);
  mnuColours = AddMenu("mnuColours", "C&olors", preferences);
  mnuSounds = AddMenu("mnuSounds", "&Sounds", preferences);
  AddMenu("mnuFileSep", "-", file);
  OnExit = AddMenu("OnExit", "E&xit", file);
  mnuFunction = AddMenu("mnuFunction", "Fu&nction");
  for (int g = 0; g < 4; ++g) {
    GroupMenu[g] = AddMenu(std::string("mnu") + kGroups[g].menu_name, kGroups[g].menu_caption, mnuFunction);
    for (int i = kGroups[g].first; i <= kGroups[g].last; ++i) {
      // The menu numbers its entries within the group, while ModuleEntry uses the module number:
      // module 17 is entry 1 of the Admin menu, which starts at 16.
      ModuleEntry[i] = AddMenu(kGroups[g].menu_name, kButtons[i].entry, GroupMenu[g], i - kGroups[g].first);
      ModuleEntry[i]->Click.Connect([this, i] { ModuleEntry_Click(i); });
    }
  }
  auto* signon = AddMenu("mnuSignon", "&Signon");
  OnSignon = AddMenu("OnSignon", "Sign&on as another user", signon);
  OnChangePassword = AddMenu("OnChangePassword", "Change &Password", signon);
  OnChangeDatabase = AddMenu("OnChangeDatabase", "&Change Database", signon);
  Calendar = AddMenu("Calendar", "&Calendar");
  mnuPick = AddMenu("mnuPick", "&Pick");
  PickFile = AddMenu("PickFile", "&File", mnuPick);
  PickDoc = AddMenu("PickDoc", "&Document", mnuPick);
  PickBox = AddMenu("PickBox", "&Box", mnuPick);
  auto* help = mnuHelp = AddMenu("mnuHelp", "&Help");
  OnContents = AddMenu("OnContents", "&Contents", help);
  OnSearchForHelp = AddMenu("OnSearchForHelp", "&Search for help on...", help);
  OnAbout = AddMenu("OnAbout", "&About...", help);
  separator1 = AddMenu("separator1", "-", help);
  separator1->SetVisible(false);
  // The first help entry exists from the start but is hidden; LoadHelpFiles fills it and adds more
  // behind it when needed.
  HelpFiles.push_back(AddMenu("HelpFiles", "", help, 0));
  HelpFiles[0]->SetVisible(false);
  HelpFiles[0]->Click.Connect([this] { HelpFiles_Click(0); });
  mnuTrace = AddMenu("mnuTrace", "&Trace");
  EmailDump = AddMenu("EmailDump", "&E-mail");
  ScreenDump = AddMenu("ScreenDump", "&Screen Dump", EmailDump);
  WindowDump = AddMenu("WindowDump", "&Form dump", EmailDump);
  mnuEmailDocument = AddMenu("mnuEmailDocument", "&Document Profile and Attachments", EmailDump);

  Timer1 = Add<forms::Timer>("Timer1");
  Timer1->SetInterval(20000);
  Timer1->Elapsed.Connect([this] { Timer1_Timer(); });
  // A restarted records server has dropped the sign-on lock: taken again
  // within this interval of its return.
  SignOnLockTimer = Add<forms::Timer>("SignOnLockTimer");
  SignOnLockTimer->SetInterval(1000);
  SignOnLockTimer->Elapsed.Connect([] { KeepPickingListLock(); });
  SoundDelayTimer = Add<forms::Timer>("SoundDelayTimer");
  // Stays off until the pointer enters a button, and runs for one delay at a time.
  SoundDelayTimer->SetEnabled(false);
  SoundDelayTimer->SetInterval(900);
  SoundDelayTimer->Elapsed.Connect([this] { SoundDelayTimer_Timer(); });

  OnSignon->Click.Connect([this] { OnSignon_Click(); });
  OnChangePassword->Click.Connect([this] { OnChangePassword_Click(); });
  OnChangeDatabase->Click.Connect([this] { OnChangeDatabase_Click(); });
  OnExit->Click.Connect([this] { OnExit_Click(); });
  OnAbout->Click.Connect([this] { OnAbout_Click(); });
  OnContents->Click.Connect([] { core::ShowHelpFile(ReadValue("HELPFILE").value_or(""), forms::HELP_CONTEXT, "1"); });
  OnSearchForHelp->Click.Connect(
      [] { core::ShowHelpFile(ReadValue("HELPFILE").value_or(""), forms::HELP_PARTIALKEY, ""); });
  mnuColours->Click.Connect([this] { mnuColours_Click(); });
  mnuEmailDocument->Click.Connect([this] { mnuEmailDocument_Click(); });
  ScreenDump->Click.Connect([this] { ScreenDump_Click(); });
  WindowDump->Click.Connect([this] { WindowDump_Click(); });
  Calendar->Click.Connect([] { ShowCalendar(); });
  mnuSounds->Click.Connect([] { EditSoundPreferences(); });
  PickFile->Click.Connect([this] { PickFileCommand(*this, *mnuPick); });
  PickDoc->Click.Connect([this] { PickDocumentCommand(*this, *mnuPick); });
  PickBox->Click.Connect([this] { PickBoxCommand(*this, *mnuPick); });
  SSActiveTabs1->OnChange = [this] { SSActiveTabs1_Click(); };
  SSActiveTabs1->OnUserSelect = [this](int tab) { SSActiveTabs1_UserSelect(tab); };
}

// Takes back the pointers to this window held elsewhere. The message hook goes before the window
// it is attached to, and Instance and the module view are cleared only if they still mean this
// window.
Brevwin::~Brevwin() {
  Sounds().SetMMControl(nullptr);
  oUM.reset();
  if (session_handle_ != 0) winmsg::DestroyWindow(session_handle_);
  if (Instance() == this) Instance() = nullptr;
  if (CurrentModuleView() == this) SetModuleView(nullptr);
}

// Registers the window and its message hook first, then prepares the module table, the position
// and the handle that is written for others to find. The menus and tabs are shaped after that, and
// MainWindowLoaded is set last.
void Brevwin::Form_Load() {
  // The window the modules know the launcher by, in the session's window list.
  winmsg::WindowOptions options;
  options.class_name = "Brevwin";
  options.caption = Caption();
  options.actions = winmsg::qt::WidgetActions(this);
  session_handle_ = winmsg::RegisterWindow(std::move(options));
  oUM = std::make_unique<winmsg::MessageHook>();
  oUM->WatchMessages({winmsg::USER_MSG_CLOSE, winmsg::USER_MSG_1134, winmsg::USER_MSG_PREPARE_TO_EXIT,
                      winmsg::WM_PAINT, winmsg::WM_SETTINGCHANGE});
  oUM->OnUserMsg([this](winmsg::MessageHook::Event& event) {
    forms::RunHandler(this, "oUM_UserMsg", [&] { HandleModuleMessage(event); });
  });
  // Without a registered window there is nothing to attach to, and the form loads without module
  // messages.
  if (session_handle_ != 0) oUM->AttachToWindow(session_handle_);
  toolbar_guard_ = false;
  core::TraceMsg("Brevwin Load Start");
  if (QueryLauncherMode)
    for (int tab = 2; tab <= 4; ++tab) SSActiveTabs1->SetTabVisible(tab, false);
  InitModuleTable();
  SetModuleView(this);
  // Blanks each module's handle entry, so that none left from before can pass for a running
  // module.
  for (const Module& module : ModuleTable) WriteValue(module.handle_value.c_str(), " ");
  frame_height_ = kCaptionTwips;
  RepositionToWorkspace();
  Sounds().SetMMControl(&MMControl1);
  modules_hidden_ = false;
  if (WriteHandle("hWndBREVWIN", session_handle_) != 0) core::ShowMessage("IPC_WRITE error", forms::vbOKOnly, "");
  core::TraceMsg("Before db_io_setMainHwnd");
  core::db_io_setMainHwnd(ConnectionHandle, session_handle_);
  core::TraceMsg("BREVWIN: hWndBREVWIN = " + std::to_string(session_handle_));
  ConfigBrevwin();
  LoadHelpFiles();
  core::TraceMsg("Before db_io_installHook");
  core::db_io_installHook(1);
  core::TraceMsg("After db_io_installHook");
  // Also gives each button its first picture, the grey one.
  for (int i = 0; i < kModuleCount; ++i) SetButtonMarked(i, false);
  SetColours();
  MainWindowLoaded = true;
}

// The database is selected again from the session values on each activation, before kVit is opened
// in it. DudSwitch starts at "N", so the timer checks the module only if both tests here succeed.
void Brevwin::Form_Activate() {
  DudSwitch = "N";
  std::string prefix, directory;
  core::ipcReadString("DB_PREFIX", prefix);
  core::ipcReadString("DATABASEDIR", directory);
  SelectDatabase(directory, prefix);
  core::db_io_open(kVit, "");
  if (IsDudInstalled() && ReadDudUser()) DudSwitch = "Y";
}

void Brevwin::ConfigBrevwin() {
  // A failure ends the shaping; what was set keeps its new state.
  try {
    ShapeForUser();
  } catch (const std::exception& error) {
    core::ShowMessage(std::string("Error in ConfigBrevwin- ") + error.what(), forms::vbOKOnly, "");
  }
}

// Fits tabs, menus and buttons to the user's switches. It runs again after a new sign-on or a
// change of database, so it must show again what an earlier user was denied as well as hide
// things. In query mode only Search is left.
void Brevwin::ShapeForUser() {
  core::TraceMsg("ConfigBrevwin Start");
  for (int tab = 1; tab <= 4; ++tab) SSActiveTabs1->SetTabVisible(tab, true);
  if (QueryLauncherMode) {
    GroupMenu[0]->SetVisible(true);
    ModuleEntry[0]->SetVisible(true);
    Toolbar[0]->SetVisible(true);
    Toolbar[0]->SetLeft(0);
    for (int tab = 2; tab <= 4; ++tab) {
      SSActiveTabs1->SetTabVisible(tab, false);
      GroupMenu[tab - 1]->SetVisible(false);
    }
    for (int i = 1; i <= 9; ++i) {
      ModuleEntry[i]->SetVisible(false);
      Toolbar[i]->SetVisible(false);
    }
    mnuPick->SetVisible(false);
    core::TraceMsg("ConfigBrevwin End");
    return;
  }
  int first_shown_tab = 0;
  for (int g = 0; g < 4; ++g) {
    const GroupInfo& group = kGroups[g];
    const int tab = g + 1;
    bool any = false;
    int position = 0;
    if (g == 0) {
      GroupMenu[0]->SetVisible(true);
      ModuleEntry[0]->SetVisible(true);
    }
    for (int i = group.first; i <= group.last; ++i) {
      // Allowed buttons close up to the left: if only modules 0 and 2 of the first group are
      // allowed, they stand at 0 and 885.
      if (Allowed(i)) {
        Toolbar[i]->SetLeft(position * kButtonWidth);
        Toolbar[i]->SetVisible(true);
        ModuleEntry[i]->SetVisible(true);
        ++position;
        any = true;
      } else {
        Toolbar[i]->SetVisible(false);
        if (i != group.first) ModuleEntry[i]->SetVisible(false);
      }
    }
    if (any) {
      // The first entry keeps the submenu from being empty unless its switch says "N".
      if (core::SameText(core::CodeSwitches1.size() > size_t(group.first) ? core::CodeSwitches1[group.first] : "",
                         "N"))
        ModuleEntry[group.first]->SetVisible(false);
      if (first_shown_tab == 0) first_shown_tab = tab;
    }
    GroupMenu[g]->SetVisible(any);
    // Moves the selection off a tab about to be hidden. The tab it lands on may be hidden too, as
    // when tab 1 gives way to 2 and 2 back to 1, which is why the first tab that is really shown
    // is selected at the end.
    if (!any && SSActiveTabs1->SelectedTab() == tab) {
      for (int other = 1; other <= 4; ++other)
        if (other != tab && SSActiveTabs1->TabCount() >= other) {
          SSActiveTabs1->SetSelectedTab(other);
          break;
        }
    }
    SSActiveTabs1->SetTabVisible(tab, any);
  }
  mnuTrace->SetVisible(CommandLineSwitches.trace_menu);
  mnuFunction->SetVisible(true);
  mnuFunction->SetEnabled(true);
  // Outside query mode the Pick menu is only shown here, not hidden; LoginForm hides it when the
  // user needs no lock.
  if (Allowed(1)) mnuPick->SetVisible(true);
  Calendar->SetVisible(true);
  if (first_shown_tab != 0) SSActiveTabs1->SetSelectedTab(first_shown_tab);
  core::TraceMsg("ConfigBrevwin End");
}

// Does nothing until the colours are loaded. The window's own background follows the selected tab,
// so this also runs on each change of tab.
void Brevwin::SetColours() {
  if (core::FieldColours) {
    for (int g = 0; g < 4; ++g) SSActiveTabs1->SetTabColour(g + 1, core::FieldColours->Item(kGroups[g].key).Colour);
    const int selected = SSActiveTabs1->SelectedTab();
    if (selected >= 1 && selected <= 4) SetBackColor(core::FieldColours->Item(kGroups[selected - 1].key).Colour);
  }
}

void Brevwin::SetDatabaseCaption(const std::string& database_name) {
  SetCaption(ApplicationTitle() + " - Database " + database_name);
  // The session's window list has its own copy of the caption, given at registration, and must be
  // told of the new one.
  if (session_handle_ != 0) winmsg::SetLocalCaption(session_handle_, Caption());
}
void Brevwin::SetChangeDatabaseEnabled(bool enabled) { OnChangeDatabase->SetEnabled(enabled); }
void Brevwin::SetPickMenuVisible(bool visible) { mnuPick->SetVisible(visible); }
void Brevwin::SetChangePasswordEnabled(bool enabled) { OnChangePassword->SetEnabled(enabled); }

void Brevwin::SetModuleChecked(int index, bool checked) { ModuleEntry[index]->SetChecked(checked); }
void Brevwin::SetFunctionMenuEnabled(bool enabled) { mnuFunction->SetEnabled(enabled); }
void Brevwin::SetAdministrationEnabled(bool enabled) {
  // Tab 4 and GroupMenu[3] are the same group, counted from 1 and from 0.
  SSActiveTabs1->SetTabEnabled(4, enabled);
  GroupMenu[3]->SetEnabled(enabled);
}
// Toolbar_Click takes a marked button for a module that is already running.
bool Brevwin::ButtonMarked(int index) const { return marked_[index]; }
void Brevwin::SetButtonMarked(int index, bool marked) {
  marked_[index] = marked;
  ShowButtonPicture(index, marked);
}

// Module 7 gets ":/launcher/hot07.png" or ":/launcher/grey07.png". The name shown last is
// remembered, so the pointer moving over a button does not load the same picture twice.
void Brevwin::ShowButtonPicture(int index, bool hot) {
  char name[32];
  std::snprintf(name, sizeof name, ":/launcher/%s%02d.png", hot ? "hot" : "grey", index);
  std::string& shown = button_pictures_[static_cast<size_t>(index)];
  if (shown == name) return;
  Toolbar[index]->SetPicture(name);
  shown = name;
}
bool Brevwin::ActiveEntryEnabled(int index) const { return ModuleEntry[index]->Enabled(); }
void Brevwin::SetActiveEntryEnabled(int index, bool enabled) { ModuleEntry[index]->SetEnabled(enabled); }
void Brevwin::FocusMainWindow() { SetFocus(); }

// Fits the window to the workspace given in the session values and publishes where the module
// windows start. All four values must be present, or the window stays where it is. The guard stops
// a move made here from starting another round.
void Brevwin::RepositionToWorkspace() {
  if (repositioning_) return;
  repositioning_ = true;
  const auto top = ReadNumber("WORKSPACE_TOP");
  const auto left = ReadNumber("WORKSPACE_LEFT");
  const auto width = ReadNumber("WORKSPACE_WIDTH");
  const auto height = ReadNumber("WORKSPACE_HEIGHT");
  if (top && left && width && height) {
    left_ = *left;
    top_ = *top;
    // The left edge is taken off the width: left 600 and width 15360 give a window 14760 wide.
    width_ = *width - *left;
    computed_height_ = kTabHeight + (kMenuBarPixels * kTwipsPerPixel + frame_height_);
    // The modules' windows go right below this outer rectangle (FormPosY).
    KeepOuterRectOnScreen();
    Move(left_, top_, width_, computed_height_);
    SSActiveTabs1->SetWidth(width_ - 78);
    // The modules' top edge is the window's top plus its height of 1830, so a window at 0 puts
    // them at 1830.
    if (WritePosition("FormPosX", left_) != 0 || WritePosition("FormPosY", top_ + computed_height_) != 0)
      core::ShowMessage("IPC_WRITE error", forms::vbOKOnly, "");
  }
  repositioning_ = false;
}

void Brevwin::Form_Resize() {
  // Puts the window back if it was moved or sized; once the position matches, the test fails and a
  // resize caused by Move goes no further. Before the first placement computed_height_ is not yet
  // positive and nothing is forced.
  if (WindowState() == forms::vbNormal && computed_height_ > 0) {
    if (Left() != left_ || Top() != top_ || Width() != width_ || Height() != computed_height_)
      Move(left_, top_, width_, computed_height_);
  }
  if (WindowState() == forms::vbMinimized) {
    // A true result is treated as a refusal to hide: the modules are shown again and the window is
    // restored. Otherwise modules_hidden_ records that they must come back with the window.
    if (ShowHideModules(false)) {
      ShowHideModules(true);
      SetWindowState(forms::vbNormal);
    } else {
      modules_hidden_ = true;
    }
  } else if (modules_hidden_) {
    // Here too true means failure: the modules are hidden again and the flag stays set, so the
    // next resize tries once more.
    if (ShowHideModules(true)) ShowHideModules(false);
    else modules_hidden_ = false;
  }
}

void Brevwin::LayOutButtons() {
  for (int g = 0; g < 4; ++g) {
    const GroupInfo& group = kGroups[g];
    const int count = group.last - group.first + 1;
    const int panel = SSActiveTabs1->Width();
    // The twelve Admin buttons need 10620 twips; on a strip 9000 wide each is narrowed to 750.
    // Groups that fit keep the full width.
    const bool squeeze = count * kButtonWidth > panel;
    for (int i = group.first; i <= group.last; ++i) {
      Toolbar[i]->SetToolTipText(Toolbar[i]->Caption());
      Toolbar[i]->SetWidth(squeeze ? static_cast<int>(std::lround(double(panel) / count)) : kButtonWidth);
    }
  }
}

void Brevwin::SSActiveTabs1_Click() {
  SetColours();
  LayOutButtons();
}

// The guard is kept per module, so a second click on the same entry is ignored while its start is
// under way, but other entries still work.
void Brevwin::ModuleEntry_Click(int index) {
  if (entry_guard_[index]) return;
  entry_guard_[index] = true;
  StartApplication(index);
  SSActiveTabs1->SetSelectedTab(GroupIndex(index) + 1);
  entry_guard_[index] = false;
}

// A marked button brings the running module's window forward instead of starting it again. One
// guard serves all buttons, so a click on a different button is ignored too until this one is
// done.
void Brevwin::Toolbar_Click(int index) {
  if (toolbar_guard_) return;
  toolbar_guard_ = true;
  if (marked_[index]) {
    winmsg::HWND window = 0;
    if (IsModuleRunning(index, &window)) RestoreModuleWindow(window);
  } else {
    if (index == 9) WriteValue("NUMITEM", "");
    StartApplication(index);
    // Clicks that queued up during the start are handled while the guard is still set, and so are
    // dropped.
    forms::DoEvents();
  }
  toolbar_guard_ = false;
}

bool Brevwin::RefuseWhileModulesRun() {
  if (!AnyModuleRunning()) return false;
  core::ShowMessage("There are running modules. Please close them.", forms::vbOKOnly, Caption());
  // Brings the marks up to date, in case a module ended without the launcher noticing.
  RefreshRunningModules();
  return true;
}

// The old user's files and hand-over values go before the log-in form opens, and the window stays
// hidden until it returns. A log-in that was left ends the launcher, as nothing of the old sign-on
// is kept to go back to.
void Brevwin::OnSignon_Click() {
  if (RefuseWhileModulesRun()) return;
  Close_Files();
  ClearHandOverValues();
  core::db_io_close(kVit);
  Hide();
  if (core::GetDbEngine() == "O") io_host_unlock(ConnectionHandle);
  ShowModal<LoginForm>();
  if (SignedOn != 1) {
    close_uid();
    terminate();
  }
  Sounds().TakeUserSettings();
  Show();
  // The new user may have other switches and help files, so menus and tabs are shaped again.
  ConfigBrevwin();
  LoadHelpFiles();
  if (auto window = ReadHandle("hWndBREVWIN")) winmsg::SetForegroundWindow(*window);
  if (!OnChangePassword->Enabled()) OnChangePassword->SetEnabled(true);
  // Defaults the former user worked with must not carry over to the new one.
  for (const char* name : {"DFAULT-REGNO", "DFAULT-FILE-NO", "DFAULT-PART-NO"}) RemoveValue(name);
}

void Brevwin::OnChangeDatabase_Click() {
  if (RefuseWhileModulesRun()) return;
  if (core::GetDbEngine() == "O") io_host_unlock(ConnectionHandle);
  ShowModal<DatabaseChangeForm>();
  std::string level;
  core::ipcReadString("USER_SLEVEL", level);
  // The switches depend on the security level stored for the new database, padded to ten
  // characters, and must be loaded before ConfigBrevwin reads them.
  core::LoadCodeSwitches(core::PadToLength(level, 10));
  ConfigBrevwin();
  ClearHandOverValues();
}

void Brevwin::OnChangePassword_Click() {
  try {
    ShowModal<ChangePasswordForm>();
  } catch (const std::exception&) {
  }
}

void Brevwin::OnAbout_Click() {
  forms::Screen::SetMousePointer(forms::vbHourglass);
  auto& about = forms::Load<AboutForm>();
  forms::Screen::SetMousePointer(forms::vbDefault);
  about.SetTop(computed_height_);
  about.Show(forms::vbModal);
}

void Brevwin::mnuColours_Click() { EditUserColours(); }

// The three e-mail commands share one guard, so none can start while another is still running.
void Brevwin::RunEmailCommand(void (*command)(Brevwin&)) {
  if (email_guard_) return;
  email_guard_ = true;
  command(*this);
  email_guard_ = false;
}

void Brevwin::mnuEmailDocument_Click() { RunEmailCommand(EmailDocumentCommand); }
void Brevwin::ScreenDump_Click() { RunEmailCommand(ScreenDumpCommand); }
void Brevwin::WindowDump_Click() { RunEmailCommand(WindowDumpCommand); }

void Brevwin::LoadHelpFiles() {
  const auto lines = ReadHelpFilesList(ProgramPath);
  // Without a list, or with an empty one, the help menu stays as it was.
  if (!lines || lines->empty()) return;
  help_entries_ = ParseHelpFiles(*lines);
  separator1->SetVisible(true);
  for (size_t i = 0; i < help_entries_.size(); ++i) {
    // Menu entries are reused and added only when the list is longer than before. With three
    // entries present and five needed, two are added; with two needed, the third is hidden below.
    if (i == HelpFiles.size()) {
      HelpFiles.push_back(AddMenu("HelpFiles", "", mnuHelp, static_cast<int>(i)));
      HelpFiles[i]->Click.Connect([this, i] { HelpFiles_Click(i); });
    }
    HelpFiles[i]->SetCaption(help_entries_[i].caption);
    HelpFiles[i]->SetVisible(true);
  }
  // A rebuilt menu drops what the file no longer has.
  for (size_t i = help_entries_.size(); i < HelpFiles.size(); ++i) HelpFiles[i]->SetVisible(false);
}

void Brevwin::HelpFiles_Click(size_t index) {
  // A hidden entry can still exist beyond the end of the current list.
  if (index >= help_entries_.size()) return;
  const std::string path = HelpFilePath(help_entries_[index]);
  if (!path.empty()) RunHelpFile(path);
}

void Brevwin::OnExit_Click() {
  // Both timers are stopped first, so that neither fires while the window is closing and events
  // are being handled.
  Timer1->SetEnabled(false);
  SignOnLockTimer->SetEnabled(false);
  SetEnabled(false);
  OnExit->SetEnabled(false);
  Unload();
  // Form_QueryUnload can cancel the unload; the window is then still loaded and must accept input
  // again.
  if (IsLoaded()) {
    OnExit->SetEnabled(true);
    SetEnabled(true);
  }
}

// Asks the modules to close and waits up to three minutes for them to end. A refusal, or a module
// still running after that, cancels the unload by setting Cancel to -1.
void Brevwin::Form_QueryUnload(int& Cancel, int) {
  SetEnabled(false);
  if (!CloseApplications()) {
    core::Beep();
    Cancel = -1;
  } else {
    forms::Ui().ShowHelp(ProgramPath + "ZIREDAR.OVA", forms::HELP_QUIT, "");
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (AnyModuleRunning()) {
      if (std::chrono::steady_clock::now() >= until) {
        core::Beep();
        Cancel = -1;
        break;
      }
      // Events must be handled during the wait, or messages from closing modules would not arrive;
      // the short sleep keeps the loop from using the processor all the time.
      forms::DoEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  SetEnabled(true);
}

void Brevwin::Form_Unload(int&) {
  core::db_io_close(kVit);
  forms::Ui().ShowHelp(ProgramPath + "ZIREDAR.OVA", forms::HELP_QUIT, "");
  ClearHandOverValues();
  // The hook and the module view are cut off before terminate(), so that no module message reaches
  // a window that is going away.
  if (oUM) oUM->Detach();
  SetModuleView(nullptr);
  terminate();
}

void Brevwin::Timer1_Timer() {
  // Off while the work runs, so that a slow check or a message box cannot let the timer start it a
  // second time.
  Timer1->SetEnabled(false);
  // A module that ended without telling the launcher is unmarked here.
  RefreshRunningModules();
  if (Visible() && DudSwitch == "Y") CheckDudModule();
  Timer1->SetEnabled(true);
}

}  // namespace brev::launcher

namespace brev::launcher {

namespace {
// In tab order, read with the tab number less one.
constexpr const char* kTabSoundNames[4] = {"Active", "Inactive", "Workflow", "Admin"};

// 7 gives "07". The hover timer's tag and the sound names use this form, so both must be built
// here to match.
std::string TwoDigitIndex(int index) {
  char digits[4];
  std::snprintf(digits, sizeof digits, "%02d", index);
  return digits;
}
}  // namespace

// A click, tab or start sound cancels a hover sound that is still waiting, so the two do not
// overlap.
void Brevwin::PlayFeedback(const std::string& object, const std::string& event_type) {
  if (!Sounds().IsSoundActivated) return;
  SoundDelayTimer->SetEnabled(false);
  Sounds().playSound(object, event_type);
}

// Turning the timer off and on restarts the delay, so sweeping across several buttons sounds only
// the one where the pointer rests. The tag tells the timer which module that is.
void Brevwin::Toolbar_MouseEnter(int index) {
  ShowButtonPicture(index, true);
  SoundDelayTimer->SetEnabled(false);
  SoundDelayTimer->SetTag(TwoDigitIndex(index));
  SoundDelayTimer->SetEnabled(true);
}

void Brevwin::Toolbar_MouseLeave(int index) {
  // The button of a running module keeps its hot picture when the pointer leaves.
  if (!marked_[index]) ShowButtonPicture(index, false);
  // If the next button has already taken over the timer, the tag no longer matches and its delay
  // goes on.
  if (SoundDelayTimer->Tag() == TwoDigitIndex(index)) SoundDelayTimer->SetEnabled(false);
}

void Brevwin::Toolbar_MouseDown(int index, int button) {
  if (button != 2) return;
  SoundDelayTimer->SetEnabled(false);
  PlayFeedback("Module" + TwoDigitIndex(index), "leftClick");
}

// Sounds once for each stay on a button: the tag is cleared and the timer turns itself off until
// the pointer enters a button again.
void Brevwin::SoundDelayTimer_Timer() {
  if (Sounds().IsSoundActivated) Sounds().playSound("Module" + SoundDelayTimer->Tag(), "mouseOver");
  SoundDelayTimer->SetTag("");
  SoundDelayTimer->SetEnabled(false);
}

void Brevwin::SSActiveTabs1_UserSelect(int tab) {
  SoundDelayTimer->SetEnabled(false);
  PlayFeedback(std::string(kTabSoundNames[tab - 1]) + "Tab", "Click");
}

void Brevwin::ModuleStarted(int index) { PlayFeedback("Module" + TwoDigitIndex(index), "Open"); }

}  // namespace brev::launcher
