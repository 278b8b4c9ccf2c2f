// Dragging a control onto another control of the program: the source is
// dragged (automatically by the mouse, or by Drag in code), and the control
// it is dropped on raises DragDrop(Source, X, Y). The drag carries only the
// identity of the source control, so a drop never lands in another program.
#pragma once

class QMimeData;

namespace brev::forms {

class Control;

inline constexpr int vbManual = 0;     // DragMode: only Drag in code starts a drag
inline constexpr int vbAutomatic = 1;  // DragMode: pressing and moving the mouse starts one
// Drag actions (0 cancels a drag)
inline constexpr int vbBeginDrag = 1;
inline constexpr int vbEndDrag = 2;

// The payload of a drag of `source` (the caller owns it).
QMimeData* NewDragData(const Control& source);
// The control a payload names while it is still loaded; nullptr otherwise
// (another program's data, or a source unloaded meanwhile).
Control* DraggedControl(const QMimeData* data);

}  // namespace brev::forms
