// The labels' widget: a QLabel that draws its last few captions from kept
// layouts (kept_text_layouts.h): a form shows the same captions again and
// again (a list's "Scanning ..." caption at every page it fills), and Qt's
// label lays its text out and shapes it at each paint. A kept caption is
// drawn at the place and in the colour the style's text drawing uses.
//
// Only a plain caption on one line, left to right, top-aligned (left, right
// or centred), enabled, without frame, margin, indent, word wrap, buddy,
// selection or an underlined or struck-out font, under the styles whose text
// drawing is the common style's, takes this way; every other label paints as
// QLabel does. Such a caption drawn again over the same pixels is copied
// from a kept render (kept_renders.h).
#pragma once

#include <QBrush>
#include <QLabel>

#include "kept_renders.h"
#include "kept_text_layouts.h"

namespace brev::forms {

class CaptionLabel : public QLabel {
 public:
  using QLabel::QLabel;

  const KeptTextLayouts& Layouts() const { return layouts_; }
  long long RendersKept() const { return renders_.Kept(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::Alignment Horizontal() const;
  bool PaintsAsOneLine() const;

  // All that the one-line drawing reads besides the pixels under the label.
  struct Drawing {
    QString text;
    QFont font;
    QBrush pen;
    QRect contents;
    QSize size;
    Qt::Alignment horizontal;
    int frame_style;
    int dpi_x, dpi_y;
    const QStyle* style;
    bool operator==(const Drawing&) const = default;
  };
  void DrawOneLine(QPainter& painter, const Drawing& drawing);

  KeptTextLayouts layouts_;
  KeptRenders<Drawing> renders_;
};

}  // namespace brev::forms
