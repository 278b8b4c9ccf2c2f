// The Qt cursor for a MousePointer kind (internal to the runtime).
#pragma once

#include <Qt>

namespace brev::forms {

Qt::CursorShape CursorOfPointer(int kind);

}  // namespace brev::forms
