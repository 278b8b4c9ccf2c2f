// The list view's cells drawn with their text laid out once.
//
// Qt's styled delegate hands each cell to the style. The style's item
// drawing lays the text out three times to place check box, icon and text,
// once more to see whether it must be elided and once more to draw it: a
// page of a list turned is mostly that. A list view's cell has no check box
// and no icon, so its text goes in the whole cell less the focus frame's
// margin; a text on one line that fits needs no eliding, and the one layout
// that measured it is the one drawn, kept for the next paint of that text in
// a cell as wide (CellTextLayouts). Background and colours are the style's
// and the palette's, as the style draws them.
//
// Every other cell is drawn by the style as before: a text on several lines
// or too long for its cell (elided), a cell with the focus or being edited,
// one with a check box or an icon, and every cell under a style whose item
// drawing is its own (a style sheet, a style other than the two whose item
// drawing is the common one).
//
// Sizes: the tree view measures its first row again, every column, at each
// change of a cell in it (the rows are of one height). Such cells' sizes are
// the style's, kept for the texts last measured with everything the
// measure reads (style, text, font and its metrics, state): a cell whose
// text did not change is not laid out again.
#pragma once

#include <QFontMetrics>
#include <QStyledItemDelegate>
#include <vector>

#include "cell_text_layouts.h"

namespace brev::forms {

class ListCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Cells drawn here rather than by the style, and sizes answered from those
  // kept, since the delegate was made (tests show the fast ways were taken).
  long long OneLayoutCells() const { return one_layout_cells_; }
  long long SizesKept() const { return sizes_kept_; }
  const CellTextLayouts& Layouts() const { return layouts_; }

 private:
  // What the style's measure of a plain cell reads, and its answer.
  struct MeasuredCell {
    const QStyle* style;
    const QWidget* widget;
    QString text;
    QFont font;
    QFontMetrics metrics;
    int features, state, direction;
    QSize size;
    bool SameCell(const MeasuredCell& other) const;
  };
  static constexpr size_t kSizesKept = 32;

  bool PaintWithOneLayout(QPainter* painter, const QStyleOptionViewItem& cell) const;

  mutable long long one_layout_cells_ = 0;
  mutable long long sizes_kept_ = 0;
  mutable CellTextLayouts layouts_;  // the texts of plain cells drawn lately
  mutable std::vector<MeasuredCell> measured_;  // at most kSizesKept, the oldest replaced first
  mutable size_t next_replaced_ = 0;
};

}  // namespace brev::forms
