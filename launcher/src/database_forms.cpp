// The database selection (DBSEL), which signs on a user whose identity is
// settled (network user, -U), and the change of database (DBCHG).
#include "codepage/codepage.h"
#include "core/colours.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "launcher/focus_hooks.h"
#include "launcher/launcher_files.h"
#include "launcher/launcher_state.h"
#include "launcher/main_window.h"
#include "launcher/password_rules.h"
#include "launcher/passwords.h"
#include "launcher/session_values.h"
#include "launcher/sign_on_forms.h"

namespace brev::launcher {

using core::db_io_erc;

namespace {

constexpr char kNoDatabase[] = "No database was selected.";

void Pointer(int kind) { forms::Screen::SetMousePointer(kind); }

}  // namespace

// Builds the window shared by both database dialogs. The hidden lists keys and dbprefs hold the
// directory and prefix for the line of the same index in List1. OK and a double click both go to
// the derived form's OK_Click, while Cancel is left for each derived form to connect, as the two
// end differently.
DatabaseListForm::DatabaseListForm(std::string name, std::string caption, int width) : Form(std::move(name)) {
  SetCaption(caption);
  SetBorderStyle(1);
  SetMinButton(false);
  SetMaxButton(false);
  Move(0, 0, width, 3600);
  auto* label = Add<forms::Label>("Label1");
  label->SetCaption("Choose desired Brevant database");
  label->SetAlignment(2);
  label->Move(120, 120, width - 360, 285);
  List1 = Add<forms::ListBox>("List1");
  List1->Move(120, 480, width - 360, 2040);
  // FillList lines up its columns with blanks, which needs a font of fixed pitch.
  List1->SetFontName("Andale Mono");
  List1->SetFontSize(8);
  keys = Add<forms::ListBox>("keys");
  dbprefs = Add<forms::ListBox>("dbprefs");
  keys->SetVisible(false);
  dbprefs->SetVisible(false);
  OK = Add<forms::CommandButton>("OK");
  OK->SetCaption("&OK");
  OK->SetDefault(true);
  OK->Move(width / 2 - 1400, 2640, 1215, 375);
  cancel = Add<forms::CommandButton>("cancel");
  cancel->SetCaption("&Cancel");
  cancel->SetCancel(true);
  cancel->Move(width / 2 + 185, 2640, 1215, 375);
  OK->Click.Connect([this] { OK_Click(); });
  List1->DblClick.Connect([this] { OK_Click(); });
}

void DatabaseListForm::Form_MouseDown(int Button, int Shift, int, int) {
  ShowFormNameOnCtrlRightClick(*this, Button, Shift);
}

void DatabaseListForm::Form_Unload(int&) { UnHookForm(*this); }

// Lines take the fixed-pitch layout: the name padded to 15 characters, then
// the description; the name ends where the first run of 5 blanks begins.
void DatabaseListForm::FillList(const std::string& user_id) {
  // The three lists are emptied and filled together, since a chosen line finds its directory and
  // prefix by index alone.
  List1->Clear();
  keys->Clear();
  dbprefs->Clear();
  std::vector<DatabaseEntry> entries;
  try {
    entries = UserDatabases(user_id, true);
  } catch (const core::RecordReadError&) {
    // No list is shown for one that could not be read: the window goes, and
    // the action that opened it tells the failure.
    Unload();
    throw;
  }
  for (const DatabaseEntry& entry : entries) {
    keys->AddItem(entry.directory);
    dbprefs->AddItem(entry.prefix);
    // A name such as SALES is followed by ten blanks before the description, which gives
    // NameOfLine its run of five to cut at.
    List1->AddItem(core::PadToLength(entry.name + " ", 15) + entry.description);
  }
  if (List1->ListCount() > 0) List1->SetListIndex(0);
}

// Without a run of five blanks the search gives npos, and the whole line comes back trimmed.
std::string DatabaseListForm::NameOfLine(const std::string& line) {
  const auto separator = line.find("     ");
  return core::Trim(line.substr(0, separator));
}

DatabaseSelectForm::DatabaseSelectForm() : DatabaseListForm("DBSEL", "Log-in to Brevant database", 7735) {
  cancel->Click.Connect([this] {
    SignedOn = 0;
    Unload();
  });
}

// A user with a single database is signed on at once without choosing. With several, a sign-on for
// a given user that also names a database picks the matching line and presses OK; when no line
// matches, the list stays open for the user to choose.
void DatabaseSelectForm::Form_Load() {
  SignedOn = 0;
  core::TraceMsg("DBSEL Load Start");
  HookForm(*this);
  FillList(SignedOnUserId);
  if (List1->ListCount() == 1) {
    OK_Click();
    core::TraceMsg("DBSEL Load End1");
    return;
  }
  if (GivenUserSignOn && CommandLineSwitches.database_given) {
    int selected = -1;
    for (int i = 0; i < List1->ListCount(); ++i) {
      const std::string line = List1->List(i);
      // A line without the five blanks has no name that can be told apart from its description, so
      // it is not compared.
      if (line.find("     ") == std::string::npos) continue;
      if (core::SameText(NameOfLine(line), CommandLineSwitches.database)) selected = i;
    }
    Pointer(forms::vbDefault);
    if (selected >= 0) {
      List1->SetListIndex(selected);
      OK_Click();
    }
  }
  core::TraceMsg("DBSEL Load End");
}

// Common ending of a refused sign-on: the standard database is selected again, SignedOn is 0 and
// the window goes.
void DatabaseSelectForm::GiveUp() {
  SelectStandardDatabase();
  Pointer(forms::vbDefault);
  SignedOn = 0;
  Unload();
}

// Signs on in stages: the user record, the locks over the listed databases, the release check of
// the chosen one, its own lock, the session values, and last the files and the main window.
// SignedOn becomes 1 only after all of these, so a caller can go by it alone.
void DatabaseSelectForm::OK_Click() {
  Pointer(forms::vbHourglass);
  core::ClearRecordBuffer(kUid);
  core::SetField(core::UID_user_id, SignedOnUserId);
  core::db_io_read(kUid, 0, 0);
  if (db_io_erc != 0) {
    Pointer(forms::vbDefault);
    SignedOn = 0;
    Unload();
    return;
  }
  int password_length = 0;
  try {
    password_length = UserPasswordLength();
  } catch (const recordio::PasswordStoreUnreachable& unreachable) {
    // The window stays loaded here, so the user can press OK again once the store can be reached.
    core::ShowMessage(UnreachableStoreMessage(unreachable), forms::vbExclamation, "");
    Pointer(forms::vbDefault);
    return;
  }
  // One sign-on per user, over every listed database.
  for (int i = 0; i < keys->ListCount(); ++i) {
    std::string directory = core::TrimRight(keys->List(i));
    CheckDovranePath(directory);
    LoadGrantAndSwitches(codepage::ToUpper1252(NameOfLine(List1->List(i))), directory,
                         core::TrimRight(dbprefs->List(i)), true);
    // A lock found in one listed database refuses the whole sign-on, even when the user has chosen
    // a different one.
    if (AnyModuleSwitchBeyondSearch() && ProbePickingListLock() != 0) return GiveUp();
  }
  const int chosen = List1->ListIndex();
  // With no line selected the index is negative; the name then stays empty and falls into the
  // blank check below.
  const std::string name = chosen < 0 ? std::string() : codepage::ToUpper1252(NameOfLine(core::TrimRight(List1->List(chosen))));
  if (core::IsBlank(name)) {
    core::ShowMessage(kNoDatabase, forms::vbOKOnly, "");
    Pointer(forms::vbDefault);
    return;
  }
  std::string directory = core::TrimRight(keys->List(chosen));
  const std::string prefix = core::TrimRight(dbprefs->List(chosen));
  CheckDovranePath(directory);
  // The loop above left the switches of the last listed database behind, so those of the chosen
  // one are loaded again.
  LoadGrantAndSwitches(name, directory, prefix, true);
  ApplyFunctionRules(true);

  SelectDatabase(directory, prefix);
  core::db_io_open(kConf, "");
  if (db_io_erc != 0) return GiveUp();
  const ReleaseCheck release = CheckRelease();
  if (release != ReleaseCheck::Current) {
    // Only an old release is explained to the user here; any other failed check goes to GiveUp
    // without a message from this method.
    if (release == ReleaseCheck::OldRelease) core::ShowMessage(kOldReleaseMessage, forms::vbOKOnly, "");
    core::db_io_close(kConf);
    return GiveUp();
  }
  core::db_io_close(kConf);
  LoadGrantAndSwitches(name, directory, prefix, false);
  // Kept in a variable because later steps depend on it: taking the lock, reopening or closing PL,
  // and showing the pick menu.
  const bool locks = AnyModuleSwitchBeyondSearch();
  if (locks) {
    // Taken before the session values below are written, so a refused lock leaves those values as
    // they were.
    const int16_t status = TakePickingListLock();
    core::TraceMsg("io_TestAndSet status=" + std::to_string(status));
    if (status != 0) return GiveUp();
  }
  WriteValue("DB_PREFIX", prefix);
  WriteValue("DATABASEDIR", directory);
  core::TraceMsg("DATABASEDIR=" + directory);
  WriteValue("DATABASENAME", name);
  core::TraceMsg("DATABASENAME=" + name);
  WriteValue("USER_ID", SignedOnUserId);
  // The session receives a constant marker in place of the password. Its length alone is kept, in
  // SignedOnPasswordLength, for the minimum length check when the database is changed.
  WriteValue("USER_PASSWORD", kPasswordGivenMarker);
  SignedOnPasswordLength = password_length;
  PickingListUser = SignedOnUserId;
  core::db_io_set_userid(SignedOnUserId);
  core::InitialiseFieldColours();
  WriteImageDir(name);
  // For this database type PL is closed and reopened if the lock is in use, and the user files are
  // reopened with the standard database selected. The chosen database must be selected again
  // afterwards, because open_files follows.
  if (core::db_io_db_type() == 4) {
    if (locks) {
      core::db_io_close(kPl);
      core::db_io_open(kPl, "");
    }
    close_uid();
    SelectStandardDatabase(false);
    OpenUserFiles();
    SelectDatabase(directory, prefix);
  }
  // By now the session values name the new database, so a failure to open its files ends the
  // process instead of returning to the list.
  if (!open_files()) {
    close_uid();
    if (locks) core::db_io_close(kPl);
    core::db_io_appTerminate();
    EndProcess(0);
  }
  OpenStandardBoxFiles();
  core::TraceMsg("Before RepairInternalNo");
  RepairInternalNo(name);
  Brevwin& main = LoadBrevwin();
  main.SetDatabaseCaption(name);
  // With one listed database there is nothing to change to.
  main.SetChangeDatabaseEnabled(keys->ListCount() > 1);
  if (!locks) main.SetPickMenuVisible(false);
  SignedOn = 1;
  Pointer(forms::vbDefault);
  Unload();
}

DatabaseChangeForm::DatabaseChangeForm() : DatabaseListForm("DBCHG", "Log-in to another Brevant database", 7700) {
  cancel->Click.Connect([this] { Unload(); });
}

// DB is opened with the standard database selected, so the current directory and prefix are read
// from the session first and selected again before the list is filled.
void DatabaseChangeForm::Form_Load() {
  HookForm(*this);
  List1->Clear();
  keys->Clear();
  dbprefs->Clear();
  std::string prefix, directory;
  core::ipcReadString("DB_PREFIX", prefix);
  core::ipcReadString("DATABASEDIR", directory);
  SelectStandardDatabase();
  core::db_io_open(kDb, "");
  core::ClearRecordBuffer(kDb);
  SelectDatabase(directory, prefix);
  FillList(SignedOnUserId);
}

// Moves a running session to another database. The files of the current one are closed before the
// new one is checked; `accepted` then gathers the outcome of the file opening, the lock and the
// password rules. The last part either writes the new database into the session or, when
// `accepted` is false, reopens the previous one.
void DatabaseChangeForm::OK_Click() {
  const int chosen = List1->ListIndex();
  if (chosen < 0) {
    core::ShowMessage(kNoDatabase, forms::vbOKOnly, Caption());
    return;
  }
  const std::string name = codepage::ToUpper1252(NameOfLine(core::TrimRight(List1->List(chosen))));
  if (core::IsBlank(name)) {
    core::ShowMessage(kNoDatabase, forms::vbOKOnly, Caption());
    Pointer(forms::vbDefault);
    return;
  }
  std::string directory = core::TrimRight(keys->List(chosen));
  const std::string prefix = core::TrimRight(dbprefs->List(chosen));

  // What a refusal brings back: the previous database and the user's values there.
  std::string previous_directory, previous_prefix, previous_level, previous_ao;
  core::ipcReadString("DATABASEDIR", previous_directory);
  core::ipcReadString("DB_PREFIX", previous_prefix);
  core::ipcReadString("USER_SLEVEL", previous_level);
  core::ipcReadString("USER_AONO", previous_ao);

  Close_Files();
  CheckDovranePath(directory);
  SelectDatabase(directory, prefix);
  core::db_io_open(kConf, "");
  if (db_io_erc != 0) return;
  const ReleaseCheck release = CheckRelease();
  if (release != ReleaseCheck::Current) {
    if (release == ReleaseCheck::OldRelease) core::ShowMessage(kOldReleaseMessage, forms::vbOKOnly, Caption());
    core::db_io_close(kConf);
    return;
  }
  core::db_io_close(kConf);
  LoadGrantAndSwitches(name, directory, prefix, true);
  bool accepted = open_files();

  // The user's sign-on lock in the chosen database: another session of the
  // user there refuses the change.
  const bool locks = AnyModuleSwitchBeyondSearch();
  // The lock is tried only once the files are open, so a failed opening does not take it.
  if (accepted && locks) {
    const int16_t status = TakePickingListLock();
    if (status != 0) {
      core::ShowMessage("That User is Already Signed On.", forms::vbCritical, Caption());
      accepted = false;
    }
  }

  // The password rules are checked against CONF of the standard database, not that of the chosen
  // one.
  SelectStandardDatabase();
  core::db_io_open(kConf, "");
  if (accepted) {
    if (!CheckPasswordLife()) {
      accepted = false;
    } else {
      // A result of -1 is a failed read and refuses the change; 0 sets no minimum. With a minimum
      // of 8, a password of 6 characters given at sign-on refuses the change.
      const int16_t minimum = GetMinPasswordLength();
      if (minimum == -1) {
        core::ShowMessage("Error reading minimum password length.", forms::vbExclamation, ApplicationTitle());
        accepted = false;
      } else if (minimum > 0 && SignedOnPasswordLength < minimum) {
        core::ShowMessage(std::string(kShortPasswordText) + "\r\n" +
                              "Please change your password or contact your Brevant System Administrator to obtain a "
                              "new Password.",
                          forms::vbCritical, "Database: " + name);
        accepted = false;
      }
    }
  }
  core::db_io_close(kConf);
  // Both outcomes continue from the chosen database; the refusal branch below selects the previous
  // one itself.
  SelectDatabase(directory, prefix);
  core::db_io_open(kCode, "");
  Brevwin* main = LoadedBrevwin();
  if (accepted) {
    OpenStandardBoxFiles();
    RepairInternalNo(name);
    ApplyFunctionRules(true);
    if (!locks && main) main->SetPickMenuVisible(false);
    WriteValue("DATABASEDIR", directory);
    WriteValue("DB_PREFIX", prefix);
    WriteValue("DATABASENAME", name);
    WriteImageDir(name);
    if (main) main->SetDatabaseCaption(name);
  } else {
    // The refusal may come from open_files itself, so the files are closed only if they are marked
    // open.
    if (FilesOpen) Close_Files();
    if (locks) core::db_io_close(kPl);
    WriteValue("USER_SLEVEL", previous_level);
    WriteValue("USER_AONO", previous_ao);
    // Set before LoadCodeSwitches, which gets this padded level and so brings back the switches
    // that the lock test below relies on.
    SecurityLevel = core::PadToLength(previous_level, 10);
    // Must come before open_files, which would otherwise open the files of the refused database.
    SelectDatabase(previous_directory, previous_prefix);
    open_files();
    OpenStandardBoxFiles();
    core::LoadCodeSwitches(SecurityLevel);
    // The previous database's sign-on lock is taken again.
    if (AnyModuleSwitchBeyondSearch()) TakePickingListLock();
    else if (main) main->SetPickMenuVisible(false);
  }
  Pointer(forms::vbDefault);
  Unload();
}

}  // namespace brev::launcher
