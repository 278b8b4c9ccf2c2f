// Connects the engine's clipboard text and file drag to the desktop. A Qt
// host calls this once at start, beside Use_Window_Messages.
#pragma once

#include <functional>

#include <Qt>

class QDrag;

namespace brev::engine {

// ClipBoardAccess 3 puts its OEM text on the clipboard as text; BeginDragDrop
// drags the file's URL with the copy action.
void Use_Desktop_Services();

// Runs a drag to its end with the action asked for (QDrag::exec by
// default); tests put their own in place. Returns the previous one.
using Drag_Executor = std::function<void(QDrag& drag, Qt::DropAction action)>;
Drag_Executor Set_Drag_Executor(Drag_Executor executor);

}  // namespace brev::engine
