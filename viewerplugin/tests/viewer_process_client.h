// A test's side of a viewer program running as its own process: the viewer
// link's exchange and the program's test control window, both a request in
// a named area and WM_COPYDATA with its length to a window of that name.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

#include "pdfviewer/test_control.h"
#include "viewerlink/viewer_link.h"
#include "winmsg/named_objects.h"
#include "winmsg/winmsg.h"
#include "testsupport/wait.h"

namespace brev::fennick::testing {

// One exchange in the link's way with a window and an area.
inline std::string Send(std::string_view window_name, std::string_view area_name, std::size_t area_size,
                        const std::string& request) {
  auto area = winmsg::SharedMapping::Open(area_name);
  const winmsg::HWND window = winmsg::FindWindow(window_name, window_name);
  if (!area) return "(no area)";
  if (!window) return "(no window)";
  const std::size_t length = std::min(request.size(), area_size);
  std::memcpy(area->data(), request.data(), length);
  std::intptr_t count = 0;
  if (!winmsg::SendMessageTimeout(window, winmsg::WM_COPYDATA, 0, static_cast<std::intptr_t>(length), {},
                                  winmsg::SMTO_BLOCK, 60000, &count))
    return "(no answer)";
  return std::string(area->data(),
                     static_cast<std::size_t>(std::clamp<std::intptr_t>(count, 0, static_cast<std::intptr_t>(area_size))));
}
inline std::string Link(const std::string& request) {
  return Send(viewerlink::kLinkWindowName, viewerlink::kLinkMappingName, viewerlink::kTransferAreaSize, request);
}
inline std::string Control(const std::string& command) {
  return Send(pdfviewer::kTestControlName, pdfviewer::kTestControlName, pdfviewer::kTestControlAreaSize, command);
}

// Serves this process's windows until `done` or the timeout.
template <typename Done>
bool Wait_Until(Done done, int timeout_ms) {
  return testsupport::WaitUntil([&] {
    if (done()) return true;
    winmsg::ProcessPending();
    return false;
  }, std::chrono::milliseconds(timeout_ms), std::chrono::milliseconds(20));
}

}  // namespace brev::fennick::testing
