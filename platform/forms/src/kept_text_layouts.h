// Text layouts kept for captions drawn again and again.
//
// Qt's text drawing (QPainter::drawText into a rectangle, as the styles draw
// a label's or a button's caption) lays the text out and shapes every
// character at each paint. A control keeps the layouts of its last few
// captions here, keyed by all that the layout reads (text, font, the
// device's resolution, the characters underlined as access keys), each made
// as Qt's text drawing makes a one-line text: left to right, on a line too
// wide to break, at the top. The caller places and colours it as the style
// would; the keeping is all this class does.
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

class QPaintDevice;

namespace brev::forms {

class KeptTextLayouts {
 public:
  // The layout of one line of `text`, the characters at `underlined` drawn
  // underlined.
  const QTextLayout& Of(const QString& text, const QFont& font, const QPaintDevice& device,
                        const std::vector<int>& underlined = {});

  // Layouts given from those kept, and layouts made (tests show which way a
  // paint took).
  long long Kept() const { return kept_; }
  long long Made() const { return made_; }

 private:
  struct Entry {
    QString text;
    QFont font;
    int dpi_x, dpi_y;
    std::vector<int> underlined;
    std::unique_ptr<QTextLayout> layout;
  };
  static constexpr size_t kLayoutsKept = 4;

  std::vector<Entry> entries_;  // at most kLayoutsKept, the oldest replaced first
  size_t next_replaced_ = 0;
  long long kept_ = 0;
  long long made_ = 0;
};

}  // namespace brev::forms
