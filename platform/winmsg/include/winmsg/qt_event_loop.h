// The Qt side of the window messages: delivery from the event loop, and the
// actions another program can take on a widget's window.
#pragma once

#include "winmsg/named_objects.h"
#include "winmsg/winmsg.h"

class QWidget;

namespace brev::winmsg::qt {

// Delivers this process's window messages from the Qt event loop of the
// calling (user-interface) thread. Call once a QCoreApplication exists; false
// when the session folder or the socket can't be set up.
bool ConnectEventLoop();

// Placement (in pixels), show state, foreground and close of a top-level
// widget, for WindowOptions::actions. The caption is the caller's to wire:
// captions cross between programs as 8-bit texts.
WindowActions WidgetActions(QWidget* widget);

// A wait for a named event that goes on handling the thread's Qt events and
// window messages meanwhile, as a modal loop does (the thread's widgets stay
// alive and their signals run during the wait).
bool WaitServingEvents(NamedEvent& event, int timeout_ms);

}  // namespace brev::winmsg::qt
