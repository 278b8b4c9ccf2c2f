// dovrane: the launcher program.
#include <QApplication>

#include <memory>
#include <string>

#include "core/colours.h"
#include "core/form_helpers.h"
#include "corvand/controls.h"
#include "formcontrol/test_control.h"
#include "forms/desktop_ui_services.h"
#include "forms/forms_collection.h"
#include "forms/program_icon.h"
#include "forms/qt_notices.h"
#include "forms/ui_services.h"
#include "ipcstore/session.h"
#include "launcher/focus_hooks.h"
#include "launcher/launcher_state.h"
#include "launcher/splash_form.h"
#include "launcher/start_up.h"
#include "winmsg/qt_event_loop.h"

int main(int argc, char** argv) {
  using namespace brev;
  forms::PassOnQtNotices();
  QApplication application(argc, argv);
  forms::SetAppTitle("Dovrane");
  QApplication::setWindowIcon(forms::ProgramIcon());
  core::InstallFormServices();
  // The launcher starts the session that its modules join; its folder goes
  // when the launcher ends, whichever way.
  struct SessionEnd {
    ~SessionEnd() { ipcstore::EndSession(); }
  } session_end;
  // An empty result means that no session was made, and the event loop is then not connected at
  // all.
  if (ipcstore::BeginSession().empty() || !winmsg::qt::ConnectEventLoop()) {
    forms::MsgBox("The session could not be set up.", forms::vbCritical, "");
    return 1;
  }
  formcontrol::ServeTestControl("DOVRANE");
  std::unique_ptr<hooks::clsControls> hooks = hooks::CreateControls();
  launcher::SetFocusHooks(hooks.get());
  // Ending through std::exit does not unwind main, so the hooks are destroyed here and not by
  // their owner. SetFocusHooks(nullptr) goes first so that the launcher keeps no pointer to a
  // destroyed object.
  launcher::SetTerminateUiSteps([&hooks] {
    launcher::SetFocusHooks(nullptr);
    hooks.reset();
    forms::Ui().ShowHelp(launcher::ProgramPath + "ZIREDAR.OVA", forms::HELP_QUIT, "");
  });
  std::string command_line;
  // Arguments are joined by single blanks and their quoting is lost: "a" and "b c" become "a b c".
  for (int i = 1; i < argc; ++i) command_line += (i > 1 ? " " : "") + std::string(argv[i]);
  if (!launcher::Main(command_line)) return 1;
  // Tells ReportStartUpError how far start-up had come: 14 while the colours load, 15 from the
  // splash form on.
  int step = 14;
  try {
    if (core::InitialiseFieldColours() && core::FieldColours)
      hooks->SetFocusColour(core::FieldColours->Item("FOCUS").Colour);
    step = 15;
    auto& splash = forms::Load<launcher::SplashForm>();
    // The form may already be unloaded again when Load returns, and is then not shown.
    if (splash.IsLoaded()) splash.Show();
  } catch (const std::exception& error) {
    launcher::ReportStartUpError(error, step);
    return 1;
  }
  return application.exec();
}
