// Inside the runtime: where the main window puts its child windows. Every
// rule keeps a window inside the client area where it fits (its title bar
// always within reach) and a fixed border's size as the form's code set it.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

namespace brev::forms {

// A child window to be placed: its present outer rectangle and whether the
// user may size it.
struct ChildPlace {
  QRect rect;
  bool sizable = true;
};

// The rectangle moved into an area of `area` size: its size kept, its left
// and top brought back so that it ends inside where it fits, else at 0.
QRect KeptInside(const QRect& rect, const QSize& area);

// Cascade: each window, bottom first, one step right and down from the one
// before, every one at its own size; a window that would leave the area
// starts again at the top left.
std::vector<QRect> CascadePlaces(const std::vector<ChildPlace>& children, const QSize& area, int step);

// Tiles: the area cut into one row (side_by_side) or one column of cells,
// more rows or columns once there are more than three windows; a sizable
// window fills its cell, a fixed one keeps its size at the cell's top left,
// moved back inside the area where it would run past its edge.
std::vector<QRect> TilePlaces(const std::vector<ChildPlace>& children, const QSize& area, bool side_by_side);

}  // namespace brev::forms
