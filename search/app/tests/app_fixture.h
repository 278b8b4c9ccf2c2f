// The search program in a test: the sample installation and a signed-on
// user's session (sample_session.h), a stand-in launcher window that keeps
// what it is sent, and the main window with the start-up run on it.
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
#include "forms/testing/harness.h"
#include "forms/text_controls.h"
#include "ipcstore/ipcstore.h"
#include "sample_session.h"
#include "winmsg/winmsg.h"

namespace brev::app::testing {

namespace fs = std::filesystem;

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

class AppFixture : public SampleSession {
 protected:
  AppFixture() {
    launcher_ = winmsg::RegisterWindow({"Dovrane", "Launcher", 0,
                                        [this](const winmsg::Message& message) -> intptr_t {
                                          launcher_messages_.push_back({message.msg, message.wParam});
                                          return 0;
                                        },
                                        {}});
    ipc_write("hWndBREVWIN", &launcher_, sizeof launcher_);
    core::StartupComplete = -1;
    // A program starts knowing nothing of the records' reach; a case before
    // this one may have left them unreachable.
    core::ForgetUnreachableRecords();
    ResetQuitRequest();
  }

  ~AppFixture() override {
    // The windows go while the launcher they tell is still there.
    forms::Forms().UnloadAll();
    h_.Process();
    UnregisterDoubles();
    winmsg::DestroyWindow(launcher_);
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

  winmsg::HWND launcher_ = 0;
  std::vector<std::pair<uint32_t, intptr_t>> launcher_messages_;
};

}  // namespace brev::app::testing
