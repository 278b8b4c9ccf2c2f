// Start-up runs on the one form thread before the main window shows; the
// launcher's messages may arrive meanwhile (while a message box waits), and
// StartupComplete (0 until the last step) keeps them from closing the
// program half-started. Every way out of start-up ends the process through
// ProgramEnd, after telling the launcher where a connection was made.
#include "app/startup.h"

#include <dlfcn.h>

#include <optional>

#include <QApplication>

#include "app/focus_hooks.h"
#include "app/launcher_link.h"
#include "app/program_state.h"
#include "app/search_menu.h"
#include "app/temp_folder.h"
#include "attachments/recovery_connection.h"
#include "attachments/secure_store.h"
#include "brantel32/brantel32.h"
#include "codepage/codepage.h"
#include "core/colours.h"
#include "core/configuration.h"
#include "core/data_dictionary.h"
#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/field_at.h"
#include "core/network_paths.h"
#include "core/record_files.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/session_windows.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "files/files.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "ipcstore/ipcstore.h"
#include "paths/private_folder.h"
#include "plain_message.h"

namespace brev::app {

namespace {

std::optional<std::string> SessionValue(const char* name) {
  std::string value;
  if (core::ipcReadString(name, value) == 0) return std::nullopt;
  return value;
}

// A session value that start-up cannot do without: its message, the
// connection given up, the launcher told, and the program ends.
[[noreturn]] void EndForMissingValue(const std::string& message) {
  Message(message);
  core::db_io_disconnect(1, core::MainConnection);
  NotifyLauncherClosed(core::LauncherWindow, 0);
  EndProgram(1);
}

[[noreturn]] void TerminateAndEnd() {
  terminate();
  EndProgram(1);
}

// Database files that did not all open. Where the records could not be
// reached (the server away, or refusing the program a session: a role at
// its connection limit, max_connections reached), the record library's
// reason, the server's own words, is told as the log-in form tells it,
// before the program ends. `unreachable` is taken as the opens answered:
// reads made since (the code switches') say nothing of them.
[[noreturn]] void EndForUnopenedFiles(bool unreachable) {
  if (unreachable) core::ShowMessage(core::UnreachableRecordsMessage(), forms::vbExclamation, "");
  TerminateAndEnd();
}

// Reads configuration record C00 of the current database into CONF's buffer.
bool ReadC00() {
  core::SetField(core::CONF_key, std::string("C00"));
  core::db_io_read(kConf, 0, 0);
  return core::db_io_erc == 0;
}

void MarkExtendedMetadata(const char* key, int16_t& flag, const char* menu_item, SearchMenu& main_window) {
  core::LoadExtendedFieldDefs(key, 0);
  for (const std::string& caption : core::ExtendedFieldLayout.captions) {
    if (!caption.empty()) {
      flag = -1;
      return;
    }
  }
  main_window.Item(menu_item).SetEnabled(false);
}

void TraceModulePath(const char* label, const void* symbol) {
  Dl_info info{};
  if (symbol != nullptr && dladdr(symbol, &info) != 0 && info.dli_fname != nullptr && *info.dli_fname != '\0')
    core::TraceMsg(std::string(label) + " Path: " + info.dli_fname);
}

void SetMainPointer(int kind) {
  core::SetScreenPointer(static_cast<int16_t>(kind));
  if (SearchMenu* main = MainWindow()) main->SetMousePointer(kind);
}

void InitSteps(SearchMenu& main_window) {
  using namespace core;
  StartupComplete = 0;
  LineBreak = "\r\n";
  IsRelationalBackEnd(db_io_db_type());

  // Neither status is tested: a missing launcher window leaves 0, a missing
  // engine letter a NUL, for which no SQL connection is opened.
  int32_t launcher = 0;
  short length = 0;
  ipc_read_cap("hWndBREVWIN", &launcher, sizeof launcher, &length);
  LauncherWindow = launcher;
  char engine = '\0';
  ipc_read_cap("DB_ENGINE", &engine, 1, &length);
  DbEngineLetter = engine;

  db_io_connect(1, MainConnection);
  if (db_io_erc != 0) {
    NotifyLauncherClosed(LauncherWindow, 0);
    EndProgram(1);
  }
  db_io_setup(MainConnection);

  std::optional<std::string> user_id = SessionValue("USER_ID");
  // The password is only tested for presence; it is never kept.
  const bool has_password = SessionValue("USER_PASSWORD").has_value();
  if (!user_id || !has_password) EndForMissingValue("No permission to run this program");
  UserId = *user_id;
  db_io_set_userid(UserId);

  UserLevel = PadToLength(SessionValue("USER_SLEVEL").value_or(""), 10);
  std::optional<std::string> ao_no = SessionValue("USER_AONO");
  if (!ao_no) EndForMissingValue("IPC read error (2)");
  UserAoNo = PadToLength(*ao_no, 10);

  DbPrefix = SessionValue("DB_PREFIX").value_or("");
  DatabaseName = PadToLength(SessionValue("DATABASENAME").value_or(""), 10);
  std::optional<std::string> database_dir = SessionValue("DATABASEDIR");
  DatabaseDir = database_dir.value_or("");
  TraceMsg("DATABASEDIR=" + DatabaseDir);
  // Without its folder the program would go on reading another database.
  if (!database_dir) EndForMissingValue("IPC_READ error");
  db_io_setDirectory(MainConnection, DatabaseDir, DbPrefix);

  ComponentDatabaseName = DatabaseName;
  ImageDir.clear();
  ImageDirFull.clear();
  TempDir.clear();
  if (Trim(codepage::ToUpper1252(DatabaseName)) == "STANDARD" && files::IsFile(GetProgramPath() + "brevwin.ini")) {
    GetStandardDirs();
    ComponentStoreDir = ImageDirFull;
  }

  InitFileCodes();
  InitDataDictionary();

  if (open_box_files() == 0) EndForUnopenedFiles(db_io_records_unreachable());
  const int16_t files_opened = open_files();
  const bool files_unreachable = db_io_records_unreachable();
  attachments::OpenRecoveryConnection();
  SetDefaultCodeSwitches();
  LoadCodeSwitches(UserLevel);
  if (files_opened == 0) EndForUnopenedFiles(files_unreachable);

  LoadUserSecurity();
  LoadUserSsecSecurity();
  // The sort limit's stored text, which SortLimitFromText reads itself, at its number row's place.
  if (ReadC00())
    SortLimit = SortLimitFromText(
        core::FieldText(core::FieldAt(kConf, core::CONF_sort_limit.offset, core::CONF_sort_limit.length)));
  LoadSecurityCodeTables();
  if (LoadUserDatabaseList(UserId)) {
    LoadUserBoxSecurity();
    LoadUserSsecBoxSecurity();
  }

  ReadDbNames();
  InitialiseFieldColours();
  if (FieldColours != nullptr) {
    FocusHooks().SetBackColour(static_cast<forms::Colour>(FieldColours->Item("ACTIVE").Colour));
    FocusHooks().SetFocusColour(static_cast<forms::Colour>(FieldColours->Item("FOCUS").Colour));
  }

  MarkExtendedMetadata("C10", ExtendedFileMetadata, "extends", main_window);
  MarkExtendedMetadata("C11", ExtendedDocumentMetadata, "extendeddocs", main_window);

  for (DatabaseRow& row : DatabaseList) {
    row.FilesOpen = 0;
    row.Connection = -1;
    row.Selected = 0;
  }
  for (DatabaseRow& row : DatabaseList) {
    if (!SameText(row.Name, DatabaseName)) continue;
    row.Connection = MainConnection;
    row.FilesOpen = -1;
  }

  TraceMsg("Before db_io_index_open");
  const int16_t index_status = db_io_index_open();
  TraceMsg("After db_io_index_open");
  if (index_status != 0) {
    Message("Database Error during index_open. Erc:" + std::to_string(index_status));
    TerminateAndEnd();
  }

  ReadConfFields();
  TraceMsg("After ReadConfFields");

  const int32_t own_window = main_window.SessionHandle();
  if (ipc_write("hWndSRCH", &own_window, sizeof own_window) != IPC_OK) Message("IPC_WRITE error");
  db_io_setMainHwnd(MainConnection, own_window);
  ReadFormPosition(main_window);

  TraceModulePath("QARNIO.DLL", reinterpret_cast<const void*>(&io_open));
  TraceModulePath("BREVWFUNS.DLL", reinterpret_cast<const void*>(&index_open));

  if (ReadC00()) {
    C00Switches = {core::FieldText(core::CONF_code_security), core::FieldText(core::CONF_startup_switch),
                   core::FieldText(core::CONF_pick_media_type), core::FieldText(core::CONF_pick_format),
                   core::FieldText(core::CONF_pick_originating_org)};
  }

  std::optional<std::string> image_dir = SessionValue("IMAGEDIR");
  if (!image_dir) EndForMissingValue("IPC read error (5)");
  ImageDir = *image_dir;
  // Only a leading "..\" goes: the folder is then taken from the program's parent.
  if (ImageDir.starts_with("..\\")) ImageDir.erase(0, 3);
  if (ImageDir.empty() || ImageDir.back() != '\\') ImageDir += '\\';
  ImageDirFull = ImageDirAsRead = ComponentStoreDir = ImageDir;
  ConstructFullPath(ImageDir, ImageDirFull);
  ConstructFullPath(ImageDir, ComponentStoreDir);
  ProgramDir = GetProgramPath();
  SetTempDir(paths::UserTempFolder());
  main_window.Item("doctarq").SetVisible(FullTextIndexExists() == -1);

  GetNetConnections();
  StartupComplete = -1;
  TraceMsg("init() End");
}

}  // namespace

void init(SearchMenu& main_window) {
  try {
    InitSteps(main_window);
  } catch (const ProgramEnd&) {
    throw;
  } catch (const std::exception& error) {
    SetMainPointer(forms::vbDefault);
    core::ReportRunTimeError("main.bas", "init", ErrorInfo(error));
    terminate();
    EndProgram(1);
  }
}

void terminate() {
  using namespace core;
  ReleaseFocusHooks();
  CloseFormsExcept("hWndSRCH");
  TraceMsg("terminate Start");
  SearchMenu* main = MainWindow();
  core::CloseHelp(main != nullptr ? main->SessionHandle() : 0);
  short length = 0;
  ipc_extract_cap("hWndSRCH", nullptr, 0, &length);
  GlobalCloseFiles();
  close_box_files();
  if (const int16_t status = db_io_index_close(); status != 0)
    Message("Index close error #" + std::to_string(status));
  NotifyLauncherClosed(LauncherWindow, 0);
  DisconnectGlobal();
  MainConnection = -1;
  if (db_io_erc != 0) Message("Can't disconnect from database server");
  db_io_appTerminate();
  attachments::CloseRecoveryConnection();
  paths::RemoveUserTempFolderWhenEmpty();
  TraceMsg("Terminating TELLUR module ----------");
}

int Main() {
  try {
    std::string trace;
    core::ipcReadString("BREVWIN_TRACE", trace);
    if (trace.substr(0, 1) == "Y") core::db_io_trace_on();
    SearchMenu& main_window = forms::Load<SearchMenu>();
    init(main_window);
    core::TraceMsg("Test 1");
    core::ChooseHelpFile();
    // F1 on a window with a help topic opens the same file.
    forms::SetAppHelpFile(core::HelpFile);
    core::TraceMsg("Test 2");
    core::TraceMsg("Test 3");
    core::LoadDateEntrySwitch();
    main_window.Show();
    SetMainPointer(forms::vbDefault);
    core::TraceMsg("Test 4");
    core::TraceMsg("Test 5");
    if (core::db_io_db_type() == 4) attachments::SetSecureComponentsLoaded(attachments::LoadSecureComponentSettings());
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  } catch (const std::exception& error) {
    SetMainPointer(forms::vbDefault);
    core::ReportRunTimeError("MAIN", "MAIN", ErrorInfo(error));
    terminate();
    return 1;
  }
  if (QCoreApplication::instance() == nullptr || QuitRequested()) return 0;
  return QApplication::exec();
}

int16_t FullTextIndexExists() { return files::IsFile(core::GetProgramPath() + "..\\" + "OS.DAZ") ? -1 : 0; }

}  // namespace brev::app
