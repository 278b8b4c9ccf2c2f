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
#include "every_launcher_window.h"

namespace brev::launcher {
namespace {

using FormLayouts = testkit::LauncherWindows;

TEST_F(FormLayouts, EveryLauncherFormHoldsItsLayout) {
  const std::vector<testkit::LauncherWindow> windows = EveryWindow();
  std::string listed;
  for (const testkit::LauncherWindow& window : windows) {
    QPointer<forms::Form> form;
    try {
      form = &window.load();
    } catch (const testkit::LauncherEnded& ended) {
      ADD_FAILURE() << window.name << " ended the launcher with " << ended.status;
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
