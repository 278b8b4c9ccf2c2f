/*
 * Paints a push button in one of three ways, chosen anew at each paint from the style option. A
 * button with an icon gets its picture above the caption; one that DrawsCaptionItself accepts gets
 * its frame from the style and its caption from a kept layout; the others go to QPushButton. On
 * the second way, the values the drawing depends on are gathered in a Drawing and passed to
 * renders_ along with a callback that runs Draw.
 */
#include "caption_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

#include "common_style_text.h"

namespace brev::forms {

bool CaptionButton::DrawsCaptionItself(const QStyleOptionButton& option) const {
  const QStyle& style = *this->style();
  if (!DrawsTextAsTheCommonStyle(style) || !isEnabled() || layoutDirection() != Qt::LeftToRight) return false;
  if (!option.icon.isNull() || (option.features & QStyleOptionButton::HasMenu)) return false;
  if ((option.state & QStyle::State_HasFocus) && !IsStyleClass(style, "QFusionStyle")) return false;
  const QFont& shown = font();
  if (shown.underline() || shown.strikeOut() || shown.overline()) return false;
  // isRightToLeft judges the text itself, so a right-to-left caption is refused even in a
  // left-to-right layout.
  return !option.text.isEmpty() && !option.text.isRightToLeft() && PlainOneLine(option.text);
}

void CaptionButton::paintEvent(QPaintEvent* event) {
  QStyleOptionButton option;
  initStyleOption(&option);
  if (!option.icon.isNull()) {
    QStylePainter painter(this);
    DrawPictureAboveCaption(painter, option);
    return;
  }
  if (!DrawsCaptionItself(option)) {
    QPushButton::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  // Whatever Draw comes to read must be added here as well, or a kept render could be shown after
  // that value changed. Pressed and hover looks are covered by the state.
  const Drawing drawing{option.text,      painter.font(), option.palette, option.palette.currentColorGroup(),
                        option.state,     option.features, option.rect,   option.direction,
                        logicalDpiX(),    logicalDpiY(),  style()};
  renders_.Paint(painter, *this, drawing, [&] { Draw(painter, option); });
}

void CaptionButton::Draw(QStylePainter& painter, const QStyleOptionButton& option) {
  const QStyle& style = *this->style();
  QStyleOptionButton without_caption = option;
  // Cleared on a copy, since the caption is still read from `option` below.
  without_caption.text.clear();
  painter.drawControl(QStyle::CE_PushButton, without_caption);

  const MarkedText caption =
      WithoutAccessKeyMarks(option.text, !style.styleHint(QStyle::SH_UnderlineShortcut, &option, this));
  // A caption of a lone "&" gets this far, yet has nothing to show.
  if (caption.shown.isEmpty()) return;
  QRect area = style.subElementRect(QStyle::SE_PushButtonContents, &option, this);
  // A pressed button's caption moves by the style's shift (none under Fusion).
  if (!IsStyleClass(style, "QFusionStyle") && (option.state & (QStyle::State_On | QStyle::State_Sunken)))
    area.translate(style.pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                   style.pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
  painter.setPen(QPen(option.palette.brush(QPalette::ButtonText), painter.pen().widthF()));
  const QTextLine line = layouts_.Of(caption.shown, painter.font(), *this, caption.underlined).lineAt(0);
  // Centred both ways: vertically by the line's height, across by its advance.
  const qreal height = line.ascent() + line.descent();
  const qreal top = area.y() + (area.height() - height) / 2;
  const QRectF bounds(area.x() + (area.width() - line.naturalTextWidth()) / 2, top, line.naturalTextWidth(), height);
  // Clips only when the text sticks out of the contents area.
  if (!QRectF(area).contains(bounds)) painter.setClipRect(area, Qt::IntersectClip);
  line.draw(&painter, QPointF(area.x() + (area.width() - line.horizontalAdvance()) / 2, top));
}

void CaptionButton::DrawPictureAboveCaption(QStylePainter& painter, const QStyleOptionButton& option) {
  QStyleOptionButton bevel = option;
  bevel.text.clear();
  // Removed so that the style does not draw the picture a second time, beside the place chosen
  // below.
  bevel.icon = QIcon();
  painter.drawControl(QStyle::CE_PushButton, bevel);

  const QStyle& style = *this->style();
  const QRect area = style.subElementRect(QStyle::SE_PushButtonContents, &option, this);
  const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : underMouse() ? QIcon::Active : QIcon::Normal;
  const QPixmap picture = option.icon.pixmap(option.iconSize, devicePixelRatio(), mode,
                                             isChecked() ? QIcon::On : QIcon::Off);
  // The pixmap is sized in device pixels, the layout in logical ones: at a ratio of 2, a pixmap 64
  // wide takes up 32.
  const QSize shown = picture.deviceIndependentSize().toSize();
  const int caption_height = option.text.isEmpty() ? 0 : option.fontMetrics.height();
  // Picture and caption centred as one block, the caption below.
  const int top = area.y() + std::max(0, (area.height() - shown.height() - caption_height) / 2);
  // In an area 60 high, a picture of 32 and a caption of 16 leave 12 over, so the picture starts
  // at 6 and the caption at 38. A block taller than the area starts at its top and runs over
  // below.
  painter.drawPixmap(area.x() + (area.width() - shown.width()) / 2, top, picture);
  if (caption_height == 0) return;
  const QRect caption(area.x(), top + shown.height(), area.width(), caption_height);
  style.drawItemText(&painter, caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, option.palette,
                     isEnabled(), option.text, QPalette::ButtonText);
}

}  // namespace brev::forms
