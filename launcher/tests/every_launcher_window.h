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
         [&h]() -> forms::Form& {
           LoginForm& login = h.Load<LoginForm>();
           login.UID->SetText("CLERK");
           forms::Dispatch(*login.Combo1, "GotFocus", login.Combo1->GotFocus);  // the user's databases
           if (login.Combo1->ListCount() > 0) login.Combo1->SetListIndex(0);
           return login;
         }},
        {"DatabaseSelectForm", [&h]() -> forms::Form& { return h.Load<DatabaseSelectForm>(); }},
        {"DatabaseChangeForm", [&h]() -> forms::Form& { return h.Load<DatabaseChangeForm>(); }},
        {"ChangePasswordForm", [&h]() -> forms::Form& { return h.Load<ChangePasswordForm>(); }},
        {"Brevwin",
         []() -> forms::Form& {
           Brevwin& main = LoadBrevwin();
           main.ConfigBrevwin();
           return main;
         }},
        {"AboutForm", [&h]() -> forms::Form& { return h.Load<AboutForm>(); }},
        {"CalForm", [&h]() -> forms::Form& { return h.Load<CalForm>(); }},
        {"UserColoursForm", [&h]() -> forms::Form& { return h.Load<UserColoursForm>(); }},
        {"soundPreferences", [&h]() -> forms::Form& { return h.Load<soundPreferences>(); }},
        {"frmDump", [&h]() -> forms::Form& { return h.Load<frmDump>(); }},
        {"frmDUDNotify", [&h]() -> forms::Form& { return h.Load<frmDUDNotify>(); }},
    };
  }

  forms::testing::Harness h_;
};

}  // namespace brev::launcher::testkit
