// Inside the runtime: starting a drag of a control (its drag mode or Drag in code).
#pragma once

namespace brev::forms {

class Control;

// Runs the drag until the mouse is released (the window system's drag loop).
void RunDrag(Control& source);

}  // namespace brev::forms
