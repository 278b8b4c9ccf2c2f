// Every form of the launcher, loaded over the test databases and shown with
// the installation's fonts: its designed layout holds (texts fit, controls
// inside their containers, none covering another), offences listed by form
// and control.
#include <gtest/gtest.h>

#include <QPointer>

#include <functional>

#include "forms/forms_collection.h"
#include "forms/testing/harness.h"
#include "forms/testing/layout_check.h"
#include "launcher/calendar_form.h"
#include "launcher/colours_form.h"
#include "launcher/dud_watch.h"
#include "launcher/main_window.h"
#include "launcher/screen_dumps.h"
#include "launcher/sign_on_forms.h"
#include "launcher/sound_preferences_form.h"
#include "launcher/splash_form.h"
#include "launcher_fixture.h"

namespace brev::launcher {
namespace {

class FormLayouts : public testkit::LauncherFixture {
 protected:
  ~FormLayouts() override {
    SetProcessEnder([](int) {});
    forms::Forms().UnloadAll();
  }
  forms::testing::Harness h_;
};

TEST_F(FormLayouts, EveryLauncherFormHoldsItsLayout) {
  core::SetDefaultCodeSwitches();
  // Every module's button shows, with its picture and caption.
  for (std::string& module : core::CodeSwitches1) module = "Y";
  // A database described as the sample's are, for the log-in's box to show.
  AddDatabase("GENERAL", "General correspondence");
  AddUser("CLERK", "search22");
  AddGrant("CLERK", "GENERAL", "1");
  SetProcessEnder([](int) {});  // closing the login or main window ends the launcher
  const std::vector<std::function<forms::Form&()>> loaders = {
      [&]() -> forms::Form& { return h_.Load<SplashForm>(); },
      [&]() -> forms::Form& {
        LoginForm& login = h_.Load<LoginForm>();
        login.UID->SetText("CLERK");
        login.Combo1->GotFocus.Raise();  // the user's databases
        login.Combo1->SetListIndex(0);
        return login;
      },
      [&]() -> forms::Form& { return h_.Load<DatabaseSelectForm>(); },
      [&]() -> forms::Form& { return h_.Load<DatabaseChangeForm>(); },
      [&]() -> forms::Form& { return h_.Load<ChangePasswordForm>(); },
      [&]() -> forms::Form& {
        Brevwin& main = LoadBrevwin();
        main.ConfigBrevwin();
        return main;
      },
      [&]() -> forms::Form& { return h_.Load<AboutForm>(); },
      [&]() -> forms::Form& { return h_.Load<CalForm>(); },
      [&]() -> forms::Form& { return h_.Load<UserColoursForm>(); },
      [&]() -> forms::Form& { return h_.Load<soundPreferences>(); },
      [&]() -> forms::Form& { return h_.Load<frmDump>(); },
      [&]() -> forms::Form& { return h_.Load<frmDUDNotify>(); },
  };
  std::string listed;
  for (size_t i = 0; i < loaders.size(); ++i) {
    QPointer<forms::Form> form;
    try {
      form = &loaders[i]();
    } catch (const testkit::LauncherEnded& ended) {
      ADD_FAILURE() << "form " << i << " ended the launcher with " << ended.status;
      continue;
    }
    if (!form->IsLoaded()) continue;
    if (!form->Visible()) form->Show();
    h_.Process();
    if (form == nullptr || !form->IsLoaded()) continue;
    for (const std::string& offence : forms::testing::LayoutOffences(*form)) listed += offence + "\n";
    form->Unload();
    h_.Process();
  }
  EXPECT_EQ(listed, "") << "offences by form and control";
}

}  // namespace
}  // namespace brev::launcher
