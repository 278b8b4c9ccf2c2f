// A stand-in for the viewer application with its plug-in, for the tests of
// the module's viewer side. It runs in its own folder (the tests start it
// through the file-type table) and is steered by files there:
//   mode      "nolink": never makes the link objects; "silent": never
//             reports an opened document; "overlong": states replies of
//             200,000 bytes
//   replies   one reply per line, taken in turn; without one, SHOWHITS and
//             NAVHIT answer "SUCCESS|FALSE|TRUE", the other words "SUCCESS"
//             and anything else nothing
//   navigate  a URL reported as a link the user followed after the next
//             opening (the file is then removed)
// and writes "OPEN url file" and "REQ request" lines to viewer.log.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "browser/browser_channel.h"
#include "testsupport/wait.h"
#include "viewerlink/viewer_link.h"
#include "winmsg/named_objects.h"
#include "winmsg/winmsg.h"

namespace {

using namespace brev;

std::string ReadFile(const std::string& name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Log(const std::string& line) { std::ofstream("viewer.log", std::ios::app) << line << "\n"; }

std::deque<std::string> g_replies;
std::string g_mode;

std::string ReplyTo(const std::string& request) {
  if (!g_replies.empty()) {
    std::string reply = g_replies.front();
    g_replies.pop_front();
    return reply;
  }
  std::string word = viewerlink::Text_Field(0, '|', request);
  if (viewerlink::EqualsIgnoreCase(word, viewerlink::kCmdShowHits) ||
      viewerlink::EqualsIgnoreCase(word, viewerlink::kCmdNavHit)) {
    return "SUCCESS|FALSE|TRUE";
  }
  for (std::string_view other : {viewerlink::kCmdPrint, viewerlink::kCmdCopyText, viewerlink::kCmdRemove}) {
    if (viewerlink::EqualsIgnoreCase(word, other)) return "SUCCESS";
  }
  return {};
}

}  // namespace

int main() {
  g_mode = ReadFile("mode");
  while (!g_mode.empty() && (g_mode.back() == '\n' || g_mode.back() == '\r')) g_mode.pop_back();
  std::istringstream replies(ReadFile("replies"));
  for (std::string line; std::getline(replies, line);) g_replies.push_back(line);

  std::unique_ptr<winmsg::SharedMapping> area;
  std::unique_ptr<winmsg::NamedEvent> opened;
  // The channel comes first: the viewer takes documents before its plug-in
  // makes the link window that tells the module the viewer is there.
  browser::RegisterViewerChannel([&](winmsg::HWND browser, const std::string& url, const std::string& file) {
    Log("OPEN " + url + " " + ReadFile(file));
    if (opened != nullptr && g_mode != "silent") opened->Pulse();
    std::string navigate = ReadFile("navigate");
    if (!navigate.empty()) {
      std::filesystem::remove("navigate");
      browser::SendNavigate(browser, navigate);
    }
    browser::SendComplete(browser, url);
  });

  if (g_mode != "nolink") {
    area = winmsg::SharedMapping::Create(viewerlink::kLinkMappingName, viewerlink::kTransferAreaSize);
    opened = winmsg::NamedEvent::Create(viewerlink::kLinkEventName, false);
    winmsg::WindowOptions link;
    link.class_name = std::string(viewerlink::kLinkWindowName);
    link.caption = std::string(viewerlink::kLinkWindowName);
    link.proc = [&](const winmsg::Message& m) -> intptr_t {
      if (m.msg != winmsg::WM_COPYDATA) return winmsg::DefWindowProc(m);
      auto length = std::min<std::size_t>(static_cast<std::size_t>(m.lParam), area->size());
      std::string request(area->data(), length);
      Log("REQ " + request);
      std::string reply = ReplyTo(request);
      std::memcpy(area->data(), reply.data(), std::min(reply.size(), area->size()));
      return g_mode == "overlong" ? 200000 : static_cast<intptr_t>(reply.size());
    };
    if (area == nullptr || opened == nullptr || winmsg::RegisterWindow(std::move(link)) == 0) return 1;
  }
  // Serves its windows until the test asks it to quit (at most a minute).
  testsupport::WaitUntil([] {
    winmsg::ProcessPending();
    return std::filesystem::exists("quit");
  }, std::chrono::seconds(60));
  return 0;
}
