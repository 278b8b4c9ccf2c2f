// One exchange of the viewer link, client side: the request object opens the
// plug-in's transfer area and finds its link window; it can make sure the
// viewer application runs (Connect), send one request and take the reply
// (Exchange), and wait for the viewer's document-opened event.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "winmsg/named_objects.h"
#include "winmsg/winmsg.h"

namespace brev::pdfmodule {

// The link's time limits; the tests shorten them.
struct Viewer_Link_Timing {
  int send_timeout_ms = 60000;
  int event_wait_ms = 60000;
  int input_idle_ms = 60000;
  int connect_pause_unit_ms = 1000;  // attempt n pauses n units
};
Viewer_Link_Timing& Link_Timing();

class TPlugInRequest {
 public:
  // Opens the transfer area and looks for the link window; either may be
  // missing, and nothing fails here.
  TPlugInRequest();
  ~TPlugInRequest();
  TPlugInRequest(const TPlugInRequest&) = delete;
  TPlugInRequest& operator=(const TPlugInRequest&) = delete;

  // True when the link window is there or could be made to appear, starting
  // the viewer application when needed (five attempts, pausing 1..4 units).
  bool Connect();
  // Sends the request (cut to the transfer area) and answers the reply; empty
  // without a window, on a failed or timed-out send, or a reply of length 0.
  std::string Exchange(std::string_view request);
  // Opens the document-opened event now, so that an opening that ends before
  // the wait begins still counts; false when the event is not there.
  bool OpenDocumentOpenedEvent();
  // Waits for the viewer to report an opened document (opening the event
  // first when that was not done), serving this thread's events meanwhile.
  bool WaitForDocumentOpened();

  winmsg::HWND LinkWindow() const { return link_window_; }
  bool HasTransferArea() const { return transfer_area_ != nullptr; }

 private:
  std::unique_ptr<winmsg::SharedMapping> transfer_area_;
  std::unique_ptr<winmsg::NamedEvent> opened_event_;
  winmsg::HWND link_window_ = 0;
};

}  // namespace brev::pdfmodule
