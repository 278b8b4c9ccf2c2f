// Every registered form of the search program, loaded on the sample as the
// signed-on user opens it and shown with the installation's fonts: its
// designed layout holds (texts fit, controls inside their containers, none
// covering another). The offences are listed by form and control.
#include <QPointer>

#include <algorithm>
#include <map>

#include "app_fixture.h"
#include "designed_layout_offences.h"
#include "every_window.h"
#include "forms/testing/layout_check.h"

namespace brev::app::testing {
namespace {

using FormLayouts = AppFixture;

TEST_F(FormLayouts, EverySearchProgramFormHoldsItsLayout) {
  RegisterEveryWindow();
  SearchMenu& main = Start();
  main.Show();
  h_.Process();
  std::vector<std::string> offences = forms::testing::LayoutOffences(main);
  const std::vector<std::string> names = AvailableFormNames();
  ASSERT_GT(names.size(), 20u);
  for (const std::string& name : names) {
    QPointer<forms::Form> form = &NewForm(name);
    if (!form->IsLoaded()) continue;  // it declined to open without a record
    if (!form->Visible()) form->Show();
    h_.Process();
    if (form == nullptr || !form->IsLoaded()) continue;  // it closed itself
    for (std::string& offence : forms::testing::LayoutOffences(*form)) offences.push_back(std::move(offence));
    form->Unload();
    h_.Process();
  }
  // The designed offences must still occur, so that a mended one leaves the list.
  const std::map<std::string, std::string>& designed_offences = DesignedLayoutOffences();
  std::string listed;
  for (const std::string& offence : offences)
    if (designed_offences.count(offence) == 0) listed += offence + "\n";
  EXPECT_EQ(listed, "") << "offences by form and control";
  for (const auto& [designed, reason] : designed_offences)
    EXPECT_NE(std::find(offences.begin(), offences.end(), designed), offences.end()) << "mended: " << designed << " (" << reason << ")";
}

}  // namespace
}  // namespace brev::app::testing
