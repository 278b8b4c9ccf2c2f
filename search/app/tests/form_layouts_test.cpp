// Every registered form of the search program, loaded on the sample as the
// signed-on user opens it and shown with the installation's fonts: its
// designed layout holds (texts fit, controls inside their containers, none
// covering another). The offences are listed by form and control.
#include <QPointer>

#include <algorithm>
#include <set>

#include "app_fixture.h"
#include "attachments/register_attachments.h"
#include "details/register_details.h"
#include "extmeta/register_extmeta.h"
#include "forms/testing/layout_check.h"
#include "fulltext/register_fulltext.h"
#include "lookups/lookup_forms.h"
#include "results/result_list_form.h"
#include "workflow/register_workflow.h"
#include "wordsearch/register.h"

namespace brev::app::testing {
namespace {

using FormLayouts = AppFixture;

TEST_F(FormLayouts, EverySearchProgramFormHoldsItsLayout) {
  wordsearch::RegisterWordSearchForms();
  results::RegisterResultForms();
  details::RegisterDetailWindows();
  lookups::RegisterLookupForms();
  workflow::RegisterWorkflowWindows();
  attachments::RegisterAttachmentForms();
  extmeta::RegisterExtendedMetadataForms();
  fulltext::RegisterFullTextForms();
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
  // Offences of layouts that their Parts fix (column shares, the detail
  // window's description boxes) or that other work on the windows mends;
  // each must still occur, so that a mended one leaves the list.
  const std::set<std::string> open_offences = {
      "ACV0.Table1: heading \"Date Allocated\" needs 75 px, column 3 has 70",
      "ACV0.Table1: heading \"Date Completed\" needs 83 px, column 5 has 70",
      "ACV0.Table1: heading \"Delegating Officer\" needs 92 px, column 8 has 87",
      "ACV0.Table1: heading \"Hours Budgeted\" needs 83 px, column 9 has 52",
      "ACV0.Table1: heading \"Hours Used\" needs 62 px, column 10 has 52",
      "ACV0.Table1: heading \"Priority\" needs 38 px, column 2 has 35",
      "ACV0.Table1: heading \"Responsible Officer\" needs 100 px, column 7 has 87",
      "ADV0.lblDelegator: covers ADV0.del_ao",
      "DocFrm.lblDelegator: covers DocFrm.del_ao",
      "FileNumberList.lsvTable: heading \"Part No\" needs 41 px, column 2 has 36",
      "frmViewer.Mhview1: covers frmViewer.fraNavigation",
  };
  std::string listed;
  for (const std::string& offence : offences)
    if (open_offences.count(offence) == 0) listed += offence + "\n";
  EXPECT_EQ(listed, "") << "offences by form and control";
  for (const std::string& open : open_offences)
    EXPECT_NE(std::find(offences.begin(), offences.end(), open), offences.end()) << "mended: " << open;
}

}  // namespace
}  // namespace brev::app::testing
