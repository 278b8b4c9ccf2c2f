/*
 * Searches the few kept entries for one with equal text, font, resolution and underlined
 * positions, and lays the text out when there is none. The layout stays owned by the cache; since
 * each sits behind its own pointer, a growing vector does not move it, and the reference holds
 * until the fourth new layout after it takes its slot.
 */
#include "kept_text_layouts.h"

#include <QPaintDevice>
#include <QTextCharFormat>

namespace brev::forms {

const QTextLayout& KeptTextLayouts::Of(const QString& text, const QFont& font, const QPaintDevice& device,
                                       const std::vector<int>& underlined) {
  const int dpi_x = device.logicalDpiX(), dpi_y = device.logicalDpiY();
  for (const Entry& entry : entries_)
    if (entry.text == text && entry.font == font && entry.dpi_x == dpi_x && entry.dpi_y == dpi_y &&
        entry.underlined == underlined) {
      ++kept_;
      return *entry.layout;
    }
  auto layout = std::make_unique<QTextLayout>(text, font);
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  option.setAlignment(Qt::AlignLeft);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  QList<QTextLayout::FormatRange> formats;
  for (const int at : underlined) {
    QTextLayout::FormatRange range;
    range.start = at;
    range.length = 1;
    range.format.setFontUnderline(true);
    formats.append(range);
  }
  layout->setFormats(formats);
  layout->beginLayout();
  QTextLine line = layout->createLine();
  line.setLineWidth(0x01000000);
  line.setPosition(QPointF(0, 0));
  layout->endLayout();
  ++made_;
  Entry made{text, font, dpi_x, dpi_y, underlined, std::move(layout)};
  if (entries_.size() < kLayoutsKept) {
    entries_.push_back(std::move(made));
    return *entries_.back().layout;
  }
  // The slots are replaced in turn, by the order of making: a hit does not renew an entry.
  const size_t replaced = next_replaced_;
  entries_[replaced] = std::move(made);
  next_replaced_ = (next_replaced_ + 1) % kLayoutsKept;
  return *entries_[replaced].layout;
}

}  // namespace brev::forms
