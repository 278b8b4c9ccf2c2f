/*
 * Packs a url and a file path into one string, carries it between browser and viewer as a window
 * message, and turns each send's result into a bool. SendOpen encodes; the proc that
 * RegisterViewerChannel installs decodes and calls the handler. The viewer answers through
 * SendComplete, using the window handle that arrived in wParam.
 */
#include "browser/browser_channel.h"

namespace brev::browser {

using winmsg::HWND;

std::string EncodeOpen(std::string_view url, std::string_view file) {
  std::string data(url);
  data += '\0';
  data += file;
  return data;
}

// Both parts must be non-empty with exactly one NUL between them: "u\0f" passes, "u\0" and
// "u\0f\0" fail. On failure the outputs stay untouched.
bool DecodeOpen(std::string_view data, std::string* url, std::string* file) {
  std::size_t nul = data.find('\0');
  if (nul == std::string_view::npos || nul == 0 || nul + 1 == data.size()) return false;
  std::string_view rest = data.substr(nul + 1);
  if (rest.find('\0') != std::string_view::npos) return false;
  *url = std::string(data.substr(0, nul));
  *file = std::string(rest);
  return true;
}

HWND RegisterViewerChannel(OpenHandler on_open) {
  winmsg::WindowOptions options;
  options.class_name = std::string(kViewerChannelName);
  options.caption = std::string(kViewerChannelName);
  options.proc = [on_open = std::move(on_open)](const winmsg::Message& m) -> intptr_t {
    if (m.msg != kChannelOpen) return winmsg::DefWindowProc(m);
    std::string url, file;
    if (!DecodeOpen(m.data, &url, &file) || !winmsg::IsWindow(static_cast<HWND>(m.wParam))) return 0;
    on_open(static_cast<HWND>(m.wParam), url, file);
    // Says that the request was taken, not that the document has opened.
    return 1;
  };
  return winmsg::RegisterWindow(std::move(options));
}

bool SendComplete(HWND browser, std::string_view url, int error) {
  return winmsg::SendMessageData(browser, kChannelComplete, error, 0, url) != 0;
}

bool SendNavigate(HWND browser, std::string_view url) {
  return winmsg::SendMessageData(browser, kChannelNavigate, 0, 0, url) != 0;
}

HWND FindViewerChannel() { return winmsg::FindWindow(kViewerChannelName, kViewerChannelName); }

bool SendOpen(HWND viewer, HWND browser, std::string_view url, std::string_view file) {
  if (viewer == 0 || url.empty() || file.empty()) return false;
  return winmsg::SendMessageData(viewer, kChannelOpen, browser, 0, EncodeOpen(url, file)) != 0;
}

}  // namespace brev::browser
