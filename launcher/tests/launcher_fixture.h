// A standard database and two records databases (DB1, DB2) in one temporary
// folder, told apart by prefix, with users, grants, switches and the
// configuration records the sign-on reads; the launcher's state reset and
// its ending turned into an exception.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/colours.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_at.h"
#include "core/password_store.h"
#include "launcher/launcher_files.h"
#include "launcher/launcher_state.h"
#include "launcher/module_table.h"
#include "launcher/password_rules.h"
#include "launcher/passwords.h"
#include "layouts/record_file.h"
#include "message_recorder.h"
#include "records_fixture.h"
#include "sound/testing/recording_player.h"

namespace brev::launcher::testkit {

// What the launcher's ending becomes in tests.
struct LauncherEnded {
  int status;
};

class LauncherFixture : public core::testkit::RecordsFixture {
 protected:
  LauncherFixture() {
    ConnectionHandle = core::MainConnection;
    ProgramPath = "C:\\PROG\\";
    QueryLauncherMode = false;
    SessionOpen = FilesOpen = UserFilesOpen = MainWindowLoaded = GivenUserSignOn = false;
    SignedOn = 0;
    SignedOnUserId.clear();
    SignedOnPasswordLength = 0;
    CommandLineSwitches = {};
    SetProcessEnder([](int status) { throw LauncherEnded{status}; });
    SetPasswordFolderSource([folder = Folder()] { return folder; });
    SetTodaySource([this] { return today_; });
    // Sounds are recorded, never played: test machines have no sound card.
    played_ = &sound::testing::RecordingPlayer::Install();
    core::SetDefaultCodeSwitches();
    for (const char* prefix : {"STD", "DB1", "DB2"}) {
      SelectDatabase(Folder(), prefix);
      OpenFiles({kConf, kCode, kMatr, kFile, kDocs, kCal, kBox, kBxct, kKwth, kVit, kAud, kBup, kFact, kAo});
      AddC00("500A", 0, 0);
      for (RecordFile file : {kConf, kCode, kMatr, kFile, kDocs, kCal, kBox, kBxct, kKwth, kVit, kAud, kBup, kFact, kAo})
        core::db_io_close(file);
    }
    SelectDatabase(Folder(), "STD");
    OpenFiles({kUid, kDb, kUdb});
    AddDatabase("DB1", "First records");
    AddDatabase("DB2", "Second records");
  }
  ~LauncherFixture() override {
    SetProcessEnder(nullptr);
    SetModuleView(nullptr);
    sound::SetPlayer(nullptr);
  }

  // C00 of the selected database (CONF open).
  void AddC00(const std::string& release, int life, int minimum) {
    core::ClearRecordBuffer(kConf);
    core::SetField(core::CONF_key, std::string("C00"));
    core::SetField(core::FieldAt(kConf, 438, 4), release);
    core::SetField(core::CONF_x1115, life);
    core::SetField(core::CONF_x1201, minimum);
    core::SetField(core::CONF_last_audit_no, 0);
    core::SetField(core::CONF_audit_warning_no, 999999);
    core::db_io_add(kConf);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // Changes C00 of a database.
  void UpdateC00(const std::string& prefix, const std::function<void()>& change) {
    std::string directory, old_prefix;
    core::db_io_getDirectory(core::MainConnection, directory, old_prefix);
    SelectDatabase(Folder(), prefix);
    core::db_io_open(kConf, "");
    ReadConfigurationRecord(2);
    ASSERT_EQ(core::db_io_erc, 0);
    change();
    core::db_io_rewrite(kConf);
    ASSERT_EQ(core::db_io_erc, 0);
    core::db_io_close(kConf);
    SelectDatabase(directory, old_prefix);
  }
  void AddDatabase(const std::string& name, const std::string& description) {
    AddRecord(kDb, {{&core::DB_name, name},
                    {&core::DB_directory, std::string("data")},
                    {&core::DB_description, description},
                    {&core::DB_prefix, name}});
  }
  // A user with a hashed password, changed on `changed` ("dd/mm/yyyy").
  void AddUser(const std::string& id, const std::string& password, const std::string& changed = "") {
    AddRecord(kUid, {{&core::UID_user_id, id}, {&core::UID_x30, std::string("Full name of ") + id},
                     {&core::UID_x165, changed}});
    if (!password.empty()) core::PasswordStore::Open(Folder(), true).Set(id, password);
  }
  // A user whose password still stands in clear in the old field.
  void AddLegacyUser(const std::string& id, const std::string& password) {
    AddRecord(kUid, {{&core::UID_user_id, id}, {&core::UID_x60, password}});
  }
  void AddGrant(const std::string& user, const std::string& database, const std::string& level,
                const std::string& ao = "AO1") {
    AddRecord(kUdb, {{&core::UDB_user_id, user},
                     {&core::UDB_database, database},
                     {&core::UDB_ao_no, ao},
                     {&core::UDB_text, level}});
  }
  // The "L" switches of a level in a database: "Y" for the given modules.
  void AddSwitches(const std::string& prefix, const std::string& level, const std::vector<int>& modules) {
    SelectDatabase(Folder(), prefix);
    core::db_io_open(kCode, "");
    std::vector<core::FieldValue> flags(28, std::string("N"));
    for (int m : modules) flags[m] = std::string("Y");
    core::ClearRecordBuffer(kCode);
    core::SetField(core::CODE_type, std::string("L"));
    core::SetField(core::CODE_code, level);
    core::SetFieldArray(core::CODE_switches1, flags);
    core::db_io_add(kCode);
    ASSERT_EQ(core::db_io_erc, 0);
    core::db_io_close(kCode);
    SelectDatabase(Folder(), "STD");
  }
  std::string Value(const char* name) {
    std::string value;
    return core::ipcReadString(name, value) ? value : std::string("<absent>");
  }

  core::Date today_{2026, 12, 13};
  sound::testing::RecordingPlayer* played_ = nullptr;
  core::testkit::MessageRecorder messages_;
};

}  // namespace brev::launcher::testkit
