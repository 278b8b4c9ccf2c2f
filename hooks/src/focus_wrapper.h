// The event wrapper of one hooked control: follows the control's got-focus,
// lost-focus (and, for combo boxes, drop-down) events and hands them to its
// entry. A member of a control array cannot be followed; its form forwards
// the events itself.
#pragma once

#include <memory>

#include "control_kinds.h"
#include "forms/control.h"

namespace brev::hooks {

class HookedControl;

class FocusWrapper {
 public:
  explicit FocusWrapper(WrapperKind kind) : kind_(kind) {}
  ~FocusWrapper() { Free(); }
  FocusWrapper(const FocusWrapper&) = delete;
  FocusWrapper& operator=(const FocusWrapper&) = delete;

  void SetParent(HookedControl* parent) { parent_ = parent; }
  // Attaches to the control's events; a control that cannot be followed gets none.
  void SetControl(forms::Control& control);
  forms::Control* Control() const;
  // Forgets the entry and detaches from the control.
  void Free();

 private:
  void OnGotFocus();
  void OnLostFocus();
  void OnDropDown();

  WrapperKind kind_;
  HookedControl* parent_ = nullptr;
  forms::Control* control_ = nullptr;
  std::weak_ptr<const void> control_alive_;
  int got_focus_id_ = 0;
  int lost_focus_id_ = 0;
  int drop_down_id_ = 0;
  bool skip_next_got_focus_ = false;  // combo boxes: the got-focus after a drop-down
};

}  // namespace brev::hooks
