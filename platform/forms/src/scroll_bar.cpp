/*
 * Wraps a vertical Qt scroll bar as a forms control and raises Change when its value moves. Range,
 * steps and value live in the Qt widget, with no copies kept here.
 */
#include "forms/scroll_bar.h"

#include <QScrollBar>

#include "forms/event_dispatch.h"
#include "forms/run_time_error.h"

namespace brev::forms {

VScrollBar::VScrollBar(Container& in, std::string name, std::optional<int> index)
    : Control(in, std::move(name), ControlKind::VScrollBar, index, new QScrollBar(Qt::Vertical), true),
      bar_(static_cast<QScrollBar*>(Widget())) {
  bar_->setRange(0, 32767);
  bar_->setSingleStep(1);
  bar_->setPageStep(1);
  // Connected after the starting range is set, so the setup raises no Change.
  QObject::connect(bar_, &QScrollBar::valueChanged, [this] { Dispatch(*this, "Change", Change); });
}

int32_t VScrollBar::Value() const { return bar_->value(); }

void VScrollBar::SetValue(int32_t value) {
  // Qt would quietly clamp a value outside the range; here the caller gets an error instead.
  if (value < bar_->minimum() || value > bar_->maximum())
    throw RunTimeError(kErrInvalidProperty, "Invalid property value");
  bar_->setValue(value);
}

int32_t VScrollBar::Min() const { return bar_->minimum(); }
// Qt pulls the value into the new range, so this can raise Change.
void VScrollBar::SetMin(int32_t value) { bar_->setMinimum(value); }
int32_t VScrollBar::Max() const { return bar_->maximum(); }
void VScrollBar::SetMax(int32_t value) { bar_->setMaximum(value); }
int32_t VScrollBar::SmallChange() const { return bar_->singleStep(); }
void VScrollBar::SetSmallChange(int32_t step) { bar_->setSingleStep(step); }
int32_t VScrollBar::LargeChange() const { return bar_->pageStep(); }
void VScrollBar::SetLargeChange(int32_t step) { bar_->setPageStep(step); }

}  // namespace brev::forms
