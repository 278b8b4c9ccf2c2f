// Every window of the launcher, loaded as its user meets it over the test
// databases (launcher_fixture.h): the log-in form with CLERK's databases
// listed, the main window with every module's button, and the small windows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "forms/event_dispatch.h"
#include "forms/testing/harness.h"
#include "launcher/calendar_form.h"
#include "launcher/colours_form.h"
#include "launcher/dud_watch.h"
#include "launcher/launcher_files.h"
#include "launcher/main_window.h"
#include "launcher/screen_dumps.h"
#include "launcher/sign_on_forms.h"
#include "launcher/sound_preferences_form.h"
#include "launcher/splash_form.h"
#include "launcher_fixture.h"

namespace brev::launcher::testkit {

struct LauncherWindow {
  std::string name;
  std::function<forms::Form&()> load;
};

// The records the windows show: every module's switch on, a database
// described as the sample's are, and CLERK granted it. Closing the log-in or
// the main window, which ends the launcher, ends nothing here.
class LauncherWindows : public LauncherFixture {
 protected:
  LauncherWindows() {
    core::SetDefaultCodeSwitches();
    for (std::string& module : core::CodeSwitches1) module = "Y";
    AddDatabase("GENERAL", "General correspondence");
    AddUser("CLERK", "search22");
    AddGrant("CLERK", "GENERAL", "1");
    SetProcessEnder([](int) {});
  }
  ~LauncherWindows() override {
    SetProcessEnder([](int) {});
    forms::Forms().UnloadAll();
  }

  std::vector<LauncherWindow> EveryWindow() {
    forms::testing::Harness& h = h_;
    return {
        {"SplashForm", [&h]() -> forms::Form& { return h.Load<SplashForm>(); }},
        {"LoginForm",
         [this, &h]() -> forms::Form& {
           OpenUserFilesAsStartUpLeavesThem();
           LoginForm& login = h.Load<LoginForm>();
           login.UID->SetText("CLERK");
           forms::Dispatch(*login.Combo1, "GotFocus", login.Combo1->GotFocus);  // the user's databases
           if (login.Combo1->ListCount() > 0) login.Combo1->SetListIndex(0);
           return login;
         }},
        {"DatabaseSelectForm",
         [this, &h]() -> forms::Form& {
           OpenUserFilesAsStartUpLeavesThem();
           return h.Load<DatabaseSelectForm>();
         }},
        {"DatabaseChangeForm",
         [this, &h]() -> forms::Form& {
           OpenUserFilesAsStartUpLeavesThem();
           return h.Load<DatabaseChangeForm>();
         }},
        {"ChangePasswordForm", [&h]() -> forms::Form& { return h.Load<ChangePasswordForm>(); }},
        {"Brevwin",
         [this]() -> forms::Form& {
           OpenFilesAsSignOnLeavesThem();
           Brevwin& main = LoadBrevwin();
           main.ConfigBrevwin();
           return main;
         }},
        {"AboutForm", [&h]() -> forms::Form& { return h.Load<AboutForm>(); }},
        {"CalForm",
         [this, &h]() -> forms::Form& {
           OpenFilesAsSignOnLeavesThem();
           return h.Load<CalForm>();
         }},
        {"UserColoursForm", [&h]() -> forms::Form& { return h.Load<UserColoursForm>(); }},
        {"soundPreferences", [&h]() -> forms::Form& { return h.Load<soundPreferences>(); }},
        {"frmDump", [&h]() -> forms::Form& { return h.Load<frmDump>(); }},
        {"frmDUDNotify", [&h]() -> forms::Form& { return h.Load<frmDUDNotify>(); }},
    };
  }

  // The session and the user files open in the standard database, as
  // start-up leaves them for the windows that list the user's databases: a
  // handler of a window before (an exit, a sign-on again) may have ended the
  // one and closed the others, and reads there would answer for neither.
  void OpenUserFilesAsStartUpLeavesThem() {
    ConnectedInTheStandardDatabase();
    for (RecordFile file : {kUid, kDb, kUdb}) core::db_io_close(file);
    OpenUserFiles();
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // The database's files open as a sign-on leaves them for the main window
  // and the windows it opens.
  void OpenFilesAsSignOnLeavesThem() {
    ConnectedInTheStandardDatabase();
    Close_Files();
    ASSERT_TRUE(open_files());
  }
  void ConnectedInTheStandardDatabase() {
    core::db_io_setDirectory(core::MainConnection, Folder(), "STD");
    if (core::db_io_erc == IO_BAD_HANDLE) {
      core::db_io_connect(1, core::MainConnection);
      ASSERT_EQ(core::db_io_erc, 0);
    }
    ConnectionHandle = core::MainConnection;
    SelectDatabase(Folder(), "STD");
  }

  forms::testing::Harness h_;
};

}  // namespace brev::launcher::testkit
