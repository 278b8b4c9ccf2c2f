// A second process on the viewer link, as the PDF module is: sends each
// request named on the command line and prints "count:reply" per line.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "viewerlink/viewer_link.h"
#include "winmsg/named_objects.h"
#include "winmsg/winmsg.h"

namespace winmsg = brev::winmsg;
namespace viewerlink = brev::viewerlink;

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string request = argv[i];
    auto area = winmsg::SharedMapping::Open(viewerlink::kLinkMappingName);
    const winmsg::HWND window = winmsg::FindWindow(viewerlink::kLinkWindowName, viewerlink::kLinkWindowName);
    if (!area || !window) {
      std::printf("no link\n");
      return 1;
    }
    const std::size_t length = std::min(request.size(), viewerlink::kTransferAreaSize);
    std::memcpy(area->data(), request.data(), length);
    std::intptr_t count = 0;
    if (!winmsg::SendMessageTimeout(window, winmsg::WM_COPYDATA, 0, static_cast<std::intptr_t>(length), {},
                                    winmsg::SMTO_BLOCK, 60000, &count))
      count = 0;
    count = std::clamp<std::intptr_t>(count, 0, static_cast<std::intptr_t>(viewerlink::kTransferAreaSize));
    std::printf("%ld:%s\n", static_cast<long>(count), std::string(area->data(), count).c_str());
  }
  return 0;
}
