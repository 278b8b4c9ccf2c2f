// Every window of the search program, opened on the sample while its records
// can be read, then every one of its event handlers fired as the window
// system fires it with the records out of reach (failed_read_sweep.h): the
// program goes on, and a handler whose reads failed tells it once, the
// server named. The main window's menu commands are handlers of its own.
#include <QPointer>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/field_access.h"
#include "core/locations.h"
#include "every_window.h"
#include "failed_read_sweep.h"
#include "scanner/scanner.h"

namespace brev::app::testing {
namespace {

class EveryHandler : public AppFixture, public ::testing::WithParamInterface<std::string> {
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

  SearchMenu* main_ = nullptr;
  std::unique_ptr<scanner::Scanner> previous_scanner_;
};

TEST_P(EveryHandler, TellsAFailedReadOnceAndGoesOn) {
  const std::string name = GetParam();
  // The main window's own closing and File > Exit end the program; its
  // arrangements size every open window, each of which tells its own.
  const auto passed_over = [&](const std::string& handler) {
    return name == "SearchMenu" && (handler == "Form_QueryUnload" || handler == "finish_Click" ||
                                    handler == "tileHorizontal_Click" || handler == "tileVertical_Click" ||
                                    handler == "cascad_Click");
  };
  EXPECT_EQ(core::testkit::EveryHandlerFindings(h_, [&] { return Open(name); }, passed_over), "") << name;
}

std::vector<std::string> EveryWindowName() {
  RegisterEveryWindow();
  std::vector<std::string> names = AvailableFormNames();
  names.insert(names.begin(), "SearchMenu");
  return names;
}

INSTANTIATE_TEST_SUITE_P(SearchProgram, EveryHandler, ::testing::ValuesIn(EveryWindowName()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace_if(
                               name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) == 0; }, '_');
                           return name;
                         });

}  // namespace
}  // namespace brev::app::testing
