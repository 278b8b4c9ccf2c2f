// The search program in a test: the sample records database copied into a
// temporary installation (program folder PROG beside data and images), a
// session of the test process holding the values the launcher writes for a
// signed-on user, a stand-in launcher window that keeps what it is sent,
// offscreen forms with scripted message boxes, and the record library's
// trace in a file of the test.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/available_forms.h"
#include "app/program_state.h"
#include "app/search_menu.h"
#include "app/startup.h"
#include "core/form_helpers.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "forms/testing/harness.h"
#include "forms/text_controls.h"
#include "ipcstore/ipcstore.h"
#include "ipcstore/testing/private_session.h"
#include "sample_database.h"
#include "testsupport/temp_dir.h"
#include "trace.h"
#include "winmsg/winmsg.h"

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

// A stand-in for a form another subsystem builds: what it saw when it loaded.
class DoubleForm : public forms::Form {
 public:
  explicit DoubleForm(const std::string& name, const std::string& tag = "") : Form(name) {
    SetTag(tag);
    SetCaption(name);
    SetMdiChild(true);
    Move(0, 0, 4000, 3000);
    for (const char* box : {"file_no", "regno"}) Add<forms::TextBox>(box);
  }
  int16_t kind_at_load = 0;
  int16_t connection_at_load = 0;
  std::string key_at_load;
  forms::Form* mdi_parent_at_load = nullptr;
  forms::Form* mdi_parent = nullptr;
  int loads = 0;

 protected:
  void Form_Load() override {
    kind_at_load = core::SearchKind;
    connection_at_load = NextFormConnection;
    key_at_load = ExtendedSearchKey;
    mdi_parent_at_load = mdi_parent;
    ++loads;
  }
};

// The file folder number list keeps the form that opened it.
class DoublePickList : public DoubleForm, public AcceptsMdiParent {
 public:
  using DoubleForm::DoubleForm;
  void setMDIParent(forms::Form& parent) override { mdi_parent = &parent; }
};

// Makes every form the menu opens available as a stand-in.
// A stand-in for every form the search menu's commands open (read from the
// menu's own table, so a new command's form is among them).
inline void RegisterDoubles() {
  for (const CommandForm& command : SearchMenu::CommandForms()) {
    const std::string name = command.form;
    if (name == "FileNumberList")
      RegisterForm(name, [name]() -> forms::Form& { return forms::Load<DoublePickList>(name); });
    else
      RegisterForm(name, [name]() -> forms::Form& { return forms::Load<DoubleForm>(name); });
  }
}

inline void UnregisterDoubles() {
  for (const CommandForm& command : SearchMenu::CommandForms()) UnregisterForm(command.form);
}

class AppFixture : public ::testing::Test {
 protected:
  AppFixture()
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
    launcher_ = winmsg::RegisterWindow({"Dovrane", "Launcher", 0,
                                        [this](const winmsg::Message& message) -> intptr_t {
                                          launcher_messages_.push_back({message.msg, message.wParam});
                                          return 0;
                                        },
                                        {}});
    ipc_write("hWndBREVWIN", &launcher_, sizeof launcher_);
    for (const auto& [name, value] : SignOnValues()) Set(name, value);
    core::MainConnection = -1;
    core::StartupComplete = -1;
    ResetQuitRequest();
  }

  ~AppFixture() override {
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
    UnregisterDoubles();
    winmsg::DestroyWindow(launcher_);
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

  SearchMenu& LoadMain() { return h_.Load<SearchMenu>(); }
  // Loads the main window and runs start-up to its end.
  SearchMenu& Start() {
    SearchMenu& main = LoadMain();
    init(main);
    return main;
  }

  int CloseNotices() const {
    int count = 0;
    for (const auto& [msg, wparam] : launcher_messages_)
      if (msg == winmsg::USER_MSG_CLOSE && wparam == 0) ++count;
    return count;
  }

  testsupport::TempDir dir_;
  fs::path program_dir_;
  testsupport::ScopedEnv program_env_, trace_env_, config_env_;
  fs::path previous_dir_;
  forms::testing::Harness h_;
  winmsg::HWND launcher_ = 0;
  std::vector<std::pair<uint32_t, intptr_t>> launcher_messages_;
};

}  // namespace brev::app::testing
