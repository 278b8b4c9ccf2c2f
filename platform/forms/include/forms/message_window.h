// A windowed control reachable by a window handle of the session's window
// messages (platform/winmsg), so that code which only knows a handle, such as
// a library reporting progress, can talk to it. WM_SETTEXT sets the control's
// text, which raises its Change event; sends from the user-interface thread
// are direct calls, so the handler runs inside the sender's call.
#pragma once

#include <cstdint>

namespace brev::forms {

class Control;

// The control's message-window handle, registered on first use and forgotten
// when the control is destroyed; 0 when the session's windows are not
// available. The control must have a default text property.
int32_t MessageWindowOf(Control& control);

}  // namespace brev::forms
