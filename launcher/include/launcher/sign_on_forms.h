// The forms that sign a user on or move him: the login form, the database
// selection, the change of database and the password change.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "forms/button_controls.h"
#include "forms/form.h"
#include "forms/forms_collection.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "launcher/sign_on_rules.h"

namespace brev::launcher {

class LoginForm : public forms::Form {
 public:
  LoginForm();

  forms::TextBox* UID = nullptr;
  forms::TextBox* PWD = nullptr;
  forms::ComboBox* Combo1 = nullptr;
  forms::ListBox* keys = nullptr;
  forms::ListBox* dbnames = nullptr;
  forms::ListBox* dbprefs = nullptr;
  forms::CommandButton* ok = nullptr;
  forms::CommandButton* cancel = nullptr;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_MouseDown(int Button, int Shift, int X, int Y) override;
  void Form_Unload(int& Cancel) override;

 private:
  // Fills the database list for the user id typed and selects its first
  // entry; false when the records could not be reached (the list holds only
  // a blank entry and is filled again later).
  bool FillDatabaseList();
  // The list filled as the focus moves; records that cannot be reached are
  // told once for each user id.
  void FillDatabaseListOrTellOnce();
  void ClearDatabaseList();
  // One entry of blanks in the box and the hidden lists alike.
  void AddBlankDatabaseEntry();
  // Whether the latest record operation found the records unreachable; notes
  // it for the launcher's exit status.
  bool Unreachable();
  void TellUnreachable();
  void ok_Click();
  void Combo1_Click();
  void Combo1_KeyUp();
  void Reset();
  void CountAttempt(bool user_known);
  void WriteLockoutAudit();

  int attempts_ = 0;
  std::string list_owner_;
  std::optional<std::string> told_unreachable_for_;
};

// The database selection (DBSEL) and the change of database (DBCHG) share
// their list.
class DatabaseListForm : public forms::Form {
 public:
  DatabaseListForm(std::string name, std::string caption, int width);

  forms::ListBox* List1 = nullptr;
  forms::ListBox* keys = nullptr;
  forms::ListBox* dbprefs = nullptr;
  forms::CommandButton* OK = nullptr;
  forms::CommandButton* cancel = nullptr;

 protected:
  void FillList(const std::string& user_id);
  // The database name of a line: the text before its separator.
  static std::string NameOfLine(const std::string& line);
  void Form_MouseDown(int Button, int Shift, int X, int Y) override;
  void Form_Unload(int& Cancel) override;
  virtual void OK_Click() = 0;
};

class DatabaseSelectForm : public DatabaseListForm {
 public:
  DatabaseSelectForm();

 protected:
  void Form_Load() override;
  void OK_Click() override;

 private:
  void GiveUp();
};

class DatabaseChangeForm : public DatabaseListForm {
 public:
  DatabaseChangeForm();

 protected:
  void Form_Load() override;
  void OK_Click() override;
};

class ChangePasswordForm : public forms::Form {
 public:
  ChangePasswordForm();

  forms::Label* UserID2 = nullptr;
  forms::Label* UserName2 = nullptr;
  forms::TextBox* Password2 = nullptr;
  forms::TextBox* NewPassword2 = nullptr;
  forms::TextBox* ConfirmPassword2 = nullptr;
  forms::CommandButton* ok = nullptr;
  forms::CommandButton* cancel = nullptr;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(int& Cancel) override;

 private:
  void ok_Click();
  void ChangeThePassword();
  bool CountFailure();
  int attempts_ = 0;
  bool record_read_ = false;
};

// Shows a form modally and returns when it has gone.
template <class T>
void ShowModal() {
  auto& form = forms::Load<T>();
  if (form.IsLoaded()) form.Show(forms::vbModal);
}

// The "Form name: " box of Ctrl + right button.
void ShowFormNameOnCtrlRightClick(forms::Form& form, int button, int shift);

}  // namespace brev::launcher
