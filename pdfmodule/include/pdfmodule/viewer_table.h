// The viewer windows of the module, each in a slot of `Viewer_Table` and
// found by the window handle the host holds.
#pragma once

#include <cstdint>

#include "pdfmodule/viewer_form.h"

namespace brev::pdfmodule {

// Makes a viewer in the first free slot, installing the viewer plug-in;
// its handle, or -1 (and the slot freed) when the plug-in can't be installed
// or the window can't be made. `installed` gets the installation's outcome.
std::int32_t Create_Viewer(winmsg::HWND host_window, bool* installed);
// The first viewer with that handle; nullptr when none.
TViewerForm* Find_Viewer_Form(winmsg::HWND viewer_window);
// Destroys the first viewer with that handle; ignores a handle of none.
void Destroy_Viewer(winmsg::HWND viewer_window);
// Closes every viewer still open and deletes at once the closed windows
// whose deletion the event loop has not reached yet. Their code is this
// library's: it runs when the library is unloaded, or a later pass of the
// host's event loop would call into the unloaded code.
void Close_All_Viewers();
// Slots in the table, free ones included (tests).
int Viewer_Slot_Count();

}  // namespace brev::pdfmodule
