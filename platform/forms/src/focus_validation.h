// Inside the runtime: the Validate check when the focus leaves a control.
//
// When the focus moves from control A to control B of the same form and B
// causes validation, A raises Validate(Cancel) before anything else. A
// cancel puts the focus straight back on A: A raises no LostFocus and B no
// GotFocus, and the mouse press that moved the focus to B never reaches B,
// so B's Click does not run.
#pragma once

class QWidget;

namespace brev::forms {

class Control;

// The control of the form runtime that the widget belongs to (a widget
// inside a control, such as a combo box's edit field, counts as the control).
Control* ControlOfWidget(QWidget* widget);
void MarkControlWidget(Control& control, QWidget* widget);

// Called on the leaving control's FocusOut. True when its Validate
// cancelled: the focus is back on it and the focus events are swallowed.
bool FocusChangeRefused(Control& leaving);
// True while a refused change is putting the focus back: the focus events
// of that move are not the user's.
bool RestoringFocus();
// True for mouse events the refused target must not see.
bool SwallowRefusedMouse(QWidget* widget);

}  // namespace brev::forms
