// Connects the engine's clipboard text and file drag to the desktop. A Qt
// host calls this once at start, beside Use_Window_Messages.
#pragma once

namespace brev::engine {

// ClipBoardAccess 3 puts its OEM text on the clipboard as text; BeginDragDrop
// runs the drag of its file on the engine's drop objects on the X desktop
// (filedrag/x_file_drag.h), and does nothing on another.
void Use_Desktop_Services();

}  // namespace brev::engine
