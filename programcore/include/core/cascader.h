// Lays out the optional caption and field pairs of a window top-down: each
// pair that is not hidden goes to the first height, from the top boundary,
// where it overlaps no pair already shown, so hidden pairs leave no gaps.
#pragma once

#include <vector>

namespace brev::forms {
class Control;
class Form;
}  // namespace brev::forms

namespace brev::core {

struct CascadePair {
  forms::Control* caption = nullptr;
  forms::Control* field = nullptr;
  bool hidden = false;  // the pair's hide flag ("Y" or true)
};

class clsCascader {
 public:
  void setForm(forms::Form& form) { form_ = &form; }
  void setFieldsAndCaptions(const std::vector<CascadePair>& pairs) { pairs_ = pairs; }
  void setTopBoundary(float top) { top_boundary_ = top; }
  float getBottomBoundary() const { return bottom_boundary_; }
  void placeFieldsAndCaptions();
  void hideAllFieldsAndCaptions();

 private:
  struct Rect {
    float left, top, right, bottom;
  };
  // The shown pair overlapping the candidate with the greatest bottom, or -1.
  int placeFieldAndCaption(int pair, const Rect& candidate) const;

  forms::Form* form_ = nullptr;
  std::vector<CascadePair> pairs_;
  float top_boundary_ = 250;
  float bottom_boundary_ = 450;
};

}  // namespace brev::core
