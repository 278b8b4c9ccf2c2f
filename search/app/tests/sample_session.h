// The sample installation of the search program in a test, without any of
// its windows: the sample records database copied into a temporary
// installation (program folder PROG beside data and images), a session of
// the test process holding the values the launcher writes for a signed-on
// user, offscreen forms with scripted message boxes, and the record
// library's trace in a file of the test. AppFixture (app_fixture.h) adds the
// main window and the launcher; the libraries below the windows test on
// this alone.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/form_helpers.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "forms/forms_collection.h"
#include "forms/testing/harness.h"
#include "ipcstore/ipcstore.h"
#include "ipcstore/testing/private_session.h"
#include "sample_database.h"
#include "testsupport/temp_dir.h"
#include "trace.h"

namespace brev::app::testing {

namespace fs = std::filesystem;

// A process serves its windows in the session it joined first: one session
// for the whole test program.
inline ipcstore::testing::PrivateSession& ProcessSession() {
  static auto* session = [] {
    auto* made = new ipcstore::testing::PrivateSession();
    testsupport::RemoveAtExit(made->runtime_dir());
    return made;
  }();
  return *session;
}

// The sample database, made once per test program and copied for each test.
inline const fs::path& SampleTemplate() {
  static testsupport::TempDir* folder = [] {
    auto* dir = new testsupport::TempDir();
    testsupport::RemoveAtExit(dir->path());
    sample::SampleOptions options;
    options.data_root = dir->path().string();
    sample::CreateSampleData(options);
    return dir;
  }();
  return folder->path();
}

// The session values of a signed-on user, as the launcher writes them.
inline std::map<std::string, std::string> SignOnValues(const std::string& user = "ADMIN") {
  const bool clerk = user == "CLERK";
  return {{"USER_ID", user},
          {"USER_PASSWORD", clerk ? "search22" : "records1"},
          {"USER_SLEVEL", clerk ? "SEARCH" : "ADMIN"},
          {"USER_AONO", clerk ? "AO003" : "AO001"},
          {"DB_PREFIX", "GEN"},
          {"DATABASENAME", "GENERAL"},
          {"DATABASEDIR", "data\\general"},
          {"IMAGEDIR", "images\\general"},
          {"BREVWIN_TRACE", "N"}};
}

class SampleSession : public ::testing::Test {
 protected:
  SampleSession()
      : program_dir_(dir_.path() / "PROG"),
        program_env_("BREVWIN_PROGRAM_DIR", program_dir_.string()),
        trace_env_("BREVWIN_TRACE_FILE", (dir_.path() / "trace.trc").string()),
        config_env_("XDG_CONFIG_HOME", (dir_.path() / "config").string()) {
    ProcessSession();
    fs::copy(SampleTemplate(), dir_.path(), fs::copy_options::recursive);
    fs::create_directories(program_dir_);
    fs::create_directories(dir_.path() / "config");
    fs::create_symlink("../data", program_dir_ / "data");
    fs::create_symlink("../images", program_dir_ / "images");
    previous_dir_ = fs::current_path();
    fs::current_path(program_dir_);
    core::InstallFormServices();
    for (const char* name : {"hWndSRCH", "hWndBREVWIN", "DB_ENGINE", "USER_ID", "USER_PASSWORD", "USER_SLEVEL",
                             "USER_AONO", "DB_PREFIX", "DATABASENAME", "DATABASEDIR", "IMAGEDIR", "BREVWIN_PATH",
                             "STD_PATH_CHANGE", "FormPosX", "FormPosY", "WORKSPACE_TOP", "WORKSPACE_LEFT",
                             "WORKSPACE_WIDTH", "WORKSPACE_HEIGHT", "DFAULT-FILE-NO", "DFAULT-PART-NO",
                             "DFAULT-REGNO", "DFAULT-BOX-NO", "DFAULT-SPACENO", "BREVWIN_TRACE", "HELPFILE"})
      Remove(name);
    for (const auto& [name, value] : SignOnValues()) Set(name, value);
    core::MainConnection = -1;
  }

  ~SampleSession() override {
    forms::Forms().UnloadAll();
    h_.Process();
    core::db_io_setTrace(0);
    TRACE_Stop();
    core::SetRecordCalls({});
    // The program's own index library again, with no index left open in it
    // for the next case (the record files close after it).
    core::SetIndexLibrary({});
    core::db_io_appTerminate();
    core::DatabaseList.clear();
    core::MainConnection = -1;
    fs::current_path(previous_dir_);
  }

 public:
  static void Set(const std::string& name, const std::string& value) {
    ipc_write(name.c_str(), value.data(), static_cast<short>(value.size()));
  }
  static void Remove(const std::string& name) {
    short length = 0;
    ipc_extract_cap(name.c_str(), nullptr, 0, &length);
  }
  static std::optional<std::string> Value(const std::string& name) {
    char buffer[512];
    short length = 0;
    if (ipc_read_cap(name.c_str(), buffer, sizeof buffer, &length) != IPC_OK) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(length));
  }

 protected:
  // Turns the record library's trace on into the test's trace file.
  void TraceOn() { core::db_io_trace_on(); }
  std::vector<std::string> TraceLines() const {
    std::ifstream in(dir_.path() / "trace.trc");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Under /tmp: the member accounts some cases make reach the folders here
  // whatever the caller's TMPDIR is.
  testsupport::TempDir dir_{"/tmp"};
  fs::path program_dir_;
  testsupport::ScopedEnv program_env_, trace_env_, config_env_;
  fs::path previous_dir_;
  forms::testing::Harness h_;
};

}  // namespace brev::app::testing
