// The browser channel: how the browser control hands a PDF document to the
// viewer application and learns that the viewer has opened it.
//
// The viewer application keeps one channel window, class and title
// kViewerChannelName, in the session. The browser's own window sends it
//   OPEN      wParam: the browser window, data: url NUL served file (a path)
// and the viewer, once the document has finished opening (or failed to),
// sends the browser window
//   COMPLETE  wParam: 0 or the open's error, data: url
// A viewer may also report a link that the user followed in a document:
//   NAVIGATE  data: url
// All three are window messages of the session (winmsg), so both ends are
// processes of this user.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "winmsg/winmsg.h"

namespace brev::browser {

inline constexpr std::string_view kViewerChannelName = "BREVPDFVIEW.BROWSER";
inline constexpr uint32_t kChannelOpen = winmsg::WM_USER + 0x600;
inline constexpr uint32_t kChannelComplete = winmsg::WM_USER + 0x601;
inline constexpr uint32_t kChannelNavigate = winmsg::WM_USER + 0x602;

std::string EncodeOpen(std::string_view url, std::string_view file);
// False when the data holds no NUL or an empty url or file.
bool DecodeOpen(std::string_view data, std::string* url, std::string* file);

// The viewer's side. `on_open` runs on the thread that serves the channel
// window's messages; it may answer at once or later, through SendComplete.
using OpenHandler = std::function<void(winmsg::HWND browser, const std::string& url, const std::string& file)>;
// Registers the channel window; 0 when winmsg can't.
winmsg::HWND RegisterViewerChannel(OpenHandler on_open);
bool SendComplete(winmsg::HWND browser, std::string_view url, int error = 0);
bool SendNavigate(winmsg::HWND browser, std::string_view url);

// The browser's side: the viewer's channel window (0 when no viewer runs) and
// the OPEN request to it; false when nobody took it.
winmsg::HWND FindViewerChannel();
bool SendOpen(winmsg::HWND viewer, winmsg::HWND browser, std::string_view url, std::string_view file);

}  // namespace brev::browser
