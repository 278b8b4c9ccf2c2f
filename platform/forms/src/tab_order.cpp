// The tab order of a form's controls: each control's TabIndex is its place
// in the order the Tab key walks, kept in step with the widgets' focus chain.
#include <algorithm>
#include <vector>

#include "forms/control.h"
#include "forms/form.h"

namespace brev::forms {
namespace {

// The controls that take part in the order, in their present order: those
// with a place first by it, then the others as they were added.
std::vector<Control*> TabOrdered(Form& form) {
  std::vector<Control*> controls;
  for (Control* control : form.Controls())
    if (control->Widget() != nullptr) controls.push_back(control);
  std::stable_sort(controls.begin(), controls.end(), [](const Control* a, const Control* b) {
    const int ia = a->TabIndex(), ib = b->TabIndex();
    return ia < ib;
  });
  return controls;
}

}  // namespace

namespace {

bool TakesFocus(const Form& form, const QWidget& widget) {
  return (widget.focusPolicy() & Qt::TabFocus) && widget.isVisibleTo(&form) && widget.isEnabledTo(&form);
}

}  // namespace

void Form::FocusFirstInTabOrder() {
  // The form's code has chosen a control; the form itself holds the focus
  // only as the sub-window's stand-in.
  if (focusWidget() != nullptr && focusWidget() != this) return;
  for (Control* control : TabOrdered(*this)) {
    if (control->TabStop() && TakesFocus(*this, *control->Widget())) {
      control->Widget()->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

int Control::TabIndex() const {
  if (tab_index_ >= 0) return tab_index_;
  int place = 0;
  for (Control* control : form_.Controls()) {
    if (control == this) return place;
    if (control->Widget() != nullptr) ++place;
  }
  return place;
}

void Control::SetTabIndex(int index) {
  if (widget_ == nullptr) return;
  std::vector<Control*> order = TabOrdered(form_);
  order.erase(std::remove(order.begin(), order.end(), this), order.end());
  const size_t place = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(order.size())));
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(place), this);
  for (size_t i = 0; i < order.size(); ++i) order[i]->tab_index_ = static_cast<int>(i);
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1]->Widget(), order[i]->Widget());
}

}  // namespace brev::forms
