// The client side of one viewer-link exchange. Every exchange makes a fresh
// request object: a transfer area is only looked up when the object is made.
#include "pdfmodule/plugin_request.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "pdfmodule/viewer_application.h"
#include "viewerlink/viewer_link.h"
#include "winmsg/qt_event_loop.h"

namespace brev::pdfmodule {

Viewer_Link_Timing& Link_Timing() {
  static Viewer_Link_Timing timing;
  return timing;
}

namespace {

winmsg::HWND FindLinkWindow() { return winmsg::FindWindow(viewerlink::kLinkWindowName, viewerlink::kLinkWindowName); }

}  // namespace

TPlugInRequest::TPlugInRequest()
    : transfer_area_(winmsg::SharedMapping::Open(viewerlink::kLinkMappingName)), link_window_(FindLinkWindow()) {}

TPlugInRequest::~TPlugInRequest() = default;

bool TPlugInRequest::Connect() {
  if (link_window_ != 0) return true;
  // The attempt that finds the window pauses too; the first never does.
  for (int attempt = 0; attempt < 5 && link_window_ == 0; ++attempt) {
    link_window_ = FindLinkWindow();
    if (link_window_ == 0 && !Start_Viewer_Application()) return false;
    if (attempt > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(attempt * Link_Timing().connect_pause_unit_ms));
    }
  }
  return link_window_ != 0;
}

std::string TPlugInRequest::Exchange(std::string_view request) {
  if (link_window_ == 0) return {};
  std::size_t count = 0;
  if (transfer_area_ != nullptr) {
    count = std::min({request.size(), viewerlink::kTransferAreaSize, transfer_area_->size()});
    std::memcpy(transfer_area_->data(), request.data(), count);
  }
  intptr_t result = 0;
  // The count travels as the copy-data block's dwData: the receiver's lParam.
  if (!winmsg::SendMessageTimeout(link_window_, winmsg::WM_COPYDATA, 0, static_cast<intptr_t>(count), {},
                                  winmsg::SMTO_BLOCK, Link_Timing().send_timeout_ms, &result)) {
    return {};
  }
  if (transfer_area_ == nullptr || result <= 0) return {};
  // A reply never reads past the transfer area, whatever its stated length.
  auto length = std::min({static_cast<std::size_t>(result), viewerlink::kTransferAreaSize, transfer_area_->size()});
  return std::string(transfer_area_->data(), length);
}

bool TPlugInRequest::OpenDocumentOpenedEvent() {
  if (opened_event_ == nullptr) opened_event_ = winmsg::NamedEvent::Open(viewerlink::kLinkEventName);
  return opened_event_ != nullptr;
}

bool TPlugInRequest::WaitForDocumentOpened() {
  if (!OpenDocumentOpenedEvent()) return false;
  return winmsg::qt::WaitServingEvents(*opened_event_, Link_Timing().event_wait_ms);
}

}  // namespace brev::pdfmodule
