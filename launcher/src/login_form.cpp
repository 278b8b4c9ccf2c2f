// The login form: user id, password and database; three failed attempts in
// one showing end the launcher after an audit record.
#include "codepage/codepage.h"
#include "core/colours.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/scope_exit.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/keys.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "launcher/focus_hooks.h"
#include "launcher/launcher_audit.h"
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

// Unknown user ids and wrong passwords get the same answer.
constexpr char kInvalidSignOn[] = "Invalid user id or password. Try again.";

void Tell(const std::string& prompt, int buttons = forms::vbCritical, const std::string& title = "") {
  core::ShowMessage(prompt, buttons, title);
}

// A refusal of the sign-on: the busy indicator stops before its message.
void Refuse(const std::string& prompt, int buttons = forms::vbCritical, const std::string& title = "") {
  core::db_io_stopClock();
  Tell(prompt, buttons, title);
}

}  // namespace

void ShowFormNameOnCtrlRightClick(forms::Form& form, int button, int shift) {
  if (button == forms::vbRightButton && shift == forms::vbCtrlMask)
    Tell("Form name: " + codepage::ToUpper1252(form.Name()), forms::vbOKOnly);
}

// Builds the controls and connects them to the handlers below. Row i of keys, dbnames and dbprefs
// holds the directory, name and prefix for entry i of Combo1, so code that fills or clears one of
// the four must do the same to the others.
LoginForm::LoginForm() : Form("login") {
  SetBorderStyle(3);
  // As wide as the database box needs to show a database's name and
  // description whole.
  Move(0, 0, 5760, 2700);
  auto label = [&](const char* name, const char* caption, int top) {
    auto* l = Add<forms::Label>(name);
    l->SetCaption(caption);
    l->Move(240, top, 1100, 285);
  };
  label("Label1", "User Id", 300);
  label("Label2", "Password", 750);
  label("label3", "Database", 1200);
  UID = Add<forms::TextBox>("UID");
  UID->SetMaxLength(30);
  UID->Move(1440, 270, 3000, 315);
  PWD = Add<forms::TextBox>("PWD");
  PWD->SetMaxLength(10);
  PWD->SetPasswordChar('*');
  PWD->Move(1440, 720, 1800, 315);
  Combo1 = Add<forms::ComboBox>("Combo1");
  // The tag holds the index of the last type-ahead match; -1 makes the first search begin at entry
  // 0.
  Combo1->SetTag("-1");
  Combo1->Move(1440, 1170, 3960, 315);
  keys = Add<forms::ListBox>("keys");
  dbnames = Add<forms::ListBox>("dbnames");
  dbprefs = Add<forms::ListBox>("dbprefs");
  for (auto* hidden : {keys, dbnames, dbprefs}) hidden->SetVisible(false);
  ok = Add<forms::CommandButton>("ok");
  ok->SetCaption("&OK");
  ok->SetDefault(true);
  ok->Move(1440, 1800, 1215, 375);
  cancel = Add<forms::CommandButton>("cancel");
  cancel->SetCaption("E&xit");
  cancel->SetCancel(true);
  cancel->Move(2880, 1800, 1215, 375);

  // A user id trimmed on the right can never equal a single blank, so this marks the list as out
  // of date and the next FillDatabaseList reads the records again, even if the same id is typed
  // back.
  UID->Change.Connect([this] { list_owner_ = " "; });
  UID->LostFocus.Connect([this] { FillDatabaseListOrTellOnce(); });
  Combo1->GotFocus.Connect([this] { FillDatabaseListOrTellOnce(); });
  Combo1->Click.Connect([this] { Combo1_Click(); });
  Combo1->Change.Connect([this] { Combo1_Click(); });
  // A list filled for another user id is emptied before it can be shown.
  Combo1->DropDown.Connect([this] {
    if (codepage::ToUpper1252(core::TrimRight(UID->Text())) != list_owner_) Combo1->Clear();
  });
  Combo1->KeyUp.Connect([this](int&, int) { Combo1_KeyUp(); });
  ok->Click.Connect([this] { ok_Click(); });
  cancel->Click.Connect([this] {
    SignedOn = 0;
    core::db_io_stopClock();
    Unload();
  });
}

// Each showing starts afresh with no sign-on and no failed attempts. Clearing list_owner_ makes it
// equal to an empty user id, so leaving the empty box reads no records and keeps the blank entry.
void LoginForm::Form_Load() {
  core::TraceMsg("LOGIN Load Start");
  HookForm(*this);
  SignedOn = 0;
  attempts_ = 0;
  ClearDatabaseList();
  AddBlankDatabaseEntry();
  list_owner_.clear();
  SetCaption(ApplicationTitle() + " log-in");
  // The user records are opened in the standard database, so it has to be selected before
  // db_io_open.
  SelectDatabase("DATA", "STD");
  core::db_io_open(kUid, "");
  forms::Screen::SetMousePointer(forms::vbDefault);
}

void LoginForm::Form_Activate() { UID->SetFocus(); }

void LoginForm::Form_Unload(int&) { UnHookForm(*this); }

void LoginForm::Form_MouseDown(int Button, int Shift, int, int) { ShowFormNameOnCtrlRightClick(*this, Button, Shift); }

// Moves the hidden lists to the row chosen in the box. The bounds tests cover moments when the
// four lists differ in length, as they do while FillDatabaseList is still adding rows.
void LoginForm::Combo1_Click() {
  const int index = Combo1->ListIndex();
  if (index < keys->ListCount()) keys->SetListIndex(index);
  if (index < dbprefs->ListCount()) dbprefs->SetListIndex(index);
  if (index < dbnames->ListCount()) dbnames->SetListIndex(index);
}

// Type-ahead that steps through the entries starting with the typed text, ignoring case. With
// matches at 0 and 1 and the tag at 0, the search starts at 1 and picks it; from tag 1 nothing
// follows, so the tag goes back to -1 and entry 0 is picked. A tag left from a longer list also
// ends in that second search.
void LoginForm::Combo1_KeyUp() {
  const std::string typed = codepage::ToUpper1252(Combo1->Text());
  if (typed.empty()) return;
  int from = std::atoi(Combo1->Tag().c_str());
  auto find = [&](int after) {
    for (int i = after + 1; i < Combo1->ListCount(); ++i)
      if (codepage::ToUpper1252(Combo1->List(i)).starts_with(typed)) return i;
    return -1;
  };
  int found = find(from);
  if (found < 0) {
    Combo1->SetTag("-1");
    found = find(-1);
    if (found < 0) return;
  }
  Combo1->SetListIndex(found);
  Combo1->SetTag(std::to_string(found));
}

// Judges the latest record call by db_io_erc and stores the answer for the rest of the launcher,
// so it must be called before another record call replaces that code.
bool LoginForm::Unreachable() {
  SignOnRecordsUnreachable = db_io_erc == core::kUnreachable;
  return SignOnRecordsUnreachable;
}

// Fills the four lists for the typed user id, reading records only when the id differs from the
// one they were filled for. The result is false only if the records could not be reached; an
// unknown user gives true with a single blank entry, and the refusal is left to ok_Click.
bool LoginForm::FillDatabaseList() {
  const std::string owner = codepage::ToUpper1252(core::TrimRight(UID->Text()));
  if (owner == list_owner_) return true;
  list_owner_ = owner;
  core::ClearRecordBuffer(kUid);
  core::SetField(core::UID_user_id, UID->Text());
  core::db_io_read(kUid, 0, 0);
  const bool found = db_io_erc == 0;
  if (!found) core::TraceMsg("Error on U_FILE Erc= " + std::to_string(db_io_erc));
  ClearDatabaseList();
  const bool reached = !Unreachable();
  if (!reached) {
    list_owner_ = " ";  // filled again once the records are reached
  } else if (found) {
    for (const DatabaseEntry& entry : UserDatabases(UID->Text(), false)) {
      keys->AddItem(entry.directory);
      dbnames->AddItem(entry.name);
      dbprefs->AddItem(entry.prefix);
      Combo1->AddItem(entry.name + " - " + entry.description);
    }
  }
  // The box never stays blank after the user id: the first database is the
  // choice (the Click event moves the hidden lists along), and a user
  // without one gets a blank entry, which OK refuses as no database.
  if (Combo1->ListCount() == 0) AddBlankDatabaseEntry();
  Combo1->SetListIndex(0);
  return reached;
}

void LoginForm::ClearDatabaseList() {
  Combo1->Clear();
  keys->Clear();
  dbnames->Clear();
  dbprefs->Clear();
}

void LoginForm::AddBlankDatabaseEntry() {
  Combo1->AddItem("    ");
  for (forms::ListBox* hidden : {keys, dbnames, dbprefs}) hidden->AddItem("     ");
}

// A successful fill forgets the user told last, so a later failure for the same id is reported
// again.
void LoginForm::FillDatabaseListOrTellOnce() {
  const std::string user = codepage::ToUpper1252(core::TrimRight(UID->Text()));
  if (FillDatabaseList()) {
    told_unreachable_for_.reset();
  } else if (told_unreachable_for_ != user) {
    // Told once for the user id: the box takes the focus, and giving it
    // back would fill the list, and tell, again.
    told_unreachable_for_ = user;
    TellUnreachable();
  }
}

void LoginForm::TellUnreachable() { Refuse(core::UnreachableRecordsMessage(), forms::vbExclamation); }

// By the time a lock is refused, ok_Click may have selected the chosen database, while the next
// attempt reads the user record from the standard one.
void LoginForm::Reset() {
  SelectStandardDatabase();
  UID->SetFocus();
}

// Leaves an audit record in the database that was selected on entry. The user file lives in the
// standard database, so the current directory and prefix are remembered, the standard one is
// selected just for that open, and the first is selected again for the other files. An open that
// fails ends the launcher without the record.
void LoginForm::WriteLockoutAudit() {
  std::string directory, prefix;
  core::db_io_getDirectory(ConnectionHandle, directory, prefix);
  SelectStandardDatabase();
  core::db_io_open(kUid, "");
  SelectDatabase(directory, prefix);
  for (RecordFile file : {kConf, kBup, kFile, kFact, kAo, kAud}) {
    core::db_io_open(file, "");
    if (db_io_erc != 0) terminate();
  }
  if (AuditTrail("T", "")) {
    for (RecordFile file : {kUid, kBup, kFile, kFact, kAo, kAud, kOrg, kCode, kConf, kDept, kDomv, kDocs, kDwfl, kKwth,
                            kLocn, kMove, kSndr})
      core::db_io_close(file);
  }
}

// The first two failures return to the form; the third writes the audit record and ends the
// launcher. USER_ID must be written before WriteLockoutAudit, with a fixed word in place of an id
// that has no user record.
void LoginForm::CountAttempt(bool user_known) {
  if (++attempts_ <= 2) return;
  Tell("Maximum Number of Attempts Exceeded.");
  core::db_io_stopClock();
  if (!user_known) {
    WriteValue("USER_ID", "INTRUDER");
  } else {
    WriteValue("USER_ID", SignedOnUserId);
    core::InitialiseFieldColours();
  }
  WriteLockoutAudit();
  terminate();
}

// Signs the user on in stages, each of which can refuse and return to the form: user record and
// password, choice of database, locks in the other databases, release, password rules, and the
// lock in the chosen database. Only after these are the session values written, the files opened
// and the main window loaded.
void LoginForm::ok_Click() {
  // The busy indicator runs for the whole sign-on and stops on every way out.
  core::db_io_startClock();
  const core::ScopeExit stop_busy_indicator([] { core::db_io_stopClock(); });
  if (!FillDatabaseList()) return TellUnreachable();
  SignedOnUserId = codepage::ToUpper1252(core::Trim(UID->Text()));
  const std::string password = codepage::ToUpper1252(core::Trim(PWD->Text()));

  // Records that cannot be reached say nothing of the user or the password:
  // no attempt counts.
  core::ClearRecordBuffer(kUid);
  core::SetField(core::UID_user_id, UID->Text());
  core::db_io_read(kUid, 0, 0);
  if (Unreachable()) return TellUnreachable();
  const bool user_known = db_io_erc == 0;
  bool password_matches = false;
  try {
    // The password is checked only if the read above found the user, because the call is given no
    // user id of its own.
    password_matches = user_known && VerifyUserPassword(password);
  } catch (const recordio::PasswordStoreUnreachable& unreachable) {
    // A password store the server refused or could not answer from (a full
    // server, a role at its connection limit) says nothing of the password.
    SignOnRecordsUnreachable = true;
    return Refuse(UnreachableStoreMessage(unreachable), forms::vbExclamation);
  }
  if (!password_matches) {
    Refuse(kInvalidSignOn);
    PWD->SetText("");
    PWD->SetFocus();
    // Comes last because the third failure does not return to the form.
    CountAttempt(user_known);
    return;
  }

  // The database: the selected entry, or the only one listed.
  int chosen = Combo1->ListIndex();
  const int listed = keys->ListCount();
  if (chosen < 0) {
    if (listed != 1) {
      Refuse("No database selected to work on.");
      return;
    }
    Refuse("No database selected to work on!");
    Combo1->SetListIndex(0);
    chosen = 0;
  }
  // Catches the blank entry put in for users without a database, and an index beyond the rows of
  // the hidden lists.
  if (chosen >= listed || core::IsBlank(Combo1->List(chosen)) || core::IsBlank(dbnames->List(chosen))) {
    Refuse("No database selected to work on.");
    return;
  }

  // One sign-on per user: the other listed databases first.
  for (int i = 0; i < listed; ++i) {
    if (i == chosen) continue;
    std::string directory = core::TrimRight(keys->List(i));
    CheckDovranePath(directory);
    const std::string name = codepage::ToUpper1252(core::TrimRight(dbnames->List(i)));
    // Each pass replaces the loaded grant and switches with those of another database. The chosen
    // database is therefore loaded after the loop, so that its switches are the ones left in
    // force.
    LoadGrantAndSwitches(name, directory, core::TrimRight(dbprefs->List(i)), true);
    // Where the user may do no more than search, no lock is probed, so being signed on there does
    // not stop this sign-on.
    if (!AnyModuleSwitchBeyondSearch()) continue;
    if (const int16_t status = ProbePickingListLock(); status != 0) {
      Refuse(core::db_io_db_type() == 4
                 ? "User is probably signed on."
                 : core::WithUnreachableReason(
                       "User is probably signed on.\nIf not, check accessibility of picking list file.", status));
      Reset();
      return;
    }
  }

  std::string directory = core::TrimRight(keys->List(chosen));
  const std::string name = codepage::ToUpper1252(core::TrimRight(dbnames->List(chosen)));
  const std::string prefix = codepage::ToUpper1252(core::TrimRight(dbprefs->List(chosen)));
  CheckDovranePath(directory);
  LoadGrantAndSwitches(name, directory, prefix, true);
  ApplyFunctionRules(false);

  SelectDatabase(directory, prefix);
  core::db_io_open(kConf, "");
  if (db_io_erc != 0) return;
  const ReleaseCheck release = CheckRelease();
  if (release != ReleaseCheck::Current) {
    if (release == ReleaseCheck::OldRelease) Tell(kOldReleaseMessage);
    core::db_io_close(kConf);
    return;
  }
  core::db_io_close(kConf);
  // The release is checked against the configuration of the chosen database, but password life and
  // minimum length come from the standard one. kConf is closed before each switch and reopened
  // after it, ending on the chosen database.
  SelectStandardDatabase();
  core::db_io_open(kConf, "");
  if (!CheckPasswordLife()) terminate();
  const int16_t minimum = GetMinPasswordLength();
  core::db_io_close(kConf);
  SelectDatabase(directory, prefix);
  core::db_io_open(kConf, "");

  // -1 reports a failed read and ends the launcher, while 0 means that no minimum applies.
  if (minimum == -1) {
    Tell("Error reading minimum password length.", forms::vbExclamation, ApplicationTitle());
    terminate();
  }
  // The length is that of the trimmed password: with a minimum of 6, four letters and two trailing
  // blanks count as 4 and are refused.
  if (minimum > 0 && static_cast<int>(password.size()) < minimum) {
    core::Beep();
    Refuse(std::string(kShortPasswordText) + "\r\n" +
               "Please contact your Brevant System Administrator to obtain a new Password, or log in as a different "
               "user.",
           forms::vbCritical, Caption() + std::string(10, ' ') + "(Database: " + name + " )");
    PWD->SetText("");
    PWD->SetFocus();
    // A password that is right but too short uses the same counter as a wrong one, so two wrong
    // ones followed by a short one end the launcher.
    CountAttempt(true);
    return;
  }

  // Kept in a variable because the clean-up after a failed open_files and the Pick menu depend on
  // whether a lock was taken.
  const bool locks = AnyModuleSwitchBeyondSearch();
  if (locks) {
    const int16_t status = TakePickingListLock();
    if (status != 0) {
      // These four statuses are reported as a user already signed on; for others the message shows
      // the number.
      const bool taken = status == 84 || status == 85 || status == 88 || status == 94;
      Refuse(taken ? core::WithUnreachableReason("That User is Already Signed On.", status)
                   : "That User's Picking List is Faulty or Unavailable - Error code " + std::to_string(status));
      Reset();
      return;
    }
  }

  WriteValue("DATABASEDIR", directory);
  WriteValue("DATABASENAME", name);
  WriteValue("USER_ID", SignedOnUserId);
  // The session gets a marker in place of the typed password, of which only the length is kept, in
  // SignedOnPasswordLength.
  WriteValue("USER_PASSWORD", kPasswordGivenMarker);
  WriteValue("DB_PREFIX", prefix);
  SignedOnPasswordLength = static_cast<int>(password.size());
  PickingListUser = SignedOnUserId;
  core::InitialiseFieldColours();
  core::db_io_set_userid(SignedOnUserId);
  WriteImageDir(name);
  if (core::db_io_db_type() == 4 && locks) {
    core::db_io_close(kPl);
    core::db_io_open(kPl, "");
  }
  // Files may have been opened in part, so FilesOpen is tested before they are closed, and the
  // picking list is closed only if this sign-on locked it.
  if (!open_files()) {
    close_uid();
    if (FilesOpen) Close_Files();
    if (locks) core::db_io_close(kPl);
    core::db_io_stopClock();  // the program ends here without leaving this scope
    core::db_io_appTerminate();
    EndProcess(0);
  }
  OpenStandardBoxFiles();
  RepairInternalNo(name);

  // When another user signs on, the main window already exists and this returns that same window.
  Brevwin& main = LoadBrevwin();
  main.SetColours();
  main.SetDatabaseCaption(name);
  main.SetChangeDatabaseEnabled(listed > 1);
  if (!locks) main.SetPickMenuVisible(false);
  // Set before the form unloads, because Brevwin tests SignedOn as soon as the modal form returns.
  SignedOn = 1;
  Unload();
}

}  // namespace brev::launcher
