// Every window of the search program, opened on the sample while its records
// can be read, then every one of its event handlers fired as the window
// system fires it with the records out of reach (failed_read_sweep.h): the
// program goes on, and a handler whose reads failed tells it once, the
// server named. The main window's menu commands are handlers of its own.
// And a window whose lists cannot be read as it opens says so and goes; and
// the focus after a handler's box is where the handler left it.
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/field_access.h"
#include "core/locations.h"
#include "every_window.h"
#include "failed_read_sweep.h"
#include "forms/list_controls.h"
#include "forms/testing/focus_after_box.h"
#include "scanner/scanner.h"

namespace brev::app::testing {
namespace {

class EveryWindow : public AppFixture {
 protected:
  void SetUp() override {
    // Scan buttons scan from a device of the test's own.
    previous_scanner_ = scanner::SetProgramScanner(std::make_unique<scanner::ScriptedScanner>());
    RegisterEveryWindow();
    main_ = &Start();
    main_->Show();
    h_.Process();
  }

  // The sample's first document, its folder, box and space current, as a
  // result list leaves them for the detail window it opens.
  static void MakeRecordsCurrent() {
    for (const RecordFile file : {kDocs, kBox, kSpce}) {
      core::ClearRecordBuffer(file);
      core::db_io_start(file, 0, 0, 1025);
      core::db_io_next(file, 0);
      core::db_io_endstart(file);
    }
    core::ReadParentFile();
  }

  // The window named, loaded afresh unless it is open; nullptr when it
  // declines to open (or closes itself as it opens).
  forms::Form* Open(const std::string& name) {
    if (name == "SearchMenu") return main_;
    if (forms::Form* open = LoadedForm(name); open != nullptr && open->IsLoaded()) return open;
    MakeRecordsCurrent();
    QPointer<forms::Form> form = &NewForm(name);
    if (form && form->IsLoaded() && !form->Visible() && !form->IsModal()) form->Show();
    h_.Process();
    return form && form->IsLoaded() ? form.data() : nullptr;
  }

  void TearDown() override { scanner::SetProgramScanner(std::move(previous_scanner_)); }

  // The handlers a sweep of every window leaves out. The main window's own
  // closing and File > Exit end the program; its arrangements size every
  // open window, each of which tells its own. The number lists complete the
  // typed number as its box is left: one not completed stays as typed, and
  // the OK that reads it tells the failure once (told on leaving too, one
  // click would show it twice).
  static bool PassedOver(const std::string& window, const std::string& handler) {
    if (handler == "file_no_LostFocus" || handler == "regno_LostFocus") return true;
    return window == "SearchMenu" && (handler == "Form_QueryUnload" || handler == "finish_Click" ||
                                      handler == "tileHorizontal_Click" || handler == "tileVertical_Click" ||
                                      handler == "cascad_Click");
  }

  // Every window, the main window first.
  std::vector<std::string> EveryWindowName() const {
    std::vector<std::string> names = AvailableFormNames();
    names.insert(names.begin(), "SearchMenu");
    return names;
  }

  // Unloads every open copy of the window (the main window stays).
  void CloseAll(const std::string& name) {
    if (name != "SearchMenu")
      while (forms::Form* open = LoadedForm(name))
        if (!open->Unload()) break;
    h_.Process();
  }

  SearchMenu* main_ = nullptr;
  std::unique_ptr<scanner::Scanner> previous_scanner_;
};

// Every window in one case: the sample is made once for the program, and
// the sweep of them all takes seconds.
TEST_F(EveryWindow, EveryHandlerTellsAFailedReadOnceAndGoesOn) {
  const std::vector<std::string> names = EveryWindowName();
  ASSERT_GT(names.size(), 20u);
  std::string listed;
  for (const std::string& name : names) {
    const auto passed_over = [&](const std::string& handler) { return PassedOver(name, handler); };
    const std::string found = core::testkit::EveryHandlerFindings(h_, [&] { return Open(name); }, passed_over);
    if (!found.empty()) listed += name + ":\n" + found;
    CloseAll(name);
  }
  EXPECT_EQ(listed, "");
}

// File > File Folder Title whose disposition codes cannot be read as it
// opens says so and keeps no window: once the records are back, the same
// command opens a window that lists them, not the one whose load failed.
TEST_F(EveryWindow, AWindowWhoseLoadFailedIsNotShownAgainEmpty) {
  h_.Ui().ClearRecords();
  {
    const core::testkit::UnreachableReads away(kCode);
    h_.Click(*main_, "filetitle");
  }
  const std::vector<std::string> prompts = h_.Ui().Prompts();
  ASSERT_EQ(prompts.size(), 1u) << ::testing::PrintToString(prompts);
  EXPECT_NE(prompts[0].find("Error #94 while reading CODE"), std::string::npos) << prompts[0];
  EXPECT_EQ(LoadedForm("stl0"), nullptr) << "the window whose load failed is kept";

  h_.Click(*main_, "filetitle");
  forms::Form* shown = LoadedForm("stl0");
  ASSERT_NE(shown, nullptr);
  const auto* codes = dynamic_cast<forms::ComboBox*>(shown->FindControl("Combo1"));
  ASSERT_NE(codes, nullptr);
  EXPECT_GT(codes->ListCount(), 0) << "the disposition codes are listed";
  EXPECT_EQ(h_.Ui().Prompts().size(), 1u) << ::testing::PrintToString(h_.Ui().Prompts());
}

// Every handler of every window that shows a box (its reads failing, as
// most then do): once the box is answered and the window has the activation
// back, the focus is where the handler left it.
TEST_F(EveryWindow, TheFocusAfterAHandlersBoxIsWhereTheHandlerLeftIt) {
  const auto records_away = [](const std::function<void()>& fire) {
    const core::testkit::UnreachableReads away(core::testkit::UnreachableReads::kEveryFile, core::kUnreachable);
    fire();
  };
  std::string listed;
  for (const std::string& name : EveryWindowName()) {
    const auto passed_over = [&](const std::string& handler) { return PassedOver(name, handler); };
    for (const std::string& found :
         forms::testing::FocusAfterBoxFindings(h_, [&] { return Open(name); }, records_away, passed_over))
      listed += name + ": " + found + "\n";
    CloseAll(name);
  }
  EXPECT_EQ(listed, "");
}

// A window whose lists cannot be read as it opens says so once, the server
// named, and goes: it never opens with empty lists as though there were
// nothing to list.
TEST_F(EveryWindow, AWindowWhoseListsCannotBeReadSaysSoAndGoes) {
  const struct {
    const char* window;
    RecordFile file;
  } cases[] = {{"ToDo", kAo}, {"FreeSpce", kBoxt}, {"FreeSpce", kRpst}, {"kwl0", kKwth}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " reading " + std::string(layouts::RecordFileRowOf(c.file).code));
    h_.Ui().ClearRecords();
    QPointer<forms::Form> form;
    {
      const core::testkit::UnreachableReads away(c.file);
      form = Open(c.window);
    }
    const std::vector<std::string> prompts = h_.Ui().Prompts();
    ASSERT_EQ(prompts.size(), 1u) << ::testing::PrintToString(prompts);
    EXPECT_NE(prompts[0].find("Error #94 while reading " + std::string(layouts::RecordFileRowOf(c.file).code)),
              std::string::npos)
        << prompts[0];
    EXPECT_NE(prompts[0].find(core::testkit::ServerNamed()), std::string::npos) << prompts[0];
    EXPECT_TRUE(form == nullptr || !form->IsLoaded()) << "the window went";
  }
}

}  // namespace
}  // namespace brev::app::testing
