#include "caption_label.h"

#include <QPainter>
#include <QPicture>
#include <QStyleOption>

#include "common_style_text.h"

namespace brev::forms {

Qt::Alignment CaptionLabel::Horizontal() const {
  // Placed as for a left-to-right text, whatever the widget's direction (the
  // label's own rule for plain text).
  return QStyle::visualAlignment(Qt::LeftToRight, alignment()) & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
}

bool CaptionLabel::PaintsAsOneLine() const {
  const QString& caption = text();
  if (caption.isEmpty() || !isEnabled() || !DrawsTextAsTheCommonStyle(*style())) return false;
  // Plain text, drawn by the style rather than by a text document.
  if (textFormat() == Qt::RichText || textFormat() == Qt::MarkdownText ||
      (textFormat() == Qt::AutoText && Qt::mightBeRichText(caption)))
    return false;
  if (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) return false;
  if (movie() != nullptr || !pixmap().isNull() || !picture().isNull()) return false;
  // The text goes in the whole contents rectangle, without access key marks.
  if (buddy() != nullptr || wordWrap() || margin() != 0 || indent() > 0 || frameWidth() != 0) return false;
  if (alignment() & (Qt::AlignBottom | Qt::AlignVCenter | Qt::AlignBaseline)) return false;
  const Qt::Alignment horizontal = Horizontal();
  if (horizontal != Qt::AlignLeft && horizontal != Qt::AlignRight && horizontal != Qt::AlignHCenter) return false;
  const QFont& shown = font();
  if (shown.underline() || shown.strikeOut() || shown.overline()) return false;
  return !caption.isRightToLeft() && PlainOneLine(caption);
}

void CaptionLabel::paintEvent(QPaintEvent* event) {
  if (!PaintsAsOneLine()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  // The style's text drawing: the foreground role's brush, the pen's width
  // kept, and the text clipped to the area when it does not fit.
  const Drawing drawing{text(),  painter.font(), option.palette.brush(foregroundRole()),
                        contentsRect(), size(), Horizontal(), frameStyle(), logicalDpiX(), logicalDpiY(), style()};
  renders_.Paint(painter, *this, drawing, [&] { DrawOneLine(painter, drawing); });
}

void CaptionLabel::DrawOneLine(QPainter& painter, const Drawing& drawing) {
  drawFrame(&painter);
  const QTextLine line = layouts_.Of(drawing.text, drawing.font, *this).lineAt(0);
  const QRect& area = drawing.contents;
  painter.setPen(QPen(drawing.pen, painter.pen().widthF()));
  const auto left = [&](qreal width) {
    if (drawing.horizontal == Qt::AlignRight) return area.x() + (area.width() - width);
    if (drawing.horizontal == Qt::AlignHCenter) return area.x() + (area.width() - width) / 2;
    return qreal(area.x());
  };
  const QRectF bounds(left(line.naturalTextWidth()), area.y(), line.naturalTextWidth(), line.height());
  if (!QRectF(area).contains(bounds)) painter.setClipRect(area, Qt::IntersectClip);
  // The line is placed by its advance (a right-aligned or centred text's
  // spaces count), as the style's text drawing places it.
  line.draw(&painter, QPointF(left(line.horizontalAdvance()), area.y()));
}

}  // namespace brev::forms
