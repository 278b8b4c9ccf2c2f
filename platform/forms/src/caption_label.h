// The labels' widget: a QLabel that keeps the laid-out text of its last few
// captions.
//
// Qt's label lays its text out, shaping every character, at each paint. A
// form shows the same captions again and again (a list's "Scanning ..."
// caption at every page it fills), so a label keeps the layouts of its last
// captions, keyed by all that the layout reads (text, font, the device's
// resolution), and draws a kept caption without laying it out again. The
// layout is made as Qt's text drawing makes it for such a text and drawn at
// the place and in the colour the style's text drawing uses.
//
// Only a plain caption on one line, left to right, top-aligned (left, right
// or centred),
// enabled, without frame, margin, indent, word wrap, buddy, selection or an
// underlined or struck-out font, under the styles whose text drawing is the
// common style's, takes this way; every other label paints as QLabel does.
#pragma once

#include <QLabel>
#include <QTextLayout>
#include <memory>
#include <vector>

namespace brev::forms {

class CaptionLabel : public QLabel {
 public:
  using QLabel::QLabel;

  // Paints drawn from a kept layout, and layouts made for this, since the
  // label was made (tests show which way a paint took).
  long long KeptLayoutPaints() const { return kept_layout_paints_; }
  long long LayoutsMade() const { return layouts_made_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct KeptLayout {
    QString text;
    QFont font;
    int dpi_x, dpi_y;
    std::unique_ptr<QTextLayout> layout;
  };
  static constexpr size_t kLayoutsKept = 4;

  Qt::Alignment Horizontal() const;
  bool PaintsAsOneLine() const;
  const QTextLayout& LayoutOf(const QFont& font);

  std::vector<KeptLayout> kept_;  // at most kLayoutsKept, the oldest replaced first
  size_t next_replaced_ = 0;
  long long kept_layout_paints_ = 0;
  long long layouts_made_ = 0;
};

}  // namespace brev::forms
