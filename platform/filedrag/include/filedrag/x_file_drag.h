// The drag of a file out of the program's window on an X desktop, with the
// desktop's drag-and-drop protocol. A connection of its own holds the
// pointer and the keyboard while the drag runs, so that the toolkit's own
// drag never comes into it: at every key and pointer event the drag's source
// says whether the drag goes on, drops or is cancelled; the window under the
// pointer that takes drops is offered the data under the names the source
// lists, and each of its requests is answered by the source (a name it
// refuses is refused); the cursor follows the target's answer unless the
// source shows its own. The program's own events go on meanwhile.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brev::filedrag {

// The buttons and modifier keys held, as the drag's source is asked with them.
struct HeldKeys {
  bool left_button = false;
  bool middle_button = false;
  bool right_button = false;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

enum class DragStep { kGoOn, kDrop, kCancel };

// What the drag asks of the data it drags.
class DragSource {
 public:
  virtual ~DragSource() = default;
  // At every key and pointer event: Escape pressed just now, and what is held.
  virtual DragStep Step(bool escape_pressed, const HeldKeys& held) = 0;
  // The target's answer: whether a drop now would copy the data. True when
  // the drag is to show the desktop's cursor for it, false when the source
  // shows its own.
  virtual bool ShowsDesktopCursor(bool copies) = 0;
  // The names the desktop knows the data by (text/uri-list …), in the order
  // they are offered.
  virtual std::vector<std::string> Targets() = 0;
  // The data a target asks for by one of those names; nothing when refused.
  virtual std::optional<std::string> Data(const std::string& target) = 0;
};

// Runs the drag to its end: after a drop, until the target is done with the
// data (30 s at most). False when there is no X desktop to drag on or it
// would not give the pointer.
bool RunXFileDrag(DragSource& source);

}  // namespace brev::filedrag
