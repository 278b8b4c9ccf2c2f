// The registry of hooked controls: one entry per control of every hooked
// form, under the key GenerateKey gives, in the order of adding.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "corvand/controls.h"
#include "hooked_control.h"

namespace brev::hooks {

class ControlsRegistry : public clsControls {
 public:
  ControlsRegistry() = default;
  ~ControlsRegistry() override { Clear(); }

  void HookForm(forms::Form& form) override;
  void UnHookForm(forms::Form& form) override;
  std::string GenerateKey(forms::Form& form, forms::Control& control) override;
  void SetFocusColour(forms::Colour colour) override;
  void SetBackColour(forms::Colour colour) override;
  clsControl& Item(int position) override;
  clsControl& Item(std::string_view key) override;
  std::vector<clsControl*> NewEnum() const override;

 private:
  struct Entry {
    std::string folded_key;  // empty: added without a key
    std::unique_ptr<HookedControl> control;
  };

  HookedControl& Add(forms::Control& control, const std::string& key);
  void Remove(const std::string& key);
  void Clear();
  bool Contains(const std::string& key) const;

  std::vector<Entry> entries_;
  std::unordered_map<std::string, HookedControl*> by_key_;
  forms::Colour focus_colour_ = forms::kColourWhite;
  bool focus_colour_set_ = false;
  forms::Colour back_colour_ = 0;
  bool back_colour_set_ = false;
};

}  // namespace brev::hooks
