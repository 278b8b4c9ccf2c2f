// Every window of the launcher, loaded over the test databases, then every
// one of its event handlers fired as the window system fires it with the
// records out of reach (failed_read_sweep.h): the launcher goes on, and a
// handler whose reads failed tells it once, the server named; and the focus
// after a handler's box is where the handler left it.
#include <gtest/gtest.h>

#include <QPointer>

#include <functional>
#include <string>

#include "core/form_helpers.h"
#include "every_launcher_window.h"
#include "failed_read_sweep.h"
#include "forms/event_dispatch.h"
#include "forms/testing/focus_after_box.h"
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

  // Runs `sweep` over each window, given the way to open it (loaded afresh
  // unless it is open; nullptr when it declines to open or ends the launcher).
  using Opener = std::function<forms::Form*()>;
  void ForEveryWindow(const std::function<void(const std::string& name, const Opener& open)>& sweep) {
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
      sweep(window.name, open);
      if (form && form->IsLoaded()) form->Unload();
      h_.Process();
    }
  }
};

TEST_F(EveryLauncherHandler, TellsAFailedReadOnceAndGoesOn) {
  ForEveryWindow([&](const std::string& name, const Opener& open) {
    EXPECT_EQ(core::testkit::EveryHandlerFindings(h_, open), "") << name;
  });
}

// Every handler of every window that shows a box (its reads failing, as
// most then do): once the box is answered and the window has the activation
// back, the focus is where the handler left it.
TEST_F(EveryLauncherHandler, TheFocusAfterAHandlersBoxIsWhereTheHandlerLeftIt) {
  const auto records_away = [](const std::function<void()>& fire) {
    const core::testkit::UnreachableReads away(core::testkit::UnreachableReads::kEveryFile, core::kUnreachable);
    fire();
  };
  ForEveryWindow([&](const std::string& name, const Opener& open) {
    EXPECT_EQ(::testing::PrintToString(forms::testing::FocusAfterBoxFindings(h_, open, records_away)), "{}") << name;
  });
}

}  // namespace
}  // namespace brev::launcher
