// One workstation's launcher in a process of its own, for the acceptance
// tests of several people on one database: the launcher's own start-up,
// splash and login form run as in the installed program, with the scripted
// UI services in place of a screen. Start it in a workstation's program
// folder (the working directory and BREVWIN_PROGRAM_DIR):
//
//   launcher_workstation USER PASSWORD DATABASE
//
// Every message box is printed as "message: <text>" and answered OK. After
// a sign-on it prints "signed-on" and reads commands, one a line:
//   search   starts the installation's search program from the launcher and
//            prints "search-window <caption>" once its window has joined the
//            session (or "search-failed")
//   exit     File > Exit: the launcher closes what it started and ends
// The process ends with the launcher's own exit status ("ended <status>" is
// printed first).
//
// With LAUNCHER_WORKSTATION_AT_LOGIN=1 in its environment it prints
// "login-form" each time the login form waits, and reads there, one a line:
//   sign-on  fills the form in and clicks OK
//   exit     clicks the form's Exit
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "core/show_message.h"
#include "forms/testing/harness.h"
#include "ipcstore/session.h"
#include "launcher/launcher_state.h"
#include "launcher/main_window.h"
#include "launcher/module_supervisor.h"
#include "launcher/module_table.h"
#include "launcher/sign_on_forms.h"
#include "launcher/splash_form.h"
#include "launcher/start_up.h"
#include "sound/testing/recording_player.h"
#include "testsupport/wait.h"
#include "winmsg/qt_event_loop.h"
#include "winmsg/winmsg.h"

namespace {

using namespace brev;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

bool WaitFor(forms::testing::Harness& h, const std::function<bool()>& done) {
  return testsupport::WaitUntil([&] {
    h.Process();
    return done();
  }, std::chrono::seconds(30));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s USER PASSWORD DATABASE\n", argv[0]);
    return 2;
  }
  const std::string user = argv[1], password = argv[2], database = argv[3];
  forms::testing::Harness h;
  // Sounds are recorded, never played: test machines have no sound card.
  sound::testing::RecordingPlayer::Install();
  core::SetMessageHandler([](const std::string& prompt, int, const std::string&) {
    Say("message: " + prompt);
    return 1;
  });
  // The launcher's ending: its status, after the clean-up of its session.
  launcher::SetProcessEnder([](int status) {
    Say("ended " + std::to_string(status));
    ipcstore::EndSession();
    _exit(status);
  });
  if (ipcstore::BeginSession().empty() || !winmsg::qt::ConnectEventLoop()) {
    Say("message: The session could not be set up.");
    return 1;
  }
  launcher::SetProgramFileName(launcher::kLauncherProgramName);
  launcher::SetModuleWaitLimit(std::chrono::seconds(30));
  if (!launcher::Main("/D")) return 1;
  const char* at_login = std::getenv("LAUNCHER_WORKSTATION_AT_LOGIN");
  const bool wait_at_login = at_login != nullptr && std::string(at_login) == "1";
  h.OnModal("login", [&](forms::Form& form) {
    auto& login = dynamic_cast<launcher::LoginForm&>(form);
    auto sign_on = [&] {
      login.UID->SetText(user);
      login.PWD->SetText(password);
      login.Combo1->GotFocus.Raise();
      for (int i = 0; i < login.Combo1->ListCount(); ++i)
        if (login.Combo1->List(i).starts_with(database)) login.Combo1->SetListIndex(i);
      login.ok->Click.Raise();
    };
    if (!wait_at_login) return sign_on();
    for (std::string command; login.IsLoaded() && login.Visible();) {
      Say("login-form");
      if (!std::getline(std::cin, command)) break;
      if (command == "sign-on") sign_on();
      if (command == "exit") login.cancel->Click.Raise();
    }
  });
  auto& splash = h.Load<launcher::SplashForm>();
  h.Activate(splash);
  if (!WaitFor(h, [&] { return splash.Timer1->Enabled(); })) {
    Say("message: the splash never handed on to the sign-on");
    return 1;
  }
  splash.Timer1->Elapsed.Raise();  // at once, not after the splash's five seconds
  if (launcher::SignedOn != 1) return 1;  // the launcher ended itself on a failed sign-on
  Say("signed-on");
  for (std::string command; std::getline(std::cin, command);) {
    if (command == "search") {
      launcher::StartApplication(0);
      winmsg::HWND window = 0;
      if (WaitFor(h, [&] { return launcher::IsModuleRunning(0, &window); }))
        Say("search-window " + winmsg::GetWindowText(window).value_or(""));
      else
        Say("search-failed");
    } else if (command == "exit") {
      launcher::Brevwin* main = launcher::LoadedBrevwin();
      if (main) main->OnExit->Click.Raise();
      Say("exit-refused");
    }
  }
  launcher::terminate();
  return 0;
}
