// The drag of a file out of the host's window on an X desktop, run on the
// engine's drop objects with the desktop's drag-and-drop protocol. A
// connection of its own holds the pointer and the keyboard while the drag
// runs, so that the toolkit's own drag never comes into it: at every key
// and pointer event the drop source says whether the drag goes on, drops or
// is cancelled; the window under the pointer that takes drops is offered the
// formats the data object's enumerator lists, and each of its requests is
// answered by the data object (a format it refuses is refused); the cursor
// follows the target's answer as the drop source's feedback asks. The
// host's own events go on meanwhile.
#pragma once

#include "engine/api/host_extras.h"

namespace brev::engine {

// Runs the drag to its end: after a drop, until the target is done with the
// data (30 s at most). False when there is no X desktop to drag on or it
// would not give the pointer.
bool Run_X_File_Drag(const Ombrel_Drag_Objects& objects);

}  // namespace brev::engine
