// The launcher's sounds: the occasions of the main window, the sound files of
// a set, the preferences dialog and the settings in the user record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/dictionary_fields.h"
#include "core/field_at.h"
#include "core/texts.h"
#include "forms/testing/harness.h"
#include "launcher/main_window.h"
#include "launcher/session_values.h"
#include "launcher/sound_preferences_form.h"
#include "launcher/sounds.h"
#include "launcher_fixture.h"
#include "paths/paths.h"
#include "sound/wave_file.h"
#include "testsupport/trace_capture.h"

namespace brev::launcher {
namespace {

namespace fs = std::filesystem;

// Each file of the sets is told apart by its sample rate.
constexpr uint32_t kSearchRate = 8000, kPicklistRate = 11025, kInactiveRate = 16000, kDefaultRate = 22050;

class LauncherSounds : public testkit::LauncherFixture {
 protected:
  LauncherSounds() {
    paths::DriveMap map;
    map.drives['P'] = {Folder(), ""};
    paths::SetDriveMap(map);
    ProgramPath = "P:\\";
    WriteWave("Classic/search.wav", kSearchRate);
    WriteWave("Classic/picklist.wav", kPicklistRate);
    WriteWave("Classic/inactive.wav", kInactiveRate);
    WriteWave("Classic/default.wav", kDefaultRate);
    std::ofstream(Folder() + "/sounds/Classic/actions.wav") << "not a wave file";
    AddUser("CLERK", "secret1");
    WriteValue("USER_ID", "CLERK");
    Sounds() = clsSounds{};
    Sounds().IsSoundActivated = true;
    Sounds().SoundDirectory = "Classic";
  }
  ~LauncherSounds() override {
    paths::ReloadDriveMap();
    SetProcessEnder([](int) {});
    forms::Forms().UnloadAll();
    Sounds() = clsSounds{};
  }
  void WriteWave(const std::string& relative, uint32_t rate) {
    fs::create_directories(fs::path(Folder() + "/sounds/" + relative).parent_path());
    std::ofstream(Folder() + "/sounds/" + relative, std::ios::binary)
        << sound::WriteWave({1, rate, 8, std::string(rate / 100, '\x80')});
  }
  std::vector<uint32_t> Played() const {
    std::vector<uint32_t> rates;
    for (const auto& played : played_->played) rates.push_back(played.sound.sample_rate);
    return rates;
  }
  // The sound fields of the user's record in the standard database.
  std::pair<std::string, std::string> StoredSettings() {
    core::ClearRecordBuffer(kUid);
    core::SetField(core::UID_user_id, std::string("CLERK"));
    core::db_io_read(kUid, 0, 0);
    EXPECT_EQ(core::db_io_erc, 0);
    return {FieldText(kUid, 175, 1), FieldText(kUid, 176, 50)};
  }
  // The timer's interval passes: like the real timer it fires only while enabled.
  static void Elapse(forms::Timer& timer) {
    if (timer.Enabled()) timer.Elapsed.Raise();
  }

  forms::testing::Harness h_;
};

TEST_F(LauncherSounds, AButtonTheMouseRestsOnPlaysAfterTheDelayOnly) {
  Brevwin& main = LoadBrevwin();
  // Resting 900 ms on the search module's button.
  main.Toolbar[0]->MouseEnter.Raise();
  EXPECT_EQ(main.SoundDelayTimer->Tag(), "00");
  EXPECT_EQ(main.SoundDelayTimer->Interval(), 900);
  EXPECT_TRUE(Played().empty());
  Elapse(*main.SoundDelayTimer);
  EXPECT_EQ(Played(), std::vector<uint32_t>{kSearchRate});
  EXPECT_FALSE(main.SoundDelayTimer->Enabled());
  EXPECT_EQ(main.SoundDelayTimer->Tag(), "");

  // Leaving within the delay plays nothing; moving on plays only the second button.
  played_->played.clear();
  main.Toolbar[0]->MouseEnter.Raise();
  main.Toolbar[0]->MouseLeave.Raise();
  Elapse(*main.SoundDelayTimer);
  EXPECT_TRUE(Played().empty());
  main.Toolbar[0]->MouseEnter.Raise();
  main.Toolbar[1]->MouseEnter.Raise();
  main.Toolbar[0]->MouseLeave.Raise();  // the leave comes after the next enter: it names no pending sound
  Elapse(*main.SoundDelayTimer);
  EXPECT_EQ(Played(), std::vector<uint32_t>{kPicklistRate});
}

TEST_F(LauncherSounds, TabsButtonsAndStartedModulesPlayTheirObjectsSound) {
  Brevwin& main = LoadBrevwin();
  // A mouse-down with button argument 2 plays at once and drops the pending hover sound.
  main.Toolbar[1]->MouseEnter.Raise();
  main.Toolbar[1]->MouseDown.Raise(2, 0, 0, 0);
  EXPECT_FALSE(main.SoundDelayTimer->Enabled());
  main.Toolbar[1]->MouseDown.Raise(1, 0, 0, 0);
  main.ModuleStarted(0);
  h_.Click(main, "TabHeader", 1);  // Inactive
  h_.Click(main, "TabHeader", 1);  // the same tab again: no change, no sound
  EXPECT_EQ(Played(), (std::vector<uint32_t>{kPicklistRate, kSearchRate, kInactiveRate}));

  // Sounds off: no occasion plays.
  played_->played.clear();
  Sounds().IsSoundActivated = false;
  main.Toolbar[1]->MouseDown.Raise(2, 0, 0, 0);
  main.ModuleStarted(0);
  h_.Click(main, "TabHeader", 0);
  main.Toolbar[0]->MouseEnter.Raise();
  Elapse(*main.SoundDelayTimer);
  EXPECT_TRUE(Played().empty());
}

TEST_F(LauncherSounds, WhatCannotPlayIsTracedOnly) {
  testsupport::TraceCapture trace{8};
  LoadBrevwin();
  clsSounds& sounds = Sounds();
  sounds.playSound("Module02", "Open");    // no file in the set
  sounds.playSound("Module13", "Open");    // not a wave file
  for (const char* set : {"..\\Classic", "Classic\\..\\Classic", "", "."}) {
    sounds.SoundDirectory = set;
    sounds.playSound("Module00", "Open");
  }
  sounds.SoundDirectory = "Classic";
  sounds.mute = true;
  sounds.playSound("Module00", "mouseOver");
  EXPECT_TRUE(Played().empty());
  EXPECT_TRUE(messages_.Prompts().empty());
  const std::string text = trace.Text();
  EXPECT_NE(text.find("getSoundFilename: {P:\\sounds\\Classic\\reporting.wav} doesn't exist"), std::string::npos)
      << text;
  EXPECT_NE(text.find("playSound: The file"), std::string::npos) << text;
  EXPECT_NE(text.find("getSoundFilename: {..\\Classic} is no sound set folder"), std::string::npos) << text;
  EXPECT_EQ(text.find("MOUSEOVER"), std::string::npos) << "muted: no trace";

  // An object outside the table: the message, then the set's default sound.
  sounds.mute = false;
  sounds.playSound("Wizard", "Click");
  EXPECT_EQ(messages_.Prompts(), std::vector<std::string>{"getSoundFilename: Invalid object specified, 'WIZARD'."});
  EXPECT_EQ(Played(), std::vector<uint32_t>{kDefaultRate});
}

TEST_F(LauncherSounds, ADeviceThatDoesNotOpenIsToldOnceAtLoad) {
  played_->device_fails = true;
  LoadBrevwin();
  ASSERT_EQ(messages_.Prompts().size(), 1u);
  EXPECT_EQ(messages_.Prompts()[0].rfind("The wave audio device could not be opened: ", 0), 0u);
  Sounds().playSound("Module00", "Open");
  EXPECT_EQ(messages_.Prompts().size(), 1u);
}

TEST_F(LauncherSounds, SignOnTakesTheUsersSettings) {
  const struct {
    const char* sound_switch;
    const char* set;
    bool on;
    const char* taken;
  } cases[] = {{"Y", "Modern", true, "Modern"}, {"y", "Modern", true, "Modern"}, {"N", "Modern", false, ""},
               {" ", "Modern", false, ""}};
  for (const auto& c : cases) {
    core::SetField(core::FieldAt(kUid, 175, 1), std::string(c.sound_switch));
    core::SetField(core::FieldAt(kUid, 176, 50), std::string(c.set));
    Sounds().TakeUserSettings();
    EXPECT_EQ(Sounds().IsSoundActivated, c.on) << c.sound_switch;
    EXPECT_EQ(Sounds().SoundDirectory, c.taken) << c.sound_switch;
  }
}

class SoundDialog : public LauncherSounds {
 protected:
  // Opens the dialog from the main window's menu and runs `script` in it.
  void Run(const std::function<void(soundPreferences&)>& script) {
    Brevwin& main = LoadBrevwin();
    h_.OnModal("soundPreferences", [&](forms::Form& form) { script(static_cast<soundPreferences&>(form)); });
    main.mnuSounds->PerformClick();
  }
};

TEST_F(SoundDialog, ShowsTheSetsAndStoresTheChoice) {
  fs::create_directories(Folder() + "/sounds/Modern");
  std::ofstream(Folder() + "/sounds/notes.txt") << "a file is no set";
  Sounds().SoundDirectory = "Mod";  // a set is found by its beginning
  Run([&](soundPreferences& dialog) {
    ASSERT_EQ(dialog.cmbSoundDirectory->ListCount(), 2);
    EXPECT_EQ(dialog.cmbSoundDirectory->List(0), "Classic");
    EXPECT_EQ(dialog.cmbSoundDirectory->Text(), "Modern");
    EXPECT_EQ(dialog.chkActivate->Value(), forms::vbChecked);
    EXPECT_TRUE(dialog.cmbSoundDirectory->Enabled());
    h_.Click(dialog, "chkActivate");
    EXPECT_FALSE(dialog.cmbSoundDirectory->Enabled());
    h_.Click(dialog, "cmdOK");
  });
  EXPECT_FALSE(Sounds().IsSoundActivated);
  EXPECT_EQ(Sounds().SoundDirectory, "Modern");  // kept although the box is unticked
  EXPECT_EQ(StoredSettings(), std::make_pair(std::string("N"), std::string("Modern")));

  Run([&](soundPreferences& dialog) {
    h_.Click(dialog, "chkActivate");
    dialog.cmbSoundDirectory->SetListIndex(0);
    h_.Click(dialog, "cmdOK");
  });
  EXPECT_TRUE(Sounds().IsSoundActivated);
  EXPECT_EQ(StoredSettings(), std::make_pair(std::string("Y"), std::string("Classic")));

  // Cancel changes nothing.
  Run([&](soundPreferences& dialog) {
    h_.Click(dialog, "chkActivate");
    h_.Click(dialog, "cmdCancel");
  });
  EXPECT_TRUE(Sounds().IsSoundActivated);
  EXPECT_EQ(StoredSettings(), std::make_pair(std::string("Y"), std::string("Classic")));
  EXPECT_TRUE(h_.UnansweredModals().empty());
}

TEST_F(SoundDialog, ATickedBoxNeedsASet) {
  Sounds().IsSoundActivated = false;
  Sounds().SoundDirectory = "Retired";  // a set that is gone: nothing is selected
  Run([&](soundPreferences& dialog) {
    h_.Click(dialog, "chkActivate");
    h_.Click(dialog, "cmdOK");
    EXPECT_TRUE(dialog.IsLoaded());
    h_.Click(dialog, "cmdCancel");
  });
  fs::remove_all(Folder() + "/sounds");
  fs::create_directories(Folder() + "/sounds");
  Run([&](soundPreferences& dialog) {
    EXPECT_EQ(dialog.cmbSoundDirectory->ListCount(), 0);
    h_.Click(dialog, "chkActivate");
    h_.Click(dialog, "cmdOK");
    EXPECT_TRUE(dialog.IsLoaded());
    h_.Click(dialog, "chkActivate");
    h_.Click(dialog, "cmdOK");
  });
  EXPECT_EQ(messages_.Prompts(), (std::vector<std::string>{"Please select a Brevant sound directory.",
                                                           "There are no existing Brevant sound directories."}));
  EXPECT_EQ(StoredSettings(), std::make_pair(std::string("N"), std::string("")));
}

TEST_F(SoundDialog, ALongSetNameIsStoredCutAndUidStaysOpenInTheStandardDatabase) {
  const std::string long_name(60, 'L');
  fs::create_directories(Folder() + "/sounds/" + long_name);
  SelectDatabase(Folder(), "DB1");
  Sounds().SoundDirectory = long_name;
  Run([&](soundPreferences& dialog) { h_.Click(dialog, "cmdOK"); });
  EXPECT_EQ(Sounds().SoundDirectory, long_name);
  std::string directory, prefix;
  core::db_io_getDirectory(core::MainConnection, directory, prefix);
  EXPECT_TRUE(core::SameText(prefix, "DB1")) << prefix;
  // Still open: read without opening it again.
  EXPECT_EQ(StoredSettings(), std::make_pair(std::string("Y"), long_name.substr(0, 50)));
}

}  // namespace
}  // namespace brev::launcher
