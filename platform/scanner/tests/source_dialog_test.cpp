// The program scanner's source selection dialog, on its own and over SANE's
// test back end with two devices.
#include "scanner/source_dialog.h"

#include <gtest/gtest.h>

#include "forms/list_controls.h"
#include "forms/testing/harness.h"
#include "scanner/sane_test_device.h"
#include "scanner/scanner.h"
#include "testsupport/outside_needs.h"

namespace brev::scanner {
namespace {

// The cast to a reference throws std::bad_cast when the control is of another type, so a changed
// dialog fails the test at once.
forms::ListBox& Sources(forms::testing::Harness& h, forms::Form& dialog) {
  return dynamic_cast<forms::ListBox&>(h.Find(dialog, "lstSources"));
}

TEST(SourceDialog, ListsTheSourcesAndAnswersTheChoice) {
  forms::testing::Harness h;
  const std::vector<std::string> sources{"test:0", "test:1", "test:2"};
  struct Case {
    const char* button;
    int pick;
    int answer;
  };
  // OK with row 2 picked answers 2. Cancel answers -1 although row 2 was picked. A pick of -1
  // leaves the selection alone, so OK answers the preselected row 1.
  for (const Case& c : {Case{"cmdOK", 2, 2}, Case{"cmdCancel", 2, -1}, Case{"cmdOK", -1, 1}}) {
    std::vector<std::string> listed;
    // Starts at a value that differs from the expected 1, so a handler that never ran fails the
    // check below.
    int preselected = -2;
    // The answer is registered before the dialog is opened, and the handler passes what it saw out
    // through the captured locals.
    h.OnModal("frmSelectSource", [&](forms::Form& dialog) {
      EXPECT_EQ(dialog.Caption(), "Select Source");
      forms::ListBox& list = Sources(h, dialog);
      for (int i = 0; i < list.ListCount(); ++i) listed.push_back(list.List(i));
      preselected = list.ListIndex();
      if (c.pick >= 0) list.SetListIndex(c.pick);
      h.Click(dialog, c.button);
    });
    EXPECT_EQ(ChooseSourceInDialog(sources, "test:1"), c.answer) << c.button << " " << c.pick;
    EXPECT_EQ(listed, sources);
    EXPECT_EQ(preselected, 1) << "the current source is selected";
  }
  // Without a current source the first is selected.
  h.OnModal("frmSelectSource", [&](forms::Form& dialog) { h.Click(dialog, "cmdOK"); });
  EXPECT_EQ(ChooseSourceInDialog(sources, ""), 0);
}

TEST(SourceDialog, TheProgramScannerAsksAmongSeveralSaneDevices) {
  forms::testing::Harness h;
  testing::SaneTestDevice two(2);
  SetProgramScanner(nullptr);
  Scanner& scanner = ProgramScanner();
  BREV_SANE_TEST_DEVICE_LISTED(scanner);
  h.OnModal("frmSelectSource", [&](forms::Form& dialog) {
    // Row 1 rather than row 0, so the name checked below cannot come from a first row selected by
    // default.
    Sources(h, dialog).SetListIndex(1);
    h.Click(dialog, "cmdOK");
  });
  scanner.SelectSource();
  EXPECT_EQ(scanner.SourceName(0), "test:1");
  EXPECT_TRUE(h.UnansweredModals().empty());
  SetProgramScanner(nullptr);
}

}  // namespace
}  // namespace brev::scanner
