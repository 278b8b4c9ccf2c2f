// The module's viewer exports, for a host that shows found PDF documents in
// the viewer window. Booleans cross as one byte; the window handle is the one
// PDF_Create_Viewer answered.
#include <cstdint>

#include "pdfmodule/highlight_xml.h"
#include "pdfmodule/viewer_application.h"
#include "pdfmodule/viewer_table.h"
#include "viewerlink/viewer_link.h"

using namespace brev::pdfmodule;
namespace viewerlink = brev::viewerlink;

namespace {

// Gives the host exactly 1 or 0, so it can test the byte without depending on how C++ stores a
// bool.
std::uint8_t Byte(bool value) { return value ? 1 : 0; }

constexpr std::int32_t kCommandPrint = 6;
constexpr std::int32_t kCommandCopyText = 12;

// Shared body of the two hit exports; step is 1 for next and -1 for previous. The flag bytes are
// read as well as written, and either pointer may be null. An unknown window or a failed step
// returns 0 and leaves the caller's bytes as they were.
std::int32_t Navigate_Hit(std::int32_t viewer_window, int step, std::uint8_t* has_previous, std::uint8_t* has_next) {
  TViewerForm* viewer = Find_Viewer_Form(viewer_window);
  bool previous = has_previous != nullptr && *has_previous != 0;
  bool next = has_next != nullptr && *has_next != 0;
  if (viewer == nullptr || !viewer->NavigateHit(step, &previous, &next)) return 0;
  if (has_previous != nullptr) *has_previous = Byte(previous);
  if (has_next != nullptr) *has_next = Byte(next);
  return 1;
}

}  // namespace

extern "C" {

// A failed creation answers -1, not 0, so the host has to compare with -1. The installed byte is
// written in both cases and tells whether the plug-in was in place.
std::int32_t PDF_Create_Viewer(std::int32_t host_window,
                                                                      std::uint8_t* installed) {
  bool done = false;
  std::int32_t handle = Create_Viewer(host_window, &done);
  if (installed != nullptr) *installed = Byte(done);
  return handle;
}

std::int32_t PDF_Show_Document(std::int32_t viewer_window,
                                                                      std::int16_t document, std::uint8_t* sent,
                                                                      std::uint8_t* has_previous,
                                                                      std::uint8_t* has_next) {
  TViewerForm* viewer = Find_Viewer_Form(viewer_window);
  if (viewer == nullptr) return 0;
  bool was_sent = false, previous = false, next = false;
  bool shown = viewer->ShowDocument(document, &was_sent, &previous, &next);
  // The flags are written only when the document came up. A result of 1 with sent at 0 means that
  // the document is visible but its hits were not accepted.
  if (shown) {
    if (sent != nullptr) *sent = Byte(was_sent);
    if (has_previous != nullptr) *has_previous = Byte(previous);
    if (has_next != nullptr) *has_next = Byte(next);
  }
  return Byte(shown);
}

std::int32_t PDF_Show_Unfound_Document(std::int32_t viewer_window,
                                                                              const char* path) {
  TViewerForm* viewer = Find_Viewer_Form(viewer_window);
  // The null test comes before the call because building a std::string from a null pointer is
  // undefined.
  if (viewer == nullptr || path == nullptr) return 0;
  return Byte(viewer->ShowUnfoundDocument(path));
}

std::int32_t PDF_Nav_Next_Hit(std::int32_t viewer_window,
                                                                     std::uint8_t* has_previous,
                                                                     std::uint8_t* has_next) {
  return Navigate_Hit(viewer_window, 1, has_previous, has_next);
}

std::int32_t PDF_Nav_Prev_Hit(std::int32_t viewer_window,
                                                                     std::uint8_t* has_previous,
                                                                     std::uint8_t* has_next) {
  return Navigate_Hit(viewer_window, -1, has_previous, has_next);
}

// Only the two command numbers above are translated; another number returns 0 without sending
// anything. The last two parameters are accepted for the signature and ignored. No reply text is
// asked for, since the success answer is all the host gets.
std::int32_t PDF_Exec_Command(std::int32_t viewer_window,
                                                                     std::int32_t command, std::intptr_t,
                                                                     std::intptr_t) {
  TViewerForm* viewer = Find_Viewer_Form(viewer_window);
  if (viewer == nullptr) return 0;
  if (command == kCommandPrint) return Byte(viewer->SendCommand(std::string(viewerlink::kCmdPrint), "", nullptr));
  if (command == kCommandCopyText) return Byte(viewer->SendCommand(std::string(viewerlink::kCmdCopyText), "", nullptr));
  return 0;
}

void PDF_Destroy_Viewer(std::int32_t viewer_window) {
  // A handle that matches no viewer is ignored, so a second call for the same window does nothing.
  Destroy_Viewer(viewer_window);
}

std::int32_t PDF_Get_Acrobat_Path(char* destination, std::int32_t* length) {
  std::string folder = Viewer_Folder();
  // The folder is looked up first, and an empty one returns 0 before the length or destination is
  // touched.
  if (folder.empty() || length == nullptr) return 0;
  return Byte(Copy_Sized_Text(folder, destination, length));
}

std::int32_t PDF_Install_Acrobat_PlugIn() {
  return Byte(Install_Viewer_PlugIn());
}

}  // extern "C"
