#include "mdi_arrangement.h"

#include <algorithm>
#include <cmath>

namespace brev::forms {

namespace {

int KeptOrigin(int origin, int length, int room) {
  if (origin + length > room) origin = room - length;
  return std::max(0, origin);
}

}  // namespace

QRect KeptInside(const QRect& rect, const QSize& area) {
  return QRect(QPoint(KeptOrigin(rect.x(), rect.width(), area.width()),
                      KeptOrigin(rect.y(), rect.height(), area.height())),
               rect.size());
}

std::vector<QRect> CascadePlaces(const std::vector<ChildPlace>& children, const QSize& area, int step) {
  std::vector<QRect> places;
  int offset = 0;
  for (const ChildPlace& child : children) {
    QRect place(QPoint(offset, offset), child.rect.size());
    const bool leaves = place.right() >= area.width() || place.bottom() >= area.height();
    if (leaves && offset > 0) {
      offset = 0;
      place.moveTopLeft({0, 0});
    }
    places.push_back(place);
    offset += step;
  }
  return places;
}

std::vector<QRect> TilePlaces(const std::vector<ChildPlace>& children, const QSize& area, bool side_by_side) {
  const int count = static_cast<int>(children.size());
  if (count == 0) return {};
  // Up to three windows share one row or column; more make a grid whose
  // longer side follows the arrangement.
  int lines = count <= 3 ? 1 : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  int per_line = (count + lines - 1) / lines;
  const int columns = side_by_side ? per_line : lines;
  const int rows = side_by_side ? lines : per_line;
  const int cell_w = std::max(1, area.width() / columns), cell_h = std::max(1, area.height() / rows);
  std::vector<QRect> places;
  for (int i = 0; i < count; ++i) {
    const int column = side_by_side ? i % columns : i / rows;
    const int row = side_by_side ? i / columns : i % rows;
    const QRect cell(column * cell_w, row * cell_h, cell_w, cell_h);
    const ChildPlace& child = children[static_cast<size_t>(i)];
    // A fixed window larger than its cell is brought back from the area's
    // edges as far as it fits.
    places.push_back(child.sizable ? cell : KeptInside(QRect(cell.topLeft(), child.rect.size()), area));
  }
  return places;
}

}  // namespace brev::forms
