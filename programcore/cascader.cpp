// Every repetition moves a candidate below a shown pair by at least 50
// twips, and a candidate that reaches the form's height is abandoned, so the
// placement always ends.
#include "core/cascader.h"

#include <cmath>

#include "forms/control.h"
#include "forms/form.h"

namespace brev::core {

namespace {
constexpr float kGap = 50;
bool Inside(float value, float low, float high) { return value > low && value < high; }
}  // namespace

// Clears the way for placeFieldsAndCaptions, which counts visible pairs as obstacles: run this
// first, or pairs left visible by an earlier layout block the new one at their old places.
void clsCascader::hideAllFieldsAndCaptions() {
  for (auto& pair : pairs_) {
    pair.caption->SetVisible(false);
    pair.field->SetVisible(false);
  }
}

// Returns the index of the visible pair that overlaps c and reaches lowest, or -1 when the place
// is free. Taking the lowest lets the caller jump past several overlapped pairs at once.
int clsCascader::placeFieldAndCaption(int pair, const Rect& c) const {
  int chosen = -1;
  float chosen_bottom = 0;
  for (int j = 0; j < static_cast<int>(pairs_.size()); ++j) {
    const auto& other = pairs_[j];
    if (j == pair || !other.caption->Visible()) continue;
    const Rect r{static_cast<float>(other.caption->Left()), static_cast<float>(other.caption->Top()),
                 static_cast<float>(other.field->Left() + other.field->Width()),
                 static_cast<float>(other.field->Top() + other.field->Height())};
    // Edges that merely touch do not overlap, because Inside is strict; the equality tests catch
    // rectangles with the same top and bottom, which Inside alone would miss.
    const bool vertical = r.top == c.top || r.bottom == c.bottom || Inside(r.top, c.top, c.bottom) ||
                          Inside(r.bottom, c.top, c.bottom) || Inside(c.top, r.top, r.bottom) ||
                          Inside(c.bottom, r.top, r.bottom);
    const bool horizontal = r.left == c.left || r.right == c.right || Inside(r.left, c.left, c.right) ||
                            Inside(r.right, c.left, c.right) || Inside(c.left, r.left, r.right);
    if (vertical && horizontal && r.bottom > std::round(chosen_bottom)) {
      chosen = j;
      chosen_bottom = r.bottom;
    }
  }
  return chosen;
}

// Works in index order, so a pair gives way only to pairs already visible. With top_boundary_ 100
// and two fields 300 high in one column, the first takes 100 to 400; the second overlaps it, moves
// to 400 + 50 = 450 and ends at 750, if the form is higher than that.
void clsCascader::placeFieldsAndCaptions() {
  float last_bottom = 0;
  for (int i = 0; i < static_cast<int>(pairs_.size()); ++i) {
    const auto& pair = pairs_[i];
    if (pair.hidden) continue;
    Rect candidate{static_cast<float>(pair.caption->Left()), top_boundary_, 0, 0};
    candidate.bottom = candidate.top + static_cast<float>(pair.field->Height());
    candidate.right = static_cast<float>(pair.field->Left() + pair.field->Width());
    const float height = candidate.bottom - candidate.top, width = candidate.right - candidate.left;
    last_bottom = candidate.bottom;
    for (;;) {
      const int below = placeFieldAndCaption(i, candidate);
      if (below < 0) {
        pair.caption->SetVisible(true);
        pair.field->SetVisible(true);
        pair.caption->SetTop(static_cast<int>(candidate.top));
        pair.field->SetTop(static_cast<int>(candidate.top));
        break;
      }
      const auto& other = pairs_[below];
      candidate.top = static_cast<float>(other.field->Top() + other.field->Height()) + kGap;
      candidate.bottom = candidate.top + height;
      candidate.left = static_cast<float>(pair.caption->Left());
      candidate.right = candidate.left + width;
      last_bottom = candidate.bottom;
      if (candidate.bottom >= static_cast<float>(form_->Height())) break;  // no room: stays hidden
    }
  }
  // Takes the bottom of the last candidate tried, or 0 when every pair is hidden.
  bottom_boundary_ = last_bottom;
}

}  // namespace brev::core
