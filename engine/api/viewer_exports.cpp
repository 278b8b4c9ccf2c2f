/*
 * Forwards the viewer's window messages to Viewer_Redirector_Proc, with 0 as its last argument.
 */
#include "engine/api/viewer_exports.h"

#include "engine/readers/viewer/document_viewer.h"

extern "C" intptr_t WYSIWYG_WindowProc(int32_t window, uint32_t message, intptr_t wParam, intptr_t lParam) {
  return brev::engine::Viewer_Redirector_Proc(window, message, wParam, lParam, 0);
}
