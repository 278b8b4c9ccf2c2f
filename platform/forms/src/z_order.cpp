// The stacking order of a control among the other controls of its container.
#include "forms/control.h"

namespace brev::forms {

void Control::ZOrder(int position) {
  QWidget* widget = Widget();
  if (widget == nullptr) return;
  if (position == 0)
    widget->raise();
  else
    widget->lower();
}

}  // namespace brev::forms
