/*
 * Offers a command window answered by Answer when the environment switch holds an absolute path,
 * then leaves the session id in that folder.
 */
#include "formcontrol/test_control.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "control_answers.h"
#include "ipcstore/session.h"
#include "winmsg/command_window.h"

namespace brev::formcontrol {

bool ServeTestControl(std::string_view program) {
  const char* folder = std::getenv(std::string(kTestSwitch).c_str());
  // An unset, empty or relative value ends here, before any window exists.
  if (folder == nullptr || folder[0] != '/') return false;
  const std::string name(program);
  if (!winmsg::ServeCommandWindow(kTestControlClass, name, std::string(kTestControlClass) + "." + name,
                                  kTestControlAreaSize, Answer))
    return false;
  // Written last: a test that finds the file finds the window.
  const std::string session_file = std::string(folder) + "/" + name + ".session";
  // The temporary stream closes at this semicolon, so its text is flushed before the rename
  // reveals the final name.
  std::ofstream(session_file + ".new") << ipcstore::SessionId();
  return std::rename((session_file + ".new").c_str(), session_file.c_str()) == 0;
}

}  // namespace brev::formcontrol
