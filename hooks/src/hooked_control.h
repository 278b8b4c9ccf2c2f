// The registry entry of one control of a hooked form: its focus behaviour
// and the per-field settings a form makes on it.
#pragma once

#include <array>
#include <memory>

#include "corvand/controls.h"
#include "focus_wrapper.h"

namespace brev::hooks {

class HookedControl : public clsControl {
 public:
  HookedControl() = default;
  ~HookedControl() override { Free(); }

  void GotFocus() override;
  void LostFocus() override;
  void SetLabel(forms::Control* label) override;
  forms::Control* Label() const override;
  void SetControl2(forms::Control* control) override;
  forms::Control* Control2() const override;
  void SetMandatory(bool mandatory) override;
  bool Mandatory() const override { return mandatory_; }
  void SetIgnoreFocusColourChange(bool ignore) override { ignore_colour_ = ignore; }
  bool IgnoreFocusColourChange() const override { return ignore_colour_; }
  void SetIgnoreFocusSelectAll(bool ignore) override { ignore_select_all_ = ignore; }
  bool IgnoreFocusSelectAll() const override { return ignore_select_all_; }
  void SetUppercase(bool uppercase) override { uppercase_ = uppercase; }
  bool Uppercase() const override { return uppercase_; }

  // For the registry.
  // Takes the control: keeps its back colour and attaches the wrapper of its kind.
  void SetControl(forms::Control& control);
  forms::Control* Control() const;
  void SetFocusColour(forms::Colour colour) { focus_colour_ = colour; }
  forms::Colour FocusColour() const { return focus_colour_; }
  // Lets go of the control, the label and the wrapper.
  void Free();

 private:
  // The control, or run-time error 91 once it is gone.
  forms::Control& Live() const;

  forms::Control* control_ = nullptr;
  std::weak_ptr<const void> control_alive_;
  forms::Control* control2_ = nullptr;
  std::weak_ptr<const void> control2_alive_;
  forms::Control* label_ = nullptr;
  std::weak_ptr<const void> label_alive_;
  bool mandatory_ = false;
  forms::Colour focus_colour_ = forms::kColourWhite;
  forms::Colour saved_back_colour_ = 0;
  bool ignore_colour_ = false;
  bool ignore_select_all_ = false;
  bool uppercase_ = false;
  std::array<std::unique_ptr<FocusWrapper>, kWrapperKinds> wrappers_;
};

}  // namespace brev::hooks
