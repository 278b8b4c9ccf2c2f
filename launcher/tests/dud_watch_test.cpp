// The watch on the DUD module: the marker file, the user record, the counter
// readings of the main window's timer and the notification.
#include <gtest/gtest.h>

#include <fstream>

#include "core/field_at.h"
#include "core/record_layer.h"
#include "forms/testing/harness.h"
#include "launcher/dud_watch.h"
#include "launcher/main_window.h"
#include "launcher/session_values.h"
#include "launcher_fixture.h"
#include "paths/paths.h"

namespace brev::launcher {
namespace {


class DudWatch : public testkit::LauncherFixture {
 protected:
  DudWatch() {
    paths::DriveMap map;
    map.drives['P'] = {Folder(), ""};
    paths::SetDriveMap(map);
    ProgramPath = "P:\\";
    std::ofstream(Folder() + "/OS.DUD") << "";
    AddUser("CLERK", "secret1");
    SignedOnUserId = "CLERK";
    WriteValue("DATABASEDIR", Folder());
    WriteValue("DB_PREFIX", "DB1");
    DudSwitch.clear();
    LastDudCounter = 0;
    h_.OnModal("frmDUDNotify", [this](forms::Form& form) {
      ++notifications_;
      auto& notice = static_cast<frmDUDNotify&>(form);
      EXPECT_EQ(notice.lblMessage->Caption(), "The DUD module has terminated unexpectedly.");
      if (do_not_show_) h_.Click(notice, "chkDUDNotify");
      h_.Click(notice, "cmdOK");
    });
  }
  ~DudWatch() override {
    paths::ReloadDriveMap();
    SetProcessEnder([](int) {});
    forms::Forms().UnloadAll();
  }
  // The DUD module's one counter record, as it would write it.
  void SetCounter(const std::string& text) {
    ASSERT_TRUE(OpenDudFile());
    std::string directory, prefix;
    core::db_io_getDirectory(core::MainConnection, directory, prefix);
    core::db_io_start(kAimc, 0, 0, 1);
    for (core::db_io_next(kAimc, 0); core::db_io_erc == 0; core::db_io_next(kAimc, 0)) core::db_io_delete(kAimc);
    core::db_io_endstart(kAimc);
    core::ClearRecordBuffer(kAimc);
    core::SetField(core::FieldAt(kAimc, 0, 8), text);
    core::db_io_add(kAimc);
    ASSERT_EQ(core::db_io_erc, 0);
    core::db_io_close(kAimc);
  }
  // One round of the main window's timer.
  void Tick(Brevwin& main) { main.Timer1->Elapsed.Raise(); }

  forms::testing::Harness h_;
  int notifications_ = 0;
  bool do_not_show_ = false;
};

TEST_F(DudWatch, ACounterThatStandsStillIsReported) {
  SetCounter("00000017");
  Brevwin& main = LoadBrevwin();
  h_.Activate(main);
  ASSERT_EQ(DudSwitch, "Y");
  Tick(main);
  SetCounter("00000018");
  Tick(main);
  EXPECT_EQ(notifications_, 0);
  Tick(main);
  EXPECT_EQ(notifications_, 1);

  // "Do not show me this message again" holds until the next activation.
  do_not_show_ = true;
  Tick(main);
  EXPECT_EQ(notifications_, 2);
  EXPECT_EQ(DudSwitch, "");
  Tick(main);
  EXPECT_EQ(notifications_, 2);
  h_.Activate(main);
  EXPECT_EQ(DudSwitch, "Y");
  do_not_show_ = false;
  Tick(main);
  EXPECT_EQ(notifications_, 3);

  // Other characters than digits read as 0.
  SetCounter("12AB5678");
  Tick(main);
  EXPECT_EQ(LastDudCounter, 0);
  EXPECT_EQ(notifications_, 3);
  Tick(main);
  EXPECT_EQ(notifications_, 4);
  EXPECT_TRUE(h_.UnansweredModals().empty());
}

TEST_F(DudWatch, AMissingCounterFileIsCreatedAndNothingIsReported) {
  DudSwitch = "Y";
  LastDudCounter = 5;
  CheckDudModule();
  EXPECT_EQ(notifications_, 0);
  EXPECT_EQ(LastDudCounter, 5);
  // Created: it opens now without being created again.
  core::db_io_suppress_on(12);
  std::string directory, prefix;
  core::db_io_getDirectory(core::MainConnection, directory, prefix);
  SelectDatabase("data", "std");
  core::db_io_open(kAimc, "");
  EXPECT_EQ(core::db_io_erc, 0);
  core::db_io_close(kAimc);
  core::db_io_suppress_off(12);
  SelectDatabase(directory, prefix);
}

TEST_F(DudWatch, NoMarkerOrNoUserRecordMeansNoWatch) {
  Brevwin& main = LoadBrevwin();
  std::filesystem::remove(Folder() + "/OS.DUD");
  h_.Activate(main);
  EXPECT_EQ(DudSwitch, "N");
  std::ofstream(Folder() + "/os.dud") << "";  // the marker's name in any case
  EXPECT_TRUE(IsDudInstalled());
  SignedOnUserId = "NOBODY";
  EXPECT_FALSE(ReadDudUser());
  EXPECT_EQ(DudSwitch, "");
  Tick(main);
  EXPECT_EQ(notifications_, 0);
}

}  // namespace
}  // namespace brev::launcher
