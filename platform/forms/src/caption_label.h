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
// QLabel does.
#pragma once

#include <QLabel>

#include "kept_text_layouts.h"

namespace brev::forms {

class CaptionLabel : public QLabel {
 public:
  using QLabel::QLabel;

  const KeptTextLayouts& Layouts() const { return layouts_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::Alignment Horizontal() const;
  bool PaintsAsOneLine() const;

  KeptTextLayouts layouts_;
};

}  // namespace brev::forms
