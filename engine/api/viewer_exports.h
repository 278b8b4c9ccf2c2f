// The document viewer's redirector procedure as an export: hosts that route
// the viewer's messages themselves hand them to it. It runs neither the
// entry nor the exit step of the other exports and has no message buffer.
#pragma once

#include <cstdint>

extern "C" {
intptr_t WYSIWYG_WindowProc(int32_t window, uint32_t message, intptr_t wParam, intptr_t lParam);
}
