// The command buttons' widget: a QPushButton that draws its caption from a
// kept layout (kept_text_layouts.h). A button is painted at least twice a
// click (pressed and released) with the same caption, and Qt's button label
// lays the caption out and shapes it at each paint. The style draws the
// button without its caption; the caption is drawn where and as the common
// style's button label draws it: centred in the contents, access key marks
// dropped, the marked character underlined when the style underlines them,
// in the button text colour.
//
// A button with a picture of its own shows it as a graphical button does:
// the picture centred above the caption.
//
// Only an enabled, left-to-right button with a one-line caption, no icon or
// menu, no underlined or struck-out font, under the styles whose text drawing
// is the common style's (and, under Windows, without the focus, whose frame
// that style draws over the caption) takes this way; every other button
// paints as QPushButton does. Such a button drawn again over the same pixels
// is copied from a kept render (kept_renders.h).
#pragma once

#include <QPalette>
#include <QPushButton>
#include <QStyleOptionButton>

#include "kept_renders.h"
#include "kept_text_layouts.h"

class QStylePainter;

namespace brev::forms {

class CaptionButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

  const KeptTextLayouts& Layouts() const { return layouts_; }
  long long RendersKept() const { return renders_.Kept(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool DrawsCaptionItself(const QStyleOptionButton& option) const;
  void Draw(QStylePainter& painter, const QStyleOptionButton& option);
  void DrawPictureAboveCaption(QStylePainter& painter, const QStyleOptionButton& option);

  // All that the drawing reads besides the pixels under the button.
  struct Drawing {
    QString text;
    QFont font;
    QPalette palette;
    QPalette::ColorGroup group;
    QStyle::State state;
    QStyleOptionButton::ButtonFeatures features;
    QRect rect;
    Qt::LayoutDirection direction;
    int dpi_x, dpi_y;
    const QStyle* style;
    bool operator==(const Drawing&) const = default;
  };

  KeptTextLayouts layouts_;
  KeptRenders<Drawing> renders_;
};

}  // namespace brev::forms
