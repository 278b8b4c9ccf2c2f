// Every window of the launcher, loaded over the test databases, then every
// one of its event handlers fired as the window system fires it with the
// records out of reach (failed_read_sweep.h): the launcher goes on, and a
// handler whose reads failed tells it once, the server named.
#include <gtest/gtest.h>

#include <QPointer>

#include "core/form_helpers.h"
#include "every_launcher_window.h"
#include "failed_read_sweep.h"
#include "forms/event_dispatch.h"
#include "forms/ui_services.h"

namespace brev::launcher {
namespace {

class EveryLauncherHandler : public testkit::LauncherWindows {
 protected:
  // The programs' form services, as the launcher's main installs them.
  EveryLauncherHandler() { core::InstallFormServices(); }
  ~EveryLauncherHandler() override {
    forms::SetHandlerFailureHook({});
    forms::SetMessageCompletion({});
  }
};

TEST_F(EveryLauncherHandler, TellsAFailedReadOnceAndGoesOn) {
  for (const testkit::LauncherWindow& window : EveryWindow()) {
    QPointer<forms::Form> form;
    const auto open = [&]() -> forms::Form* {
      if (form && form->IsLoaded()) return form.data();
      try {
        form = &window.load();
      } catch (const testkit::LauncherEnded&) {
        return nullptr;
      }
      if (form && form->IsLoaded() && !form->Visible()) form->Show();
      h_.Process();
      return form && form->IsLoaded() ? form.data() : nullptr;
    };
    // Not held here yet, each read on the launcher's own files with a status
    // that a file not open shares: the log-in form's list of the user's
    // databases (the sign-on's own tests hold what it tells of records out
    // of reach), the calendar's day codes and Change Database's list.
    const auto passed_over = [&](const std::string& handler) {
      return (window.name == "LoginForm" && handler == "Combo1_GotFocus") ||
             (window.name == "Brevwin" && (handler == "Calendar_Click" || handler == "OnChangeDatabase_Click")) ||
             (window.name == "CalForm" && handler == "Cal_SelChange");
    };
    EXPECT_EQ(core::testkit::EveryHandlerFindings(h_, open, passed_over), "") << window.name;
    if (form && form->IsLoaded()) form->Unload();
    h_.Process();
  }
}

}  // namespace
}  // namespace brev::launcher
