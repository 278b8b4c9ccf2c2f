// Window handles of forms and windowed controls: a process-unique int32 per
// window, looked up again by the calls that take a handle.
#pragma once

#include <cstdint>

class QWidget;

namespace brev::forms {

int32_t NewWindowHandle(QWidget* widget);
void ReleaseWindowHandle(int32_t handle);
// nullptr for 0, a released handle or one never handed out.
QWidget* WidgetOfHandle(int32_t handle);

// Freezes the drawing of one window (0 releases the freeze); one window at a
// time, as lists freeze themselves while they fill. Returns -1, or 0 when the
// handle is unknown or another window is frozen.
int LockWindowUpdate(int32_t handle);

}  // namespace brev::forms
