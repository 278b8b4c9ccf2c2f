// A private session (IPC store folder), user settings folder and drive map
// for one test: C: is a temporary folder, the program folder C:\PROG\.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/session.h"
#include "ipcstore/ipcstore.h"
#include "paths/paths.h"
#include "testsupport/temp_dir.h"

namespace brev::core::testkit {

class SessionFixture : public ::testing::Test {
 protected:
  SessionFixture()
      : runtime_("XDG_RUNTIME_DIR", (dir_ / "run").string()),
        config_("XDG_CONFIG_HOME", (dir_ / "config").string()),
        session_("BREVWIN_SESSION", "coretest") {
    std::filesystem::create_directories(dir_ / "run");
    std::filesystem::permissions(dir_ / "run", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(dir_ / "config" / "brevwin");
    std::filesystem::create_directories(dir_ / "c" / "PROG");
    paths::DriveMap map;
    map.drives['C'] = paths::Drive{(dir_ / "c").string(), ""};
    paths::SetDriveMap(map);
    SetValue("BREVWIN_PATH", "C:\\PROG");
    RelationalBackEnd = 0;
  }
  ~SessionFixture() override { paths::ReloadDriveMap(); }

  static void SetValue(const std::string& name, const std::string& value) {
    ASSERT_EQ(ipc_write(name.c_str(), value.data(), static_cast<short>(value.size())), IPC_OK);
  }
  // Writes a file below the C: folder (relative POSIX path).
  void WriteFile(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((dir_ / "c" / relative).parent_path());
    std::ofstream(dir_ / "c" / relative) << text;
  }
  void SetShortDate(const std::string& pattern) {
    std::ofstream(dir_ / "config" / "brevwin" / "win.ini") << "[intl]\nsShortDate=" << pattern << "\n";
  }

  // Under /tmp: the other accounts some cases run reach the C: folder
  // whatever the caller's TMPDIR is.
  brev::testsupport::TempDir dir_{"/tmp"};
  brev::testsupport::ScopedEnv runtime_, config_, session_;
};

}  // namespace brev::core::testkit
