// The engine's message boxes. The engine never opens a dialog itself: every
// box goes through the installed service, which a host or a test scripts. The
// default service writes the box to the trace and to standard error and
// answers OK, so a box can never block a process that has no desktop.
#pragma once

#include <functional>
#include <string>

namespace brev::engine {

inline constexpr unsigned kBoxOk = 0x00;
inline constexpr unsigned kBoxIconWarning = 0x30;
inline constexpr int kAnswerOk = 1;

using MessageBoxService =
    std::function<int(const std::string& text, const std::string& caption, unsigned style)>;

// Installs the service (an empty function restores the default) and returns
// the one it replaces.
MessageBoxService Set_Message_Box_Service(MessageBoxService service);
int Show_Message_Box(const std::string& text, const std::string& caption, unsigned style);

}  // namespace brev::engine
