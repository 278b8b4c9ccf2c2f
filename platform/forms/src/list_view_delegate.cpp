#include "list_view_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include "common_style_text.h"

namespace brev::forms {

namespace {

QStyle& StyleOf(const QStyleOptionViewItem& cell) {
  return cell.widget != nullptr ? *cell.widget->style() : *QApplication::style();
}

// A cell the common style lays out as one line of text: no check box, icon or
// wrapping. Such a cell's background is the style's panel and its text goes in
// the cell less the focus frame's margin, in the palette's text colour.
bool PlainCell(const QStyleOptionViewItem& cell, const QStyle& style) {
  constexpr auto kStyleDrawn =
      QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
  return DrawsTextAsTheCommonStyle(style) && !(cell.features & kStyleDrawn) && PlainOneLine(cell.text);
}

// The colour the style draws a cell's text in.
QColor TextColour(const QStyleOptionViewItem& cell) {
  QPalette::ColorGroup group = (cell.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
  if (group == QPalette::Normal && !(cell.state & QStyle::State_Active)) group = QPalette::Inactive;
  return cell.palette.color(group, (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text);
}

}  // namespace

void ListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  if (PaintWithOneLayout(painter, cell)) {
    ++one_layout_cells_;
    return;
  }
  StyleOf(cell).drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
}

bool ListCellDelegate::MeasuredCell::SameCell(const MeasuredCell& other) const {
  return style == other.style && widget == other.widget && features == other.features && state == other.state &&
         direction == other.direction && text == other.text && font == other.font && metrics == other.metrics;
}

QSize ListCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const QStyle& style = StyleOf(cell);
  if (index.data(Qt::SizeHintRole).isValid() || !PlainCell(cell, style))
    return QStyledItemDelegate::sizeHint(option, index);
  MeasuredCell measured{&style,     cell.widget, cell.text, cell.font, cell.fontMetrics, static_cast<int>(cell.features),
                        static_cast<int>(cell.state), static_cast<int>(cell.direction), QSize()};
  for (const MeasuredCell& kept : measured_)
    if (kept.SameCell(measured)) {
      ++sizes_kept_;
      return kept.size;
    }
  measured.size = style.sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), cell.widget);
  if (measured_.size() < kSizesKept) {
    measured_.push_back(measured);
  } else {
    measured_[next_replaced_] = measured;
    next_replaced_ = (next_replaced_ + 1) % kSizesKept;
  }
  return measured.size;
}

bool ListCellDelegate::PaintWithOneLayout(QPainter* painter, const QStyleOptionViewItem& cell) const {
  const QWidget* widget = cell.widget;
  const QStyle& style = StyleOf(cell);
  if (!PlainCell(cell, style) || (cell.state & (QStyle::State_HasFocus | QStyle::State_Editing))) return false;

  // Laid out before anything is drawn: a text that does not fit goes to the style whole.
  const QTextLayout* layout = nullptr;
  QRect text_rect;
  if (!cell.text.isEmpty()) {
    const int margin = style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    text_rect = cell.rect.adjusted(margin, 0, -margin, 0);
    QTextOption text_option;
    text_option.setTextDirection(cell.direction);
    text_option.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
    layout = layouts_.OneLine(cell.text, cell.font, text_rect.width(), text_option);
    if (layout == nullptr) return false;
  }

  painter->save();
  painter->setClipRect(cell.rect);
  style.drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);
  if (layout != nullptr) {
    painter->setPen(TextColour(cell));
    // Placed as the style places it: the laid-out text's box aligned in the text's rectangle.
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, cell.displayAlignment,
                                             layout->boundingRect().size().toSize(), text_rect);
    layout->draw(painter, QPointF(text_rect.x(), placed.top()));
  }
  painter->restore();
  return true;
}

}  // namespace brev::forms
