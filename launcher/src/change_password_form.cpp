// The password change of the signed-on user. The user record stays locked
// while the form is open; the new password goes to the password store.
#include <initializer_list>
#include <string>

#include "codepage/codepage.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/password_store.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_windows.h"
#include "core/show_message.h"
#include "core/texts.h"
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

constexpr char kSystemMessage[] = "System Message";
// The topic of the help file on changing a password: the buttons and text
// boxes open it on F1, the Help button too.
constexpr int kHelpContext = 5002;

// Gives ten characters, the exact length of the record field it is written to: 7 March 2024
// becomes "07/03/2024".
std::string DayMonthYear(const core::Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.day, date.month, date.year);
  return text;
}

}  // namespace

ChangePasswordForm::ChangePasswordForm() : Form("ChangePassword") {
  SetCaption("Change User Password");
  SetBorderStyle(3);
  SetControlBox(false);
  Move(0, 0, 5200, 3300);
  int top = 180;
  // Each call places a label and moves top down by 420, giving 180, 600, 1020, 1440 and 1860. The
  // value labels and text boxes below repeat these numbers by hand, so a row added or moved here
  // must be changed there too.
  auto row = [&](const char* label_name, const char* caption) {
    auto* label = Add<forms::Label>(label_name);
    label->SetCaption(caption);
    label->Move(180, top, 1800, 285);
    top += 420;
  };
  row("UserID1", "User ID:");
  row("UserName1", "Full Name:");
  row("Password1", "Password:");
  row("NewPassword1", "&New Password:");
  row("ConfirmPassword1", "&Confirm Password:");
  UserID2 = Add<forms::Label>("UserID2");
  UserID2->Move(2100, 180, 2800, 285);
  UserName2 = Add<forms::Label>("UserName2");
  UserName2->Move(2100, 600, 2800, 285);
  // Input is masked and ends at 10 characters, which is also the highest minimum
  // GetMinPasswordLength can return, so a configured minimum can be met.
  auto box = [&](const char* name, int y) {
    auto* text = Add<forms::TextBox>(name);
    text->SetPasswordChar('*');
    text->SetMaxLength(10);
    text->Move(2100, y, 1800, 315);
    return text;
  };
  Password2 = box("Password2", 1020);
  NewPassword2 = box("NewPassword2", 1440);
  ConfirmPassword2 = box("ConfirmPassword2", 1860);
  ok = Add<forms::CommandButton>("ok");
  ok->SetCaption("&OK");
  ok->SetDefault(true);
  ok->Move(600, 2460, 1215, 375);
  cancel = Add<forms::CommandButton>("cancel");
  cancel->SetCaption("&Cancel");
  cancel->SetCancel(true);
  cancel->Move(1980, 2460, 1215, 375);
  auto* help = Add<forms::CommandButton>("Help");
  help->SetCaption("&Help");
  help->Move(3360, 2460, 1215, 375);
  help->Click.Connect(
      [] { core::ShowHelpFile(ProgramPath + "ZIREDAR.OVA", forms::HELP_CONTEXT, std::to_string(kHelpContext)); });
  ok->Click.Connect([this] { ok_Click(); });
  cancel->Click.Connect([this] { Unload(); });
  for (forms::Control* control :
       std::initializer_list<forms::Control*>{Password2, NewPassword2, ConfirmPassword2, ok, cancel, help})
    control->SetHelpContextID(kHelpContext);
}

// Reads the signed-on user's record into the UID buffer, where VerifyUserPassword and
// StoreUserPassword later expect it. If the read fails the form unloads itself, and ShowModal then
// finds it not loaded and doesn't show it.
void ChangePasswordForm::Form_Load() {
  HookForm(*this);
  attempts_ = 0;
  SelectDatabase("data", "std");
  core::db_io_open(kUid, "");
  std::string shown;
  if (core::ipcReadString("USER_ID", shown)) UserID2->SetCaption(shown);
  // The read finds the record by the key in the buffer, so the buffer is emptied first and then
  // holds nothing but the user id.
  core::ClearRecordBuffer(kUid);
  core::SetField(core::UID_user_id, SignedOnUserId);
  core::db_io_read(kUid, 0, 2);
  // Status 84 means the record is locked elsewhere; it is tested before the general failure to
  // give its own message.
  if (db_io_erc == 84) {
    core::ShowMessage("Record is being locked.", forms::vbCritical, kSystemMessage);
    Unload();
    return;
  }
  if (db_io_erc != 0) {
    core::ShowMessage("ERROR: UID file could not be accessed. (db_io_erc " + std::to_string(db_io_erc) + ")",
                      forms::vbCritical, kSystemMessage);
    Unload();
    return;
  }
  // Set only after a successful read, so that Form_Unload doesn't unlock a record this form never
  // got.
  record_read_ = true;
  UserID2->SetCaption(core::FieldText(core::UID_user_id));
  UserName2->SetCaption(FieldText(kUid, 30, 30));
}

void ChangePasswordForm::Form_Activate() { Password2->SetFocus(); }

void ChangePasswordForm::Form_Unload(int&) {
  UnHookForm(*this);
  if (record_read_) core::db_io_unlock(kUid);
}

// One count covers a wrong old password, a mismatch and a too short new one: one of each closes
// the form. On true the form has been unloaded, so the caller must return without touching its
// controls.
bool ChangePasswordForm::CountFailure() {
  if (++attempts_ < 3) return false;
  core::ShowMessage(std::string("Maximum Number of Attempts Exceeded.") + "\r\r\n" + "To change your password, " +
                        "you must SignOff and then SignOn again.",
                    forms::vbCritical, kSystemMessage);
  // Form_Load sets the count back to 0, so without this the user could reopen the form for three
  // more tries.
  if (Brevwin* main = LoadedBrevwin()) main->SetChangePasswordEnabled(false);
  Unload();
  return true;
}

void ChangePasswordForm::ok_Click() {
  // A password store that cannot be reached counts no failure and changes nothing.
  try {
    ChangeThePassword();
  } catch (const recordio::PasswordStoreUnreachable& unreachable) {
    // The store's words say whether the old password could not be checked
    // or the new one not stored.
    core::ShowMessage("The password was not changed.\n" + UnreachableStoreMessage(unreachable), forms::vbExclamation,
                      kSystemMessage);
  }
}

// Runs every check before the first write, so a refusal at any of them leaves the store and the
// record as they were. Exceptions from the password store pass through to ok_Click.
void ChangePasswordForm::ChangeThePassword() {
  if (!VerifyUserPassword(Password2->Text())) {
    Password2->SetFocus();
    if (CountFailure()) return;
    Password2->SetText("");
    core::ShowMessage("Invalid Password. Please Re-type your Password.", forms::vbCritical, kSystemMessage);
    return;
  }
  // The match and length tests work on the normalised text, not on the characters as typed.
  const std::string fresh = core::PasswordStore::Normalise(NewPassword2->Text());
  const std::string confirm = core::PasswordStore::Normalise(ConfirmPassword2->Text());
  auto clear_new = [this] {
    NewPassword2->SetText("");
    ConfirmPassword2->SetText("");
    NewPassword2->SetFocus();
  };
  if (fresh != confirm) {
    if (CountFailure()) return;
    core::ShowMessage(std::string("New Password and Confirm Password are not the same.") + "\r\r\n" +
                          "Please Re-enter your Passwords.",
                      forms::vbExclamation, "Password Confirmation");
    clear_new();
    return;
  }
  // GetMinPasswordLength needs CONF open in the standard database. The current directory and
  // prefix are kept and selected again right after the read, before any of the returns below.
  std::string directory, prefix;
  core::db_io_getDirectory(ConnectionHandle, directory, prefix);
  core::db_io_close(kConf);
  SelectDatabase("data", "std");
  core::db_io_open(kConf, "");
  const int16_t minimum = GetMinPasswordLength();
  SelectDatabase(directory, prefix);
  if (minimum == -1) {
    core::ShowMessage("Error reading minimum password length.", forms::vbExclamation, ApplicationTitle());
    return;
  }
  // A minimum of 0 sets no limit. With a minimum of 6, five characters are refused and counted as
  // a failure.
  if (minimum > 0 && static_cast<int>(fresh.size()) < minimum) {
    if (CountFailure()) return;
    core::ShowMessage("Password must be at least " + std::to_string(minimum) + " characters. Please re-enter.",
                      forms::vbExclamation, "New Password");
    clear_new();
    return;
  }
  // Reached with an empty password only when the minimum is 0, since a positive minimum has
  // already refused it above. Not counted as a failure.
  if (fresh.empty()) {
    core::ShowMessage("Your Password is empty !\r\nPlease type in a new password.", forms::vbExclamation,
                      "Password Confirmation");
    clear_new();
    return;
  }
  // The store still holds the old password here, so a match means the new one is the same. This
  // must come before StoreUserPassword, after which it would match every time.
  if (VerifyUserPassword(fresh)) {
    core::ShowMessage("The old password is identical to the new password. Please Type in a different password.",
                      forms::vbInformation, ApplicationTitle());
    return;
  }
  if (!StoreUserPassword(fresh)) {
    core::ShowMessage("The new password could not be stored.", forms::vbOKOnly, kSystemMessage);
    return;
  }
  // StoreUserPassword has overwritten the old password field in the buffer; the rewrite saves that
  // together with the date of the change.
  core::SetField(core::FieldAt(kUid, 165, 10), DayMonthYear(Today()));
  core::db_io_rewrite(kUid);
  if (db_io_erc != 0) {
    core::ShowMessage("'db_io_rewrite' generated error code: " + std::to_string(db_io_erc), forms::vbOKOnly,
                      kSystemMessage);
  } else {
    // The session learns that a password was given and how long it is, never its text.
    WriteValue("USER_PASSWORD", kPasswordGivenMarker);
    SignedOnPasswordLength = static_cast<int>(fresh.size());
  }
  // Whether or not the rewrite succeeded, the record is read again, so the buffer holds it as
  // stored; Form_Unload then releases it.
  core::ClearRecordBuffer(kUid);
  core::SetField(core::UID_user_id, SignedOnUserId);
  core::db_io_read(kUid, 0, 2);
  Unload();
}

}  // namespace brev::launcher
