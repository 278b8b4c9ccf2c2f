// A module that serves its windows from the host's event loop and is then
// unloaded, as the PDF module is when the instance that loaded it closes.
#include "winmsg/qt_event_loop.h"

extern "C" __attribute__((visibility("default"))) bool Connect_Event_Loop() {
  return brev::winmsg::qt::ConnectEventLoop();
}
