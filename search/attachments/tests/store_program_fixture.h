// The attachment store in a test of its own, on the sample installation and
// a signed-on user's session (sample_session.h), with none of the search
// program's windows: Start opens what the program's start-up opens
// before its main window shows and the store stands on (the session's
// database and the standard database, the dictionary, the user's rights,
// the image folder, the private folder of copies and profile recovery's SQL
// connection).
#pragma once

#include <string>

#include "attachments/recovery_connection.h"
#include "core/configuration.h"
#include "core/data_dictionary.h"
#include "core/network_paths.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/texts.h"
#include "paths/paths.h"
#include "paths/private_folder.h"
#include "sample_session.h"

namespace brev::attachments::testing {

class StoreProgramFixture : public app::testing::SampleSession {
 protected:
  ~StoreProgramFixture() override { CloseRecoveryConnection(); }

  static std::string SessionText(const char* name) { return Value(name).value_or(""); }

  // As the program's Start (AppFixture) runs start-up, here up to what the
  // store needs.
  void Start() {
    using namespace core;
    IsRelationalBackEnd(db_io_db_type());
    const std::string engine = SessionText("DB_ENGINE");
    DbEngineLetter = engine.empty() ? '\0' : engine[0];
    db_io_connect(1, MainConnection);
    ASSERT_EQ(db_io_erc, 0);
    db_io_setup(MainConnection);
    UserId = SessionText("USER_ID");
    db_io_set_userid(UserId);
    UserLevel = PadToLength(SessionText("USER_SLEVEL"), 10);
    UserAoNo = PadToLength(SessionText("USER_AONO"), 10);
    DbPrefix = SessionText("DB_PREFIX");
    DatabaseName = PadToLength(SessionText("DATABASENAME"), 10);
    DatabaseDir = SessionText("DATABASEDIR");
    db_io_setDirectory(MainConnection, DatabaseDir, DbPrefix);
    ComponentDatabaseName = DatabaseName;
    InitFileCodes();
    InitDataDictionary();
    ASSERT_NE(open_box_files(), 0);
    ASSERT_NE(open_files(), 0);
    OpenRecoveryConnection();
    SetDefaultCodeSwitches();
    LoadCodeSwitches(UserLevel);
    LoadUserSecurity();
    LoadSecurityCodeTables();
    ReadDbNames();
    for (DatabaseRow& row : DatabaseList) {
      const bool own = SameText(row.Name, DatabaseName);
      row.Connection = own ? MainConnection : int16_t{-1};
      row.FilesOpen = own ? int16_t{-1} : int16_t{0};
      row.Selected = 0;
    }
    ReadConfFields();
    // The sample's image folder, below the program folder.
    ImageDir = ImageDirAsRead = SessionText("IMAGEDIR") + "\\";
    ConstructFullPath(ImageDir, ImageDirFull);
    ComponentStoreDir = ImageDirFull;
    ProgramDir = GetProgramPath();
    TempDir = paths::ToWindows(paths::UserTempFolder()) + "\\";
    GetNetConnections();
  }
};

}  // namespace brev::attachments::testing
