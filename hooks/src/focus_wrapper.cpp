#include "focus_wrapper.h"

#include "forms/list_controls.h"
#include "hooked_control.h"

namespace brev::hooks {

void FocusWrapper::SetControl(forms::Control& control) {
  Free();
  control_ = &control;
  control_alive_ = control.Liveness();
  // Members of a control array raise their events to the form with their index only.
  if (control.Index().has_value()) return;
  got_focus_id_ = control.GotFocus.Connect([this] { OnGotFocus(); });
  lost_focus_id_ = control.LostFocus.Connect([this] { OnLostFocus(); });
  if (kind_ == WrapperKind::ComboBox) {
    if (auto* combo = dynamic_cast<forms::ComboBox*>(&control))
      drop_down_id_ = combo->DropDown.Connect([this] { OnDropDown(); });
  }
}

forms::Control* FocusWrapper::Control() const { return control_alive_.expired() ? nullptr : control_; }

void FocusWrapper::Free() {
  parent_ = nullptr;
  if (control_ != nullptr && !control_alive_.expired()) {
    if (got_focus_id_ != 0) control_->GotFocus.Disconnect(got_focus_id_);
    if (lost_focus_id_ != 0) control_->LostFocus.Disconnect(lost_focus_id_);
    if (drop_down_id_ != 0) static_cast<forms::ComboBox*>(control_)->DropDown.Disconnect(drop_down_id_);
  }
  got_focus_id_ = lost_focus_id_ = drop_down_id_ = 0;
  control_ = nullptr;
  control_alive_.reset();
}

void FocusWrapper::OnGotFocus() {
  if (skip_next_got_focus_) {
    skip_next_got_focus_ = false;
    return;
  }
  if (parent_ != nullptr) parent_->GotFocus();
}

void FocusWrapper::OnLostFocus() {
  skip_next_got_focus_ = false;
  if (parent_ != nullptr) parent_->LostFocus();
}

// Opening the list runs the whole focus-out and focus-in handling at once,
// and swallows the got-focus that follows.
void FocusWrapper::OnDropDown() {
  OnLostFocus();
  skip_next_got_focus_ = true;
  if (parent_ != nullptr) parent_->GotFocus();
}

}  // namespace brev::hooks
