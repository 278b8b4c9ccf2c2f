// The vertical scroll bar: a value between Min and Max (32-bit), moved by
// SmallChange with the arrows and LargeChange in the trough. A value outside
// the range is refused with error 380 and leaves the bar as it was.
#pragma once

#include <cstdint>

#include "forms/control.h"

class QScrollBar;

namespace brev::forms {

class VScrollBar : public Control {
 public:
  VScrollBar(Container& in, std::string name, std::optional<int> index);

  int32_t Value() const;
  void SetValue(int32_t value);
  int32_t Min() const;
  void SetMin(int32_t value);
  int32_t Max() const;
  void SetMax(int32_t value);
  int32_t SmallChange() const;
  void SetSmallChange(int32_t step);
  int32_t LargeChange() const;
  void SetLargeChange(int32_t step);

  // The value changed, by the program or the user.
  Event<> Change;

 private:
  QScrollBar* bar_;
};

}  // namespace brev::forms
