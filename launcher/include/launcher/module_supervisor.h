// Starting, showing, hiding and closing the module programs, and the
// messages the modules send the launcher's main window.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "winmsg/message_hook.h"

namespace brev::launcher {

// Why a module may not start while the modules `running` says run: the text
// of the group or pair exclusion; empty when nothing excludes it.
std::optional<std::string> ExclusionMessage(int index, const std::function<bool(int)>& running);
// The module's connections would take the running sum past the limit.
bool ExceedsConnectionLimit(int index);

// The wait for a started module's window (60 seconds; shorter in tests).
void SetModuleWaitLimit(std::chrono::milliseconds limit);
// The module instance registration of the index library (AppIdxInstNN);
// replaceable for tests.
void SetInstanceRegistrar(std::function<void(const std::string& name)> registrar);

void StartApplication(int index);
bool CloseApplications();
// True as soon as one running module answers 0.
bool ShowHideModules(bool show);
void RestoreModuleWindow(winmsg::HWND window);
// The launcher's handling of 1124, 1134, 15 and 26.
void HandleModuleMessage(winmsg::MessageHook::Event& event);
// The WinExec error text of a result from 0 to 31.
std::string WinExecErrorText(uint32_t result);

}  // namespace brev::launcher
